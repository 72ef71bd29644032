/*
 * Drives an effect's commands through a HostCore. Each command gets a fresh copy of the in_data
 * template and runs with the core current for the C callbacks. Anything the effect throws becomes
 * a breach and kEntryThrew. The two frame commands are wrapped by BeginFrameCommand and
 * EndFrameCommand, which load the request, build the extra record, snapshot and restore the input
 * pixels and drop the caller's world pointers. Pre-render data passes from a pre-render's output
 * to the next render and is disposed through the effect's function or, for SetPreRenderData's
 * handle, by the handle table.
 */
#include "hostsim/host.h"

#include <cstring>
#include <stdexcept>

#include "hostsim/host_core.h"

namespace hostsim {

namespace {

bool IsFrameCommand(PF_Cmd cmd) { return cmd == PF_Cmd_SMART_PRE_RENDER || cmd == PF_Cmd_SMART_RENDER; }

// Whatever recording a breach throws is swallowed, so it cannot escape Drive or DisposeData, which
// also runs from ~Host.
void TryBreach(HostCore& core, const std::string& what) {
  try {
    core.Breach(what);
  } catch (...) {
  }
}

// Runs one command with this host current; nothing the effect throws gets out.
template <class Call>
PF_Err Drive(HostCore& core, PF_Cmd cmd, Call&& call) {
  // A copy per command: edits the effect makes to in_data never reach the next command, unlike the
  // shared out_data.
  PF_InData in = core.in_template;
  // The scope restores the previous current host when Drive returns.
  CurrentHostScope scope(&core);
  core.running = true;
  core.command = cmd;
  // Params() restarts here, so repeated setups do not pile up definitions.
  if (cmd == PF_Cmd_PARAMS_SETUP) core.params.clear();
  PF_Err err;
  try {
    err = call(&in, &core.out_data);
  } catch (...) {
    TryBreach(core, "an exception left the effect in command " + std::to_string(static_cast<long>(cmd)));
    err = kEntryThrew;
  }
  core.running = false;
  return err;
}

void DisposeData(HostCore& core) {
  void* data = core.pre_render_data;
  if (!data) return;
  const PF_DeletePreRenderDataFunc dispose = core.delete_pre_render_data;
  const bool ours = core.pre_render_data_ours;
  // The fields are cleared before the dispose function runs, so a throwing or re-entering call
  // cannot dispose the same data twice.
  core.pre_render_data = nullptr;
  core.delete_pre_render_data = nullptr;
  core.pre_render_data_ours = false;
  // The effect's function takes precedence over host ownership. With neither, the data is only
  // forgotten here, and a handle behind it stays live in Outstanding().
  if (dispose) {
    CurrentHostScope scope(&core);
    try {
      dispose(data, &core.basic);
    } catch (...) {
      TryBreach(core, "an exception left delete_pre_render_data_func");
    }
  } else if (ours) {
    core.handles.Dispose(static_cast<PF_Handle>(data));
  }
}

void BeginFrameCommand(HostCore& core, PF_Cmd cmd, const Frame& frame) {
  core.frame = frame;
  core.values = frame.params;
  core.request = frame.request;
  // With an all-zero request rect and an 8x4 input, the rect becomes left 0, top 0, right 8,
  // bottom 4. Without an input the output's size is used, and without either the rect stays all
  // zero.
  if (core.request.rect.left >= core.request.rect.right) {
    const World* w = frame.input ? frame.input : frame.output;
    core.request.rect = w ? PF_LRect{0, 0, w->Width(), w->Height()} : PF_LRect{0, 0, 0, 0};
  }
  // A new frame's checkouts start clean; what the last one kept is a breach.
  for (A_long id : core.layers_out) {
    TryBreach(core, "layer id " + std::to_string(static_cast<long>(id)) + " was never checked in");
  }
  core.layers_out.clear();
  if (cmd == PF_Cmd_SMART_PRE_RENDER) {
    DisposeData(core);  // the host is done with the last frame's data
    // Only this pre-render's checkout_layer requests show in LayerRequests().
    core.layer_requests.clear();
    core.pre_input = PF_PreRenderInput{core.request, frame.bitdepth};
    // The effect's data and dispose function start null, so an effect that sets none leaves none.
    core.pre_output = PF_PreRenderOutput{frame.result_rect, frame.max_result_rect, nullptr, nullptr};
    core.pre_extra = PF_PreRenderExtra{&core.pre_input, &core.pre_output, &core.pre_callbacks};
  } else {
    core.input_taken = false;
    if (frame.input) {
      // The snapshot lets EndFrameCommand undo any writes the effect makes into its input.
      frame.input->SnapshotInto(core.input_pristine);
    } else {
      core.input_pristine.clear();
    }
    // The render receives whatever data is held now: from the last pre-render or from
    // SetPreRenderData.
    core.render_input = PF_SmartRenderInput{core.request, frame.bitdepth, core.pre_render_data};
    core.render_extra = PF_SmartRenderExtra{&core.render_input, &core.render_callbacks};
  }
}

void EndFrameCommand(HostCore& core, PF_Cmd cmd) {
  if (cmd == PF_Cmd_SMART_PRE_RENDER) {
    // Taken even from a failed pre-render, so whatever the effect left there is still disposed
    // later.
    core.pre_render_data = core.pre_output.pre_render_data;
    core.delete_pre_render_data = core.pre_output.delete_pre_render_data_func;
    core.pre_render_data_ours = false;
  } else if (core.frame.input && !core.input_pristine.empty()) {
    // The next frame starts from the original input, not the garbage.
    core.frame.input->Restore(core.input_pristine);
    core.input_pristine.clear();
  }
  // The worlds belong to the caller and may be gone before the next command.
  core.frame.input = nullptr;
  core.frame.output = nullptr;
}

}  // namespace

Host::Host(PF_EntryPointFunc entry) : core_(std::make_unique<HostCore>()) {
  if (!entry) throw std::invalid_argument("the simulated host needs an entry point");
  core_->entry = entry;
}

Host::Host(const std::string& module_path) : core_(std::make_unique<HostCore>()) {
  core_->module = std::make_unique<Module>(module_path);
  core_->entry = core_->module->Entry();
}

// The body runs before core_ is destroyed, so the effect's dispose function is called while its
// module is still loaded.
Host::~Host() { DisposeData(*core_); }

PF_Err Host::Command(PF_Cmd cmd, void* extra, PF_ParamList params, PF_LayerDef* output) {
  HostCore& core = *core_;
  return Drive(core, cmd, [&](PF_InData* in, PF_OutData* out) { return core.entry(cmd, in, out, params, output, extra); });
}

PF_Err Host::Run(PF_Cmd cmd, const Frame* frame, const EffectCall& fn) {
  HostCore& core = *core_;
  // For other commands, or with a null frame, extra stays null and no frame bookkeeping is done.
  const bool framed = frame && IsFrameCommand(cmd);
  void* extra = nullptr;
  if (framed) {
    BeginFrameCommand(core, cmd, *frame);
    extra = cmd == PF_Cmd_SMART_PRE_RENDER ? static_cast<void*>(&core.pre_extra) : &core.render_extra;
  }
  const PF_Err err = Drive(core, cmd, [&](PF_InData* in, PF_OutData* out) { return fn(in, out, extra); });
  // Runs whatever the result, kEntryThrew included, so the input is restored and the world
  // pointers are dropped.
  if (framed) EndFrameCommand(core, cmd);
  return err;
}

PF_Err Host::About(std::string* text) {
  const PF_Err err = Command(PF_Cmd_ABOUT);
  if (text) *text = ReturnMessage();
  return err;
}

PF_Err Host::GlobalSetup() { return Command(PF_Cmd_GLOBAL_SETUP); }
PF_Err Host::ParamsSetup() { return Command(PF_Cmd_PARAMS_SETUP); }

namespace {
Host::EffectCall ThroughEntry(HostCore& core, PF_Cmd cmd) {
  return [&core, cmd](PF_InData* in, PF_OutData* out, void* extra) {
    return core.entry(cmd, in, out, nullptr, nullptr, extra);
  };
}
}  // namespace

PF_Err Host::SmartPreRender(const Frame& frame) {
  return Run(PF_Cmd_SMART_PRE_RENDER, &frame, ThroughEntry(*core_, PF_Cmd_SMART_PRE_RENDER));
}

PF_Err Host::SmartRender(const Frame& frame) {
  return Run(PF_Cmd_SMART_RENDER, &frame, ThroughEntry(*core_, PF_Cmd_SMART_RENDER));
}

Host::FrameResult Host::RenderFrame(const Frame& frame) {
  FrameResult r;
  r.pre_render = SmartPreRender(frame);
  // The render follows only a pre-render returning PF_Err_NONE, and disposal happens either way.
  if (r.pre_render == PF_Err_NONE) {
    r.render = SmartRender(frame);
    r.rendered = true;
  }
  DisposePreRenderData();
  return r;
}

void Host::DisposePreRenderData() { DisposeData(*core_); }

PF_InData& Host::InData() { return core_->in_template; }

void Host::ResetInData() { InstallCallbacks(*core_); }

PF_OutData& Host::OutData() { return core_->out_data; }

std::string Host::ReturnMessage() const {
  const char* msg = core_->out_data.return_msg;
  // strnlen stops at the array's end, so a message that fills the array without a terminator is
  // not read past.
  return std::string(msg, strnlen(msg, sizeof core_->out_data.return_msg));
}

void Host::SetTime(A_long current_time, A_long time_step, A_u_long time_scale) {
  core_->current_time = current_time;
  core_->time_step = time_step;
  core_->time_scale = time_scale;
  // Setting both the host's own times and the template means the times the effect receives pass
  // the checks of CurrentTimes.
  core_->in_template.current_time = current_time;
  core_->in_template.time_step = time_step;
  core_->in_template.time_scale = time_scale;
}

const std::vector<PF_ParamDef>& Host::Params() const { return core_->params; }
const PF_PreRenderOutput& Host::PreRenderOutput() const { return core_->pre_output; }
const std::map<A_long, PF_RenderRequest>& Host::LayerRequests() const { return core_->layer_requests; }

PF_Handle Host::SetPreRenderData(const void* bytes, std::size_t size) {
  HostCore& core = *core_;
  DisposeData(core);
  PF_Handle h = core.handles.New(size);
  // Unlike HandleTable::New, failure here throws rather than returning null.
  if (!h) throw std::bad_alloc();
  if (size) std::memcpy(*h, bytes, size);
  core.pre_render_data = h;
  // Marked as the host's, so DisposeData frees it through the handle table, since no effect
  // dispose function is set.
  core.pre_render_data_ours = true;
  return h;
}

const SPBasicSuite* Host::BasicSuite() const { return &core_->basic; }

void Host::InjectFault(HostCall call, int nth, PF_Err code, FaultKind kind) { core_->faults.Add(call, nth, kind, code); }
void Host::ClearFaults() { core_->faults.Clear(); }
int Host::Calls(HostCall call) const { return core_->faults.Calls(call); }
std::array<int, kHostCallCount> Host::AllCalls() const { return core_->faults.AllCalls(); }
void Host::ResetCounts() { core_->faults.ResetCounts(); }

// Ledger lines come first, then live handles, then layers still checked out.
std::vector<std::string> Host::Outstanding() const {
  std::vector<std::string> lines = core_->ledger.Outstanding();
  for (const auto& h : core_->handles.Outstanding()) lines.push_back(h);
  for (A_long id : core_->layers_out) {
    lines.push_back("layer id " + std::to_string(static_cast<long>(id)) + " checked out and not checked in");
  }
  return lines;
}

std::vector<std::string> Host::Breaches() const { return core_->ledger.Breaches(); }
void Host::ClearBreaches() { core_->ledger.ClearBreaches(); }
int Host::SuitesHeld(const char* name, int32_t version) const { return core_->ledger.SuitesHeld(name, version); }
std::size_t Host::LiveHandles() const { return core_->handles.Live(); }
int Host::HandleLockCount(PF_Handle h) const { return core_->handles.LockCount(h); }
std::size_t Host::LayersCheckedOut() const { return core_->layers_out.size(); }

}  // namespace hostsim
