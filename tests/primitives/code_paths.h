// Runs test code on each code path of the primitives in turn.
#pragma once

#include <cstdint>
#include <functional>

#include "hwy/targets.h"
#include "platform/primitives/imaging_primitives.h"

namespace primitives_testing {

// Forces one code path for its lifetime, then restores the processor's own
// choice.
class ForcedCodePath {
 public:
  explicit ForcedCodePath(int64_t target) {
    hwy::SetSupportedTargetsForTest(target);
    ippStaticInit();
  }
  ~ForcedCodePath() {
    hwy::SetSupportedTargetsForTest(0);
    ippStaticInit();
  }
  ForcedCodePath(const ForcedCodePath&) = delete;
  ForcedCodePath& operator=(const ForcedCodePath&) = delete;
};

// The portable path every build carries: the reference the others must match.
inline int64_t PortableCodePath() {
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    if (target == HWY_EMU128 || target == HWY_SCALAR) {
      return target;
    }
  }
  return HWY_STATIC_TARGET;
}

// Calls body once on every code path this build carries and this processor
// runs, each forced in turn, with the path's name.
inline void ForEachCodePath(const std::function<void(const char* name)>& body) {
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    ForcedCodePath forced(target);
    body(hwy::TargetName(target));
  }
}

}  // namespace primitives_testing
