// A stand-in effect with parameters unlike the real one's, which fails on
// request: FAKE_EFFECT_FAIL="pre|render:CODE[:MESSAGE]" or "values" (the
// pre-render fails with 4 and reports the parameter values it was given).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host_interface.h"

namespace {

// The definition is zeroed first so every field not set here is 0. The valid range and the slider
// range are given the same bounds, and the result of add_param is returned to the caller.
PF_Err AddSlider(PF_InData* in, A_long id, const char* name, float lo, float hi, float def) {
  PF_ParamDef p;
  std::memset(&p, 0, sizeof p);
  p.id = id;
  p.param_type = PF_Param_FLOAT_SLIDER;
  std::snprintf(p.name, sizeof p.name, "%s", name);
  p.u.fs_d.value = def;
  p.u.fs_d.valid_min = p.u.fs_d.slider_min = lo;
  p.u.fs_d.valid_max = p.u.fs_d.slider_max = hi;
  p.u.fs_d.dephault = def;
  return in->inter.add_param(in->effect_ref, -1, &p);
}

// Adds params with ids 1 to 4 and stops at the first error. num_params is 5, one more than the
// params added here, and is set only when every add succeeded.
PF_Err ParamsSetup(PF_InData* in, PF_OutData* out) {
  PF_Err err = AddSlider(in, 1, "Blur Size", 1, 5, 3);
  if (!err) err = AddSlider(in, 2, "Cutoff", 0, 1, 0.25f);
  if (!err) err = AddSlider(in, 3, "Amount", 0, 200, 10);
  if (err) return err;
  PF_ParamDef p;
  std::memset(&p, 0, sizeof p);
  p.id = 4;
  p.param_type = PF_Param_CHECKBOX;
  std::snprintf(p.name, sizeof p.name, "%s", "Luma Only");
  err = in->inter.add_param(in->effect_ref, -1, &p);
  if (!err) out->num_params = 5;
  return err;
}

// Fails the named command when asked to; 0 otherwise.
PF_Err Requested(const char* command, PF_OutData* out) {
  // For example "render:7:boom" during render: the colon is at 6, "render" matches, the second
  // colon is at 8, the message becomes "boom", and the result is atoi("7:boom") = 7.
  const char* failure = std::getenv("FAKE_EFFECT_FAIL");
  if (!failure) return PF_Err_NONE;
  const std::string s = failure;
  const size_t colon = s.find(':');
  // With no colon, substr takes the whole string and the npos test declines it, so "values" never
  // fails a command here.
  if (s.substr(0, colon) != command || colon == std::string::npos) return PF_Err_NONE;
  const size_t second = s.find(':', colon + 1);
  if (second != std::string::npos) std::snprintf(out->return_msg, sizeof out->return_msg, "%s", s.c_str() + second + 1);
  // atoi stops at the second colon. A code that is not a number yields 0, which is no failure.
  return std::atoi(s.c_str() + colon + 1);
}

PF_Err ReportValues(PF_InData* in, PF_OutData* out) {
  // Slot 0 is left unused so that v[i] lines up with param id i.
  double v[5] = {};
  for (A_long i = 1; i <= 4; ++i) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    const PF_Err err =
        in->inter.checkout_param(in->effect_ref, i, in->current_time, in->time_step, in->time_scale, &def);
    if (err) return err;
    // Id 4 is the checkbox and is read from bd; ids 1 to 3 are sliders and are read from fs_d.
    v[i] = i == 4 ? def.u.bd.value : def.u.fs_d.value;
    in->inter.checkin_param(in->effect_ref, &def);
  }
  std::snprintf(out->return_msg, sizeof out->return_msg, "values %g %g %g %g", v[1], v[2], v[3], v[4]);
  // Returning an error here fails the pre-render and carries the values string with it.
  return PF_Err_OUT_OF_MEMORY;
}

}  // namespace

// Exported with default visibility so the host can find it by name in the loaded module. Commands
// not listed below succeed and do nothing.
extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out,
                                                                         PF_ParamList, PF_LayerDef*, void*) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      std::snprintf(out->return_msg, sizeof out->return_msg, "Fake Effect, v0.1\rfor tests");
      return PF_Err_NONE;
    case PF_Cmd_GLOBAL_SETUP:
      // The smart-render flag is set before any requested global failure is returned.
      out->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER;
      return Requested("global", out);
    case PF_Cmd_PARAMS_SETUP:
      return ParamsSetup(in, out);
    case PF_Cmd_SMART_PRE_RENDER: {
      const char* failure = std::getenv("FAKE_EFFECT_FAIL");
      if (failure && std::string(failure) == "values") return ReportValues(in, out);
      return Requested("pre", out);
    }
    case PF_Cmd_SMART_RENDER:
      return Requested("render", out);
    default:
      return PF_Err_NONE;
  }
}
