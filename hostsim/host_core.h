// The simulated host's state, shared by the host object and the C callbacks
// it hands to the effect. Not for use outside hostsim.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostsim/faults.h"
#include "hostsim/frame.h"
#include "hostsim/handles.h"
#include "hostsim/host_codes.h"
#include "hostsim/ledger.h"
#include "hostsim/module_loader.h"
#include "hostsim/world.h"

namespace hostsim {
struct HostCore;
}

// The effect_ref handed to the effect: it leads back to its host.
struct PF_EffectContext {
  hostsim::HostCore* core;
};

namespace hostsim {

struct HostCore {
  HostCore();
  HostCore(HostCore const&) = delete;
  HostCore& operator=(HostCore const&) = delete;

  // Declared first so that it is unloaded last.
  std::unique_ptr<Module> module;
  PF_EntryPointFunc entry = nullptr;

  FaultTable faults;
  Ledger ledger;
  HandleTable handles{ledger};

  PF_EffectContext context{this};
  SPBasicSuite basic{};
  PF_UtilCallbacks utils{};
  PF_InData in_template{};
  PF_OutData out_data{};
  // The host's own time, against which the effect's arguments are checked.
  A_long current_time = kDefaultCurrentTime;
  A_long time_step = kDefaultTimeStep;
  A_u_long time_scale = kDefaultTimeScale;

  // The command being driven, valid while `running`.
  bool running = false;
  PF_Cmd command = PF_Cmd_ABOUT;

  std::vector<PF_ParamDef> params;  // added by add_param
  ParamValues values;               // handed out by checkout_param

  // Frame state.
  Frame frame;
  PF_RenderRequest request{};
  std::map<A_long, PF_RenderRequest> layer_requests;  // asked for in pre-render
  std::set<A_long> layers_out;                         // checked out in render
  bool input_taken = false;                            // this render checked an input out
  std::vector<std::uint8_t> input_pristine;

  PF_PreRenderInput pre_input{};
  PF_PreRenderOutput pre_output{};
  PF_PreRenderCallbacks pre_callbacks{};
  PF_PreRenderExtra pre_extra{};
  PF_SmartRenderInput render_input{};
  PF_SmartRenderCallbacks render_callbacks{};
  PF_SmartRenderExtra render_extra{};

  void* pre_render_data = nullptr;
  PF_DeletePreRenderDataFunc delete_pre_render_data = nullptr;
  bool pre_render_data_ours = false;

  // Injected fault for this call, if any (the call is counted either way).
  bool Fails(HostCall call, Fault* fault) { return faults.Hit(call, fault); }
  void Breach(const std::string& what) { ledger.Breach(what); }
  // False (and a breach) when `ref` is not this host's effect_ref.
  bool KnowsRef(PF_ProgPtr ref, const char* who);
  // False (and a breach) when the times are not the host's current ones.
  bool CurrentTimes(A_long time, A_long step, A_u_long scale, const char* who);
};

// The host driving a command now; null between commands.
HostCore* CurrentCore();
// Sets the current host for its lifetime, restoring the previous one.
class CurrentHostScope {
 public:
  explicit CurrentHostScope(HostCore* core);
  ~CurrentHostScope();
  CurrentHostScope(CurrentHostScope const&) = delete;
  CurrentHostScope& operator=(CurrentHostScope const&) = delete;

 private:
  HostCore* previous_;
};

// Tables of C functions handed to the effect (callbacks.cpp, suites.cpp).
void InstallCallbacks(HostCore& core);
SPBasicSuite MakeBasicSuite();

// Runs `body` for the current host; a missing host or an exception gives
// `fallback` (the latter recorded as a breach) — nothing escapes into the
// effect.
template <class R, class Body>
R WithCurrentHost(const char* who, R fallback, Body&& body) {
  HostCore* core = CurrentCore();
  if (!core) return fallback;
  try {
    return body(*core);
  } catch (...) {
    try {
      core->Breach(std::string("the host failed inside ") + who);
    } catch (...) {
    }
    return fallback;
  }
}

}  // namespace hostsim
