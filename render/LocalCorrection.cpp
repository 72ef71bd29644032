/*
 * Raises or lowers each pixel by a curve whose strength follows its blurred neighbourhood, then
 * blends the result with the input. CorrectFrame scales the frame to a nominal white of 1 and
 * corrects either the luma of a YUV copy or all three channels through ApplyLocalCorrection. It
 * then scales back and mixes by k. ApplyLocalCorrection turns the blur G into an exponent E = 2^(1
 * − 2G) and forms C = 1 − (1 − P)^E.
 */
#include "render/UmbrixEffect.h"

const float RGBtoYUV[3][4] = {
    {0.299f, 0.587f, 0.114f, 0.0f},
    {-0.169f, -0.331f, 0.5f, 0.0f},
    {0.5f, -0.419f, -0.081f, 0.0f},
};

const float YUVtoRGB[3][4] = {
    {1.0f, -0.0009f, 1.4017f, 0.0f},
    {1.0f, -0.3437f, -0.7142f, 0.0f},
    {1.0f, 1.7722f, 0.001f, 0.0f},
};

namespace {

// 2·ln 2, the factor that turns 0.5 − G into the natural log of 2^(1 − 2G).
float ExponentFactor(PF_InData* in_data) {
  // Without the host's log callback the factor cannot be had, so the host's error code is thrown.
  if (in_data == nullptr || in_data->utils == nullptr || in_data->utils->ansi.log == nullptr) {
    throw static_cast<PF_Err>(PF_Err_BAD_CALLBACK_PARAM);
  }
  const double ln2 = in_data->utils->ansi.log(2.0);
  return static_cast<float>(ln2 + ln2);
}

}  // namespace

void ApplyLocalCorrection(PF_InData* in_data, LxImage const& source, LxImage& planes, bool lumaOnly, float sigma,
                          float t, LxImage& thresholdMask, LxImage& localExponent, LxImage& resultImage) {
  thresholdMask = source.Threshold(t, 0.0f, t, 1.0f);
  localExponent = source.Blurred_R(sigma);
  localExponent *= -1.0f;
  localExponent += 0.5f;
  const float f = ExponentFactor(in_data);
  localExponent *= f;
  // A blur of 0.25 gives 2^0.5 ≈ 1.414, and a blur of 0.75 gives 2^−0.5 ≈ 0.707.
  localExponent.Exp_I();

  // The luma is read through a view made for that one step.
  if (lumaOnly) {
    resultImage = -planes.Layer1();
  } else {
    resultImage = -planes;
  }
  resultImage += 1.0f;
  resultImage.Log_I();
  resultImage *= localExponent;
  // This gives (1 − P)^E. For P = 0.5 that is 0.375 with E ≈ 1.414 and 0.613 with E ≈ 0.707, so a
  // dark surround lifts the pixel to 0.625 and a bright one lowers it to 0.387.
  resultImage.Exp_I();
  resultImage *= -1.0f;
  resultImage += 1.0f;
  resultImage *= thresholdMask;

  thresholdMask *= -1.0f;
  thresholdMask += 1.0f;
  if (lumaOnly) {
    thresholdMask *= planes.Layer1();
  } else {
    thresholdMask *= planes;
  }

  if (lumaOnly) {
    // The luma plane is replaced in place, while resultImage holds only the masked curve and is
    // overwritten by the caller.
    planes.Layer1() = resultImage + thresholdMask;
  } else {
    resultImage += thresholdMask;
  }
}

namespace {

void CorrectLuma(PF_InData* in_data, LxImage& inputImage, LxImage& resultImage, float sigma, float t) {
  LxImage yuvImage(inputImage.ColorTwist_R(&RGBtoYUV));
  LxImage lumaView = yuvImage.Layer1();
  LxImage thresholdMask;
  LxImage localExponent;
  ApplyLocalCorrection(in_data, lumaView, yuvImage, true, sigma, t, thresholdMask, localExponent, resultImage);
  resultImage = yuvImage.ColorTwist_R(&YUVtoRGB);
}  // released: localExponent, thresholdMask, lumaView, yuvImage

void CorrectChannels(PF_InData* in_data, LxImage& inputImage, LxImage& resultImage, float sigma, float t) {
  LxImage inputCopy(inputImage);
  LxImage thresholdMask;
  LxImage localExponent;
  ApplyLocalCorrection(in_data, inputCopy, inputImage, false, sigma, t, thresholdMask, localExponent, resultImage);
}  // released: localExponent, thresholdMask, inputCopy

}  // namespace

void CorrectFrame(PF_InData* in_data, LxImage& inputImage, LxImage& resultImage, float fullScale, float sigma,
                  float t, unsigned char luminosityMode, float k) {
  const bool scaled = fullScale != 1.0f;
  if (scaled) inputImage /= fullScale;

  if (luminosityMode != 0) {
    CorrectLuma(in_data, inputImage, resultImage, sigma, t);
  } else {
    CorrectChannels(in_data, inputImage, resultImage, sigma, t);
  }

  if (scaled) {
    inputImage *= fullScale;
    resultImage *= fullScale;
  }
  resultImage.Threshold_I(fullScale);

  // With k = 0.25 the output is 0.25·corrected + 0.75·input, and inputImage is altered on the way.
  resultImage *= k;
  inputImage *= 1.0f - k;
  resultImage += inputImage;
}
