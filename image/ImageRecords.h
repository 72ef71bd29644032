// Deferred-operation records: small values that name their sources and
// parameters and own nothing. Assigning one to an LxImage evaluates it.
#pragma once

#include "platform/primitives/imaging_primitives.h"

class LxImage;

using NumberFunction = IppStatus (*)(const Ipp32f*, int, Ipp32f, Ipp32f*, int, IppiSize);
using ImageFunction = IppStatus (*)(const Ipp32f*, int, const Ipp32f*, int, Ipp32f*, int, IppiSize);

struct NumberFunctionParameters {
  const LxImage* image;
  float value;
  NumberFunction function;
};

struct ImageFunctionParameters {
  const LxImage* image1;
  const LxImage* image2;
  ImageFunction function;
};

struct ImageColorTwistParameters {
  const LxImage* image;
  float const (*twist)[3][4];
};

struct ImageBlurredParameters {
  const LxImage* image;
  float sigma;
};

struct Image_Threshold_Params {
  const LxImage* image;
  float thresholdLT;
  float valueLT;
  float thresholdGT;
  float valueGT;
};

struct Image_Log_Params {
  const LxImage* image;
};

struct ImageHighPassFilterParameters {
  const LxImage* image;
  float sigma;
};

struct ImageSigmoidalCurveParameters {
  const LxImage* image;
  float contrast;
  float midpoint;
};

struct ImageBlendModeParameters {
  const LxImage* image1;
  const LxImage* image2;
  float value;  // kept, never read
};

// A 1-D kernel owned by the caller; anchor is also the replicated border width.
struct Kernel {
  int anchor;
  int length;
  const float* coefficients;
};

struct Image_Filter_Params {
  const LxImage* image;
  const Kernel* kernel;
};
