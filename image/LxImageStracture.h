// The planar 32-bit float image on which every pixel operation of the effect
// runs, and its deferred operations.
#pragma once

#include <type_traits>
#include <utility>

#include "image/ImageRecords.h"
#include "platform/primitives/imaging_primitives.h"

// Thrown by value when a plane or a work buffer cannot be allocated.
class NO_MEMORY_ERROR {};

class LxImage {
 public:
  LxImage();
  LxImage(IppiSize size, int planeCount);
  LxImage(LxImage const& other);
  virtual ~LxImage();

  // Built from a one-source record: shaped like the record's source, then
  // the record is evaluated straight into the new planes.
  template <class Record, class = decltype(std::declval<Record const&>().image)>
  LxImage(Record record) : LxImage() {
    AllocateLike(*record.image);
    *this = record;
  }

  void operator=(LxImage const& other);

  void Init(LxImage const& other);
  void Expend(LxImage const& other);
  LxImage Layer1();

  // In place, over this image's planes (constants, point functions) or the
  // other image's planes (image operands).
  void operator+=(float c);
  void operator-=(float c);
  void operator*=(float c);
  void operator/=(float c);
  void operator+=(LxImage const& other);
  void operator-=(LxImage const& other);
  void operator*=(LxImage const& other);
  void operator/=(LxImage const& other);
  void Threshold_I(float x);
  void Exp_I();
  void Log_I();

  // Deferred arithmetic.
  NumberFunctionParameters operator-() const;
  NumberFunctionParameters operator+(float c) const;
  NumberFunctionParameters operator-(float c) const;
  NumberFunctionParameters operator*(float c) const;
  NumberFunctionParameters operator/(float c) const;
  ImageFunctionParameters operator+(LxImage const& b) const;
  ImageFunctionParameters operator-(LxImage const& b) const;
  ImageFunctionParameters operator*(LxImage const& b) const;
  ImageFunctionParameters operator/(LxImage const& b) const;
  void operator=(NumberFunctionParameters record);
  void operator=(ImageFunctionParameters record);

  // Colour twist, Gaussian blur, threshold, logarithm.
  ImageColorTwistParameters ColorTwist_R(float const (*twist)[3][4]) const;
  ImageBlurredParameters Blurred_R(float sigma) const;
  Image_Threshold_Params Threshold(float thresholdLT, float valueLT, float thresholdGT, float valueGT) const;
  Image_Log_Params Log() const;
  void operator=(ImageColorTwistParameters record);
  void operator=(ImageBlurredParameters record);
  void operator=(Image_Threshold_Params record);
  void operator=(Image_Log_Params record);

  // High pass and sigmoid curve.
  ImageHighPassFilterParameters HighPassFilter(float sigma) const;
  ImageSigmoidalCurveParameters SigmoidalCurve_R(float contrast, float midpoint) const;
  void operator=(ImageHighPassFilterParameters record);
  void operator=(ImageSigmoidalCurveParameters record);

  // Separable kernel filter and blend.
  Image_Filter_Params Filter(Kernel const& kernel) const;
  void operator=(Image_Filter_Params record);
  void operator=(ImageBlendModeParameters record);

  int numLayers;
  float** layers;
  int* steps;
  IppiSize roiSize;
  bool ownsLayers;

 private:
  struct ViewTag {};
  LxImage(ViewTag, LxImage& viewed);

  // The constructor half of a record construction: the source's plane count
  // and size, new arrays and planes. Throws NO_MEMORY_ERROR.
  void AllocateLike(LxImage const& source);

  // Every evaluation into an image starts here: an image without planes takes
  // the source's shape by the steps of Init; one with planes is left alone.
  void ShapeLikeIfEmpty(LxImage const& source);

  // Installs new arrays and planes for `count` planes of `size`. On failure
  // everything it allocated is released and the fields are left untouched.
  void Allocate(int count, IppiSize size);
  // Releases the planes and arrays of an owning image; a view's are not its own.
  void Release();
};

ImageBlendModeParameters BlendMode(LxImage const& a, LxImage const& b, float value);

// Fills the first `count` entries with new planes of `size`; on failure
// releases them, leaves nulls and throws NO_MEMORY_ERROR.
void ImageMalloc(float** layers, int* steps, int count, IppiSize size);
void ImageMalloc(LxImage& image);
