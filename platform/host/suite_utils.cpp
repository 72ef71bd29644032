#include "platform/host/suite_utils.h"

#include <cstdio>

namespace {

// The text goes in as an argument, never as the format: a caller's text with
// a % in it must print as written. The precision keeps it inside return_msg.
constexpr const char* kMessageFormat = "%.255s";
void ReportFailure(const PF_InData* in_data, PF_OutData* out_data, const char* error_text, const char* fallback) {
  if (!out_data) return;
  out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
  const char* text = error_text ? error_text : fallback;
  if (in_data && in_data->utils && in_data->utils->ansi.sprintf) {
    in_data->utils->ansi.sprintf(out_data->return_msg, kMessageFormat, text);
  } else {
    // Without the host's printer the user should still learn what failed.
    std::snprintf(out_data->return_msg, sizeof out_data->return_msg, kMessageFormat, text);
  }
}

const SPBasicSuite* BasicSuite(const PF_InData* in_data) { return in_data ? in_data->pica_basicP : nullptr; }

}  // namespace

PF_Err AEFX_AcquireSuite(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                         const char* error_text, void** suite) {
  const SPBasicSuite* basic = BasicSuite(in_data);
  if (basic && basic->AcquireSuite && suite) {
    const void* acquired = nullptr;
    const SPErr err = basic->AcquireSuite(name, version, &acquired);
    if (err == 0 && acquired) {
      *suite = const_cast<void*>(acquired);
      return PF_Err_NONE;
    }
    // Success without a suite is still a hold on the host's side.
    if (err == 0 && basic->ReleaseSuite) basic->ReleaseSuite(name, version);
  }
  ReportFailure(in_data, out_data, error_text, "Not able to acquire AEFX Suite.");
  return PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err AEFX_ReleaseSuite(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                         const char* error_text) {
  const SPBasicSuite* basic = BasicSuite(in_data);
  // What the host says of a release changes nothing for the caller: the
  // suite is no longer used either way, and a frame already written must not
  // turn into an error.
  if (basic && basic->ReleaseSuite) {
    basic->ReleaseSuite(name, version);
    return PF_Err_NONE;
  }
  ReportFailure(in_data, out_data, error_text, "Not able to release AEFX Suite.");
  return PF_Err_BAD_CALLBACK_PARAM;
}
