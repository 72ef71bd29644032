/*
 * Keeps a process-wide override of the least floats per band, which MinFloatsPerBand returns when
 * positive and otherwise replaces with kMinFloatsPerBand.
 */
#include "platform/primitives/plane_bands.h"

namespace umbrix_primitives {
namespace {

std::atomic<std::int64_t> gMinFloatsOverride{0};

}  // namespace

void SetMinFloatsPerBand(std::int64_t floats) {
  // Negative input is stored as 0, so -5 and 0 both restore the constant.
  gMinFloatsOverride.store(floats > 0 ? floats : 0, std::memory_order_relaxed);
}

std::int64_t MinFloatsPerBand() {
  const std::int64_t chosen = gMinFloatsOverride.load(std::memory_order_relaxed);
  return chosen > 0 ? chosen : kMinFloatsPerBand;
}

}  // namespace umbrix_primitives
