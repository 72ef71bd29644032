// The simulated host: loads an effect, fills its records, drives its
// commands and answers every callback and suite with real, strict behaviour.
//
// Typical use:
//   hostsim::Host host(&EntryPointFunc);          // or Host host("path/to/module.so")
//   hostsim::World in(8, 4, PF_PixelFormat_ARGB32), out(8, 4, PF_PixelFormat_ARGB32);
//   hostsim::Frame frame; frame.input = &in; frame.output = &out;
//   auto r = host.RenderFrame(frame);             // pre-render, render, disposal
//   EXPECT_TRUE(host.Outstanding().empty()); EXPECT_TRUE(host.Breaches().empty());
//
// Only one host drives a command at a time: the C callbacks that carry no
// context (SPBasicSuite, utils) reach the host that is running the command.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/faults.h"
#include "hostsim/frame.h"
#include "hostsim/host_codes.h"
#include "hostsim/host_calls.h"
#include "hostsim/world.h"
#include "platform/host/host_interface.h"

namespace hostsim {

struct HostCore;

class Host {
 public:
  explicit Host(PF_EntryPointFunc entry);
  // Loads the module file; throws std::runtime_error when that fails.
  explicit Host(const std::string& module_path);
  // Disposes of a pre-render data still held (as DisposePreRenderData).
  ~Host();
  Host(Host const&) = delete;
  Host& operator=(Host const&) = delete;

  // ---- Commands. Each runs with this host current, catches whatever the
  // entry throws (kEntryThrew and a breach) and ends with the bookkeeping
  // that Outstanding() and Breaches() report.
  PF_Err About(std::string* text = nullptr);  // text: return_msg afterwards
  PF_Err GlobalSetup();
  PF_Err ParamsSetup();  // the definitions added land in Params()
  // Frame commands: the pre-render output starts with the frame's
  // rectangles; the render gets the pre-render data of the last pre-render
  // (or of SetPreRenderData). Each starts a new frame's layer bookkeeping
  // where needed; the input world's pixels are restored after the render.
  PF_Err SmartPreRender(const Frame& frame);
  PF_Err SmartRender(const Frame& frame);

  struct FrameResult {
    PF_Err pre_render = 0;
    PF_Err render = 0;
    bool rendered = false;  // the render runs only after a pre-render giving 0
  };
  // Pre-render, render when that succeeded, then DisposePreRenderData().
  FrameResult RenderFrame(const Frame& frame);

  // Calls the effect's delete_pre_render_data_func(pre_render_data,
  // pica_basicP) when it set one; a handle made by SetPreRenderData is
  // disposed of by the host. Without either the handle stays held and
  // Outstanding() shows it. Clears the pre-render data either way.
  void DisposePreRenderData();

  // Any command number with any extra record; params and output are passed
  // through as given.
  PF_Err Command(PF_Cmd cmd, void* extra = nullptr, PF_ParamList params = nullptr, PF_LayerDef* output = nullptr);

  // Runs `fn` as if it were the entry for `cmd`: the records are those the
  // command would get (for the two frame commands `extra` is the host's
  // PF_PreRenderExtra / PF_SmartRenderExtra for `frame`, else null), with
  // the same bookkeeping. For testing an effect function directly.
  using EffectCall = std::function<PF_Err(PF_InData*, PF_OutData*, void* extra)>;
  PF_Err Run(PF_Cmd cmd, const Frame* frame, const EffectCall& fn);

  // ---- Records.
  // Template copied into each command's in_data: change it to hand the
  // effect, say, a null pica_basicP. Reset by ResetInData().
  PF_InData& InData();
  void ResetInData();
  // One out_data record for all commands, not cleared between them.
  PF_OutData& OutData();
  std::string ReturnMessage() const;
  void SetTime(A_long current_time, A_long time_step, A_u_long time_scale);

  // Definitions added by add_param since the last ParamsSetup, in order.
  const std::vector<PF_ParamDef>& Params() const;
  // The pre-render output of the last pre-render.
  const PF_PreRenderOutput& PreRenderOutput() const;
  // Requests made by checkout_layer in the last pre-render, by checkout id.
  const std::map<A_long, PF_RenderRequest>& LayerRequests() const;
  // A handle of the host's own holding `bytes`, used as the pre-render data
  // of the next SmartRender (for rendering without a pre-render).
  PF_Handle SetPreRenderData(const void* bytes, std::size_t size);
  // The host's basic suite, as handed to the effect.
  const SPBasicSuite* BasicSuite() const;

  // ---- Fault injection and counting.
  void InjectFault(HostCall call, int nth, PF_Err code = PF_Err_BAD_CALLBACK_PARAM,
                   FaultKind kind = FaultKind::Error);
  void ClearFaults();
  int Calls(HostCall call) const;
  std::array<int, kHostCallCount> AllCalls() const;
  void ResetCounts();

  // ---- Accounting.
  // Everything the effect holds now: suites not released, layers not
  // checked in, handles not disposed (with lock counts), parameters not
  // checked in. Empty when nothing leaked.
  std::vector<std::string> Outstanding() const;
  // Every protocol breach since construction or ClearBreaches().
  std::vector<std::string> Breaches() const;
  void ClearBreaches();
  int SuitesHeld(const char* name, int32_t version) const;
  std::size_t LiveHandles() const;
  int HandleLockCount(PF_Handle h) const;  // -1 for an unknown handle
  std::size_t LayersCheckedOut() const;

 private:
  std::unique_ptr<HostCore> core_;
};

}  // namespace hostsim
