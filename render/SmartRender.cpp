#include "image/LxImageStracture.h"
#include "platform/host/suite_utils.h"
#include "render/UmbrixEffect.h"
#include "shell/PreRenderData.h"
#include "shell/RoundToFloat.h"

namespace {

constexpr A_long kInputCheckoutId = 0;  // the id the pre-render requested the input under

struct FrameValues {
  float sigma;
  float t;
  unsigned char luminosityMode;
  float k;
};

// Reads the pre-render record and unlocks it straight away; the render needs
// nothing more from it. False when the record cannot be locked.
bool ReadRecord(const PF_HandleSuite2* handleSuite, void* pre_render_data, FrameValues& values) {
  PF_Handle handle = static_cast<PF_Handle>(pre_render_data);
  const auto* record = static_cast<const PreRenderData*>(handleSuite->host_lock_handle(handle));
  if (record == nullptr) return false;
  values.sigma = RoundToFloat(record->tonalRadius);
  values.t = record->tonalThreshold;
  values.luminosityMode = record->luminosityMode;
  values.k = record->intensity;
  handleSuite->host_unlock_handle(handle);
  return true;
}

bool IsConverted(PF_PixelFormat format) {
  return format == PF_PixelFormat_ARGB32 || format == PF_PixelFormat_ARGB64 || format == PF_PixelFormat_ARGB128;
}

void RenderImages(PF_InData* in_data, PF_PixelFormat format, FrameValues const& v) {
  const IppiSize size{gpInputWorld->width, gpInputWorld->height};
  const float fullScale = FullScaleOf(format);
  ippStaticInit();
  if (!IsConverted(format)) return;  // the output keeps what the host put in it
  LxImage inputImage = ConvertFromAE(size, format);
  LxImage resultImage;
  CorrectFrame(in_data, inputImage, resultImage, fullScale, v.sigma, v.t, v.luminosityMode, v.k);
  ConvertToAE(resultImage, format);
}

}  // namespace

PF_Err LxSmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra) {
  AEGP_SuiteHandler suites(in_data->pica_basicP);

  FrameValues values{};
  if (!ReadRecord(suites.HandleSuite2(), extra->input->pre_render_data, values))
    return PF_Err_INTERNAL_STRUCT_DAMAGED;

  PF_SmartRenderCallbacks const& cb = *extra->cb;
  PF_EffectWorld* input = nullptr;
  PF_EffectWorld* output = nullptr;
  PF_Err err = cb.checkout_layer_pixels(in_data->effect_ref, kInputCheckoutId, &input);
  if (err) return err;
  // A world the host reports as checked out but does not give cannot be used.
  if (input == nullptr) err = PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (!err) err = cb.checkout_output(in_data->effect_ref, &output);
  if (!err && output == nullptr) err = PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (err) {
    cb.checkin_layer_pixels(in_data->effect_ref, kInputCheckoutId);
    return err;
  }

  void* suite = nullptr;
  err = AEFX_AcquireSuite(in_data, out_data, kPFWorldSuite, kPFWorldSuiteVersion, "Couldn't load suite.", &suite);
  if (err) {
    cb.checkin_layer_pixels(in_data->effect_ref, kInputCheckoutId);
    return err;
  }
  const auto* worldSuite = static_cast<const PF_WorldSuite2*>(suite);

  PF_PixelFormat format = PF_PixelFormat_INVALID;
  err = worldSuite->PF_GetPixelFormat(input, &format);
  if (!err) {
    gIn_data = in_data;
    gpInputWorld = input;
    gpOutputWorld = output;
    gpSuites = &suites;
    try {
      RenderImages(in_data, format, values);
    } catch (...) {
      // The images are gone by now; give back what the host lent, then let
      // the entry point turn the failure into a result.
      AEFX_ReleaseSuite(in_data, out_data, kPFWorldSuite, kPFWorldSuiteVersion, "Couldn't release suite.");
      cb.checkin_layer_pixels(in_data->effect_ref, kInputCheckoutId);
      throw;
    }
  }

  PF_Err releaseErr =
      AEFX_ReleaseSuite(in_data, out_data, kPFWorldSuite, kPFWorldSuiteVersion, "Couldn't release suite.");
  PF_Err checkinErr = cb.checkin_layer_pixels(in_data->effect_ref, kInputCheckoutId);
  if (err) return err;
  return releaseErr ? releaseErr : checkinErr;
}
