/*
 * Finds the first pixel of the render's input world and, when asked, of its output world. The
 * 8-bit and 16-bit formats go through the host's utility callbacks, and float goes through the
 * Pixel Data Suite. QueryBoth checks that the needed worlds exist before querying either, and
 * every failure is thrown, so a caller gets both addresses or none. PixelDataSuite owns the suite
 * acquisition and gives it back on an explicit Release or in its destructor, whichever comes
 * first.
 */
#include "render/PixelAddresses.h"

#include "render/UmbrixEffect.h"

namespace {

[[noreturn]] void ThrowNoAccess() { throw static_cast<PF_Err>(PF_Err_BAD_CALLBACK_PARAM); }

template <class Pixel>
Pixel* Checked(PF_Err err, Pixel* first) {
  // A non-zero host code is thrown as it is, ahead of the null check.
  if (err != PF_Err_NONE) throw err;
  if (first == nullptr) ThrowNoAccess();
  return first;
}

template <class Pixel, class Query>
WorldPixels<Pixel> QueryBoth(bool withOutput, Query query) {
  if (gpInputWorld == nullptr || (withOutput && gpOutputWorld == nullptr)) ThrowNoAccess();
  WorldPixels<Pixel> pixels;
  pixels.input = query(gpInputWorld);
  if (withOutput) pixels.output = query(gpOutputWorld);
  return pixels;
}

const PF_UtilCallbacks& Utils() {
  if (gIn_data == nullptr || gIn_data->utils == nullptr) ThrowNoAccess();
  return *gIn_data->utils;
}

// Gives the suite back on every way out once the host granted it.
class PixelDataSuite {
 public:
  explicit PixelDataSuite(const SPBasicSuite* pica) : pica_(pica) {
    if (pica_ == nullptr || pica_->AcquireSuite == nullptr) ThrowNoAccess();
    const void* suite = nullptr;
    if (pica_->AcquireSuite(kPFPixelDataSuite, kPFPixelDataSuiteVersion, &suite) != 0) ThrowNoAccess();
    acquired_ = true;
    suite_ = static_cast<const PF_PixelDataSuite1*>(suite);
    if (suite_ == nullptr || suite_->get_pixel_data_float == nullptr) {
      // A constructor that throws runs no destructor, so the granted suite is given back here.
      Release();
      ThrowNoAccess();
    }
  }
  ~PixelDataSuite() { Release(); }
  PixelDataSuite(PixelDataSuite const&) = delete;
  PixelDataSuite& operator=(PixelDataSuite const&) = delete;

  PF_PixelFloat* FirstPixel(PF_EffectWorld* world) const {
    PF_PixelFloat* first = nullptr;
    const PF_Err err = suite_->get_pixel_data_float(world, nullptr, &first);
    return Checked(err, first);
  }

  void Release() {
    // The flag makes the explicit release and the destructor's release happen only once between
    // them.
    if (!acquired_) return;
    acquired_ = false;
    if (pica_->ReleaseSuite != nullptr) pica_->ReleaseSuite(kPFPixelDataSuite, kPFPixelDataSuiteVersion);
  }

 private:
  const SPBasicSuite* pica_;
  const PF_PixelDataSuite1* suite_ = nullptr;
  bool acquired_ = false;
};

}  // namespace

WorldPixels<PF_Pixel8> QueryPixels8(bool withOutput) {
  const PF_UtilCallbacks& utils = Utils();
  // The callback is checked before any world is queried.
  if (utils.get_pixel_data8 == nullptr) ThrowNoAccess();
  return QueryBoth<PF_Pixel8>(withOutput, [&](PF_EffectWorld* world) {
    PF_Pixel8* first = nullptr;
    const PF_Err err = utils.get_pixel_data8(world, nullptr, &first);
    return Checked(err, first);
  });
}

WorldPixels<PF_Pixel16> QueryPixels16(bool withOutput) {
  const PF_UtilCallbacks& utils = Utils();
  if (utils.get_pixel_data16 == nullptr) ThrowNoAccess();
  return QueryBoth<PF_Pixel16>(withOutput, [&](PF_EffectWorld* world) {
    PF_Pixel16* first = nullptr;
    const PF_Err err = utils.get_pixel_data16(world, nullptr, &first);
    return Checked(err, first);
  });
}

WorldPixels<PF_PixelFloat> QueryPixelsFloat(bool withOutput) {
  if (gpSuites == nullptr) ThrowNoAccess();
  PixelDataSuite suite(gpSuites->Pica());
  WorldPixels<PF_PixelFloat> pixels =
      QueryBoth<PF_PixelFloat>(withOutput, [&](PF_EffectWorld* world) { return suite.FirstPixel(world); });
  // Released before returning; if a query throws, the destructor releases it instead.
  suite.Release();
  return pixels;
}
