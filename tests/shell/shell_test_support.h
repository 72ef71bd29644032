// Shared by the shell tests: a host over the linked-in effect or over the
// module file, and small helpers to look at what the effect left behind.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "hostsim/host.h"
#include "hostsim/module_loader.h"
#include "shell/PreRenderData.h"
#include "shell/Umbrix.h"

namespace shell_testing {

enum class EffectFrom { LinkedIn, Module };

inline std::unique_ptr<hostsim::Host> MakeHost(EffectFrom from) {
  if (from == EffectFrom::Module) return std::make_unique<hostsim::Host>(std::string(UMBRIX_EFFECT_MODULE));
  return std::make_unique<hostsim::Host>(&EntryPointFunc);
}

// The entry itself, for tests that hand the effect records of their own.
class EffectEntry {
 public:
  explicit EffectEntry(EffectFrom from)
      : module_(from == EffectFrom::Module ? std::make_unique<hostsim::Module>(UMBRIX_EFFECT_MODULE) : nullptr) {}
  PF_EntryPointFunc Get() const { return module_ ? module_->Entry() : &EntryPointFunc; }

 private:
  std::unique_ptr<hostsim::Module> module_;
};

inline std::string EffectFromName(EffectFrom from) { return from == EffectFrom::Module ? "Module" : "LinkedIn"; }

// The record a pre-render left in its handle (the handle's first member is
// the address of its memory).
inline PreRenderData ReadRecord(void* pre_render_data) {
  PreRenderData record;
  std::memcpy(&record, *static_cast<PF_Handle>(pre_render_data), sizeof record);
  return record;
}

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline bool SameRect(PF_LRect const& a, PF_LRect const& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace shell_testing
