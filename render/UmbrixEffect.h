// The render of one frame: pixel-world conversions, the local tone
// correction, and the smart render that drives them.
#pragma once

#include "image/LxImageStracture.h"
#include "platform/host/host_interface.h"
#include "platform/host/suite_handler.h"

// Render context: set by LxSmartRender once per frame before the first
// conversion; read only by the conversions.
extern PF_InData* gIn_data;
extern PF_EffectWorld* gpInputWorld;
extern PF_EffectWorld* gpOutputWorld;
extern AEGP_SuiteHandler* gpSuites;

extern const float RGBtoYUV[3][4];
extern const float YUVtoRGB[3][4];

// Nominal white of a pixel format: 32768 for 16-bit, 1 for float, else 255.
float FullScaleOf(PF_PixelFormat format);

// Three planes R, G, B of the input world in the format's own units.
// Throws NO_MEMORY_ERROR, or the host's error code (int) when the input's
// pixels cannot be reached.
LxImage ConvertFromAE(IppiSize size, int format);
// Writes R, G, B into the output world with the input world's alpha.
// Throws the host's error code (int) when a world's pixels cannot be reached.
void ConvertToAE(LxImage& image, int format);

// Corrects inputImage (consumed) into the empty resultImage; calls the host's
// log once through in_data (PF_Err_BAD_CALLBACK_PARAM, as int, without one).
void CorrectFrame(PF_InData* in_data, LxImage& inputImage, LxImage& resultImage, float fullScale, float sigma,
                  float t, unsigned char luminosityMode, float k);

// The correction of one set of source planes P: M·C + (1 − M)·P, written into
// the luma plane of `planes` (lumaOnly) or into resultImage. `source` feeds the
// mask and the blur, `planes` the curve and the uncorrected term; the three
// images that receive the steps arrive empty and stay with the caller.
void ApplyLocalCorrection(PF_InData* in_data, LxImage const& source, LxImage& planes, bool lumaOnly, float sigma,
                          float t, LxImage& thresholdMask, LxImage& localExponent, LxImage& resultImage);

PF_Err LxSmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra);
