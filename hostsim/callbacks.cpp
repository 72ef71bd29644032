// The callbacks that carry the effect_ref: parameters, layers and output.
#include <algorithm>
#include <cstring>
#include <string>

#include "hostsim/host_codes.h"
#include "hostsim/host_core.h"
#include "hostsim/services.h"

namespace hostsim {

namespace {

// The HostCore the callbacks act on; CurrentHostScope sets and restores it, and CurrentCore reads
// it.
HostCore* gCurrentHost = nullptr;

// The code for a call that breaks the host's rules; each callback hands it to WithCurrentHost
// along with its name.
constexpr PF_Err kRefused = PF_Err_BAD_CALLBACK_PARAM;

std::string Num(long v) { return std::to_string(v); }

// True only while a command runs and that command is cmd; anything else is recorded as a breach.
bool Running(HostCore& core, PF_Cmd cmd, const char* who) {
  if (core.running && core.command == cmd) return true;
  core.Breach(std::string(who) + " outside its command");
  return false;
}

void FillSlider(PF_ParamDef* def, PF_FpLong value) {
  def->param_type = PF_Param_FLOAT_SLIDER;
  def->u.fs_d.value = value;
}

void FillCheckbox(PF_ParamDef* def, A_long value) {
  def->param_type = PF_Param_CHECKBOX;
  def->u.bd.value = value;
}

PF_Err CheckoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long what_time, A_long time_step, A_u_long time_scale,
                     PF_ParamDef* param) {
  return WithCurrentHost("checkout_param", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    // Fails is consulted before any check, so a call that is refused is still asked about faults.
    const bool failing = core.Fails(HostCall::CheckoutParam, &fault);
    if (!core.KnowsRef(ref, "checkout_param")) return kRefused;
    if (!param) {
      core.Breach("checkout_param without a definition to fill");
      return kRefused;
    }
    if (!core.CurrentTimes(what_time, time_step, time_scale, "checkout_param")) return kRefused;
    // Index 0 is the layer, 1 to 3 are the sliders and 4 is the checkbox.
    if (index < 0 || index > 4) {
      core.Breach("checkout_param of parameter " + Num(index) + ", which does not exist");
      return kRefused;
    }
    if (failing) {
      // A fault of any other kind still records the checkout, so a later checkin_param matches,
      // but it leaves param unfilled.
      if (fault.kind == FaultKind::Error) return fault.code;
      core.ledger.ParamCheckedOut(param, index);  // success that fills nothing
      return PF_Err_NONE;
    }
    // The definition as added, when the effect added it, with the value now.
    std::memset(param, 0, sizeof *param);
    // Only definitions the effect has added are copied: with three added, index 2 copies
    // params[1]; with none, param stays zeroed apart from what the switch sets.
    if (index >= 1 && static_cast<std::size_t>(index) <= core.params.size()) *param = core.params[index - 1];
    switch (index) {
      case 0:
        param->param_type = PF_Param_LAYER;
        // The layer is a copy of the input world's definition, taken only when there is an input.
        if (core.frame.input) param->u.ld = *core.frame.input->Get();
        break;
      case 1: FillSlider(param, core.values.tonal_radius); break;
      case 2: FillSlider(param, core.values.tonal_threshold); break;
      case 3: FillSlider(param, core.values.intensity_level); break;
      default: FillCheckbox(param, core.values.luminosity_mode); break;
    }
    // This ledger entry is what checkin_param later looks for.
    core.ledger.ParamCheckedOut(param, index);
    return PF_Err_NONE;
  });
}

PF_Err CheckinParam(PF_ProgPtr ref, PF_ParamDef* param) {
  return WithCurrentHost("checkin_param", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    const bool failing = core.Fails(HostCall::CheckinParam, &fault);
    if (!core.KnowsRef(ref, "checkin_param")) return kRefused;
    if (!core.ledger.ParamCheckedIn(param)) {
      core.Breach("checkin_param of a definition that is not checked out");
      return kRefused;
    }
    // The definition is checked in before the fault code is returned, so a failed check-in still
    // clears it.
    return failing ? fault.code : PF_Err_NONE;
  });
}

PF_Err AddParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDefPtr def) {
  return WithCurrentHost("add_param", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    const bool failing = core.Fails(HostCall::AddParam, &fault);
    if (!core.KnowsRef(ref, "add_param")) return kRefused;
    // Parameters can be added only during PF_Cmd_PARAMS_SETUP.
    if (!Running(core, PF_Cmd_PARAMS_SETUP, "add_param")) return kRefused;
    if (!def) {
      core.Breach("add_param without a definition");
      return kRefused;
    }
    const auto next = static_cast<PF_ParamIndex>(core.params.size() + 1);
    // -1 means the next index, and any other index must equal it: with two added, only -1 or 3 is
    // accepted.
    if (index != -1 && index != next) {
      core.Breach("add_param at index " + Num(index) + " where the next is " + Num(next));
      return kRefused;
    }
    // A fault comes only after every check passes, and in that case nothing is added.
    if (failing) return fault.code;
    PF_ParamDef copy = *def;
    // Such a name is recorded as a breach but the parameter is still added, with the last of its
    // 32 bytes set to 0 in the stored copy.
    if (!std::memchr(def->name, 0, sizeof def->name)) {
      core.Breach("add_param with a name that is not terminated within its 32 bytes");
      copy.name[sizeof copy.name - 1] = 0;
    }
    core.params.push_back(copy);
    return PF_Err_NONE;
  });
}

// No world gives an empty rectangle.
PF_LRect Bounds(const World* w) { return w ? PF_LRect{0, 0, w->Width(), w->Height()} : PF_LRect{0, 0, 0, 0}; }

PF_LRect Intersect(const PF_LRect& a, const PF_LRect& b) {
  PF_LRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  // No overlap gives all zeros.
  if (r.left >= r.right || r.top >= r.bottom) r = {0, 0, 0, 0};
  return r;
}

PF_Err CheckoutLayer(PF_ProgPtr ref, PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* request,
                     A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* result) {
  return WithCurrentHost("checkout_layer", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    const bool failing = core.Fails(HostCall::CheckoutLayer, &fault);
    if (!core.KnowsRef(ref, "checkout_layer")) return kRefused;
    if (!Running(core, PF_Cmd_SMART_PRE_RENDER, "checkout_layer")) return kRefused;
    // Only parameter 0 is a layer.
    if (index != 0) {
      core.Breach("checkout_layer of parameter " + Num(index) + ", which is not a layer");
      return kRefused;
    }
    if (!request || !result) {
      core.Breach("checkout_layer without a request or a result");
      return kRefused;
    }
    if (!core.CurrentTimes(what_time, time_step, time_scale, "checkout_layer")) return kRefused;
    // An Error fault returns before the request is stored; other faults store it and report
    // success with result untouched.
    if (failing && fault.kind == FaultKind::Error) return fault.code;
    // Kept by checkout_id for checkout_layer_pixels; the same id again replaces the earlier
    // request.
    core.layer_requests[checkout_id] = *request;
    if (failing) return PF_Err_NONE;  // success that fills nothing
    const PF_LRect bounds = Bounds(core.frame.input);
    // A request for {100, 100, 3000, 500} on a 1920x1080 input gives {100, 100, 1920, 500}; the
    // reference size is the input's.
    result->result_rect = Intersect(request->rect, bounds);
    result->max_result_rect = bounds;
    result->ref_width = bounds.right;
    result->ref_height = bounds.bottom;
    return PF_Err_NONE;
  });
}

PF_Err CheckoutLayerPixels(PF_ProgPtr ref, A_long checkout_id, PF_EffectWorld** pixels) {
  return WithCurrentHost("checkout_layer_pixels", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    const bool failing = core.Fails(HostCall::CheckoutLayerPixels, &fault);
    if (!core.KnowsRef(ref, "checkout_layer_pixels")) return kRefused;
    if (!Running(core, PF_Cmd_SMART_RENDER, "checkout_layer_pixels")) return kRefused;
    if (!pixels) {
      core.Breach("checkout_layer_pixels without a world pointer to fill");
      return kRefused;
    }
    *pixels = nullptr;
    // The id must come from pre-render and must not be checked out already.
    if (!core.layer_requests.count(checkout_id)) {
      core.Breach("checkout_layer_pixels of id " + Num(checkout_id) + ", which pre-render did not request");
      return kRefused;
    }
    if (core.layers_out.count(checkout_id)) {
      core.Breach("checkout_layer_pixels of id " + Num(checkout_id) + ", which is already checked out");
      return kRefused;
    }
    // No input: refused without a breach.
    if (!core.frame.input) return kRefused;
    if (failing && fault.kind == FaultKind::Error) return fault.code;
    // A non-Error fault still marks the id out and the input taken, but leaves *pixels null.
    core.layers_out.insert(checkout_id);
    // checkout_output is refused until this is set.
    core.input_taken = true;
    if (!failing) *pixels = core.frame.input->Get();
    return PF_Err_NONE;
  });
}

PF_Err CheckinLayerPixels(PF_ProgPtr ref, A_long checkout_id) {
  return WithCurrentHost("checkin_layer_pixels", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    const bool failing = core.Fails(HostCall::CheckinLayerPixels, &fault);
    if (!core.KnowsRef(ref, "checkin_layer_pixels")) return kRefused;
    if (!Running(core, PF_Cmd_SMART_RENDER, "checkin_layer_pixels")) return kRefused;
    // erase returns 0 for an id that is not out, which also catches a second check-in.
    if (!core.layers_out.erase(checkout_id)) {
      core.Breach("checkin_layer_pixels of id " + Num(checkout_id) + ", which is not checked out");
      return kRefused;
    }
    World* input = core.frame.input;
    // An empty snapshot leaves nothing to compare against, and the input is then left as it is.
    if (input && !core.input_pristine.empty()) {
      if (!input->Matches(core.input_pristine)) core.Breach("the effect wrote into its input layer");
      // Garbage from here on, so that any use after check-in shows.
      input->FillBytes(0xA5);
    }
    return failing ? fault.code : PF_Err_NONE;
  });
}

PF_Err CheckoutOutput(PF_ProgPtr ref, PF_EffectWorld** output) {
  return WithCurrentHost("checkout_output", kRefused, [&](HostCore& core) -> PF_Err {
    Fault fault;
    const bool failing = core.Fails(HostCall::CheckoutOutput, &fault);
    if (!core.KnowsRef(ref, "checkout_output")) return kRefused;
    if (!Running(core, PF_Cmd_SMART_RENDER, "checkout_output")) return kRefused;
    if (!output) {
      core.Breach("checkout_output without a world pointer to fill");
      return kRefused;
    }
    *output = nullptr;
    // So the effect must check out its input pixels before its output.
    if (!core.input_taken) {
      core.Breach("checkout_output before any input was checked out");
      return kRefused;
    }
    if (!core.frame.output) return kRefused;
    // A NullResult fault reports success with *output left null; any other fault returns its code.
    if (failing) return fault.kind == FaultKind::NullResult ? PF_Err_NONE : fault.code;
    *output = core.frame.output->Get();
    return PF_Err_NONE;
  });
}

}  // namespace

HostCore* CurrentCore() { return gCurrentHost; }

// Each scope saves the host it replaces and puts it back on destruction, so nested scopes unwind
// in order.
CurrentHostScope::CurrentHostScope(HostCore* core) : previous_(gCurrentHost) { gCurrentHost = core; }
CurrentHostScope::~CurrentHostScope() { gCurrentHost = previous_; }

bool HostCore::KnowsRef(PF_ProgPtr ref, const char* who) {
  // The only effect_ref accepted is the address of this core's context, the one in_template hands
  // out.
  if (ref == &context) return true;
  Breach(std::string(who) + " with an effect_ref that is not this host's");
  return false;
}

bool HostCore::CurrentTimes(A_long time, A_long step, A_u_long scale, const char* who) {
  // Time, step and scale must all equal the current ones.
  if (time == current_time && step == time_step && scale == time_scale) return true;
  Breach(std::string(who) + " at time " + Num(time) + "/" + Num(step) + "/" + Num(static_cast<long>(scale)) +
         ", not the current " + Num(current_time) + "/" + Num(time_step) + "/" +
         Num(static_cast<long>(time_scale)));
  return false;
}

void InstallCallbacks(HostCore& core) {
  core.basic = MakeBasicSuite();
  core.utils.ansi = PF_ANSICallbacks{&AnsiSprintf, &AnsiStrcpy, &AnsiLog};
  core.utils.get_pixel_data8 = &GetPixelData8;
  core.utils.get_pixel_data16 = &GetPixelData16;

  PF_InData& in = core.in_template;
  in = PF_InData{};
  in.inter = PF_InteractCallbacks{&CheckoutParam, &CheckinParam, &AddParam};
  in.utils = &core.utils;
  in.effect_ref = &core.context;
  // The template takes the times as they are when this runs.
  in.current_time = core.current_time;
  in.time_step = core.time_step;
  in.time_scale = core.time_scale;
  in.pica_basicP = &core.basic;

  core.pre_callbacks.checkout_layer = &CheckoutLayer;
  core.render_callbacks = PF_SmartRenderCallbacks{&CheckoutLayerPixels, &CheckinLayerPixels, &CheckoutOutput};
}

// Every HostCore has its callbacks wired when it is constructed.
HostCore::HostCore() { InstallCallbacks(*this); }

}  // namespace hostsim
