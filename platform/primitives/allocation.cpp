// Plane and block allocation, with the fault seam that tests drive.
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "platform/primitives/allocation_faults.h"
#include "platform/primitives/imaging_primitives.h"

namespace {

constexpr std::size_t kAlignment = 64;

std::atomic<int> gFailCountdown{0};
std::atomic<long> gLive{0};

// True when the armed fault lands on this call; disarms itself.
bool FaultDue() {
  int left = gFailCountdown.load(std::memory_order_relaxed);
  while (left > 0) {
    if (gFailCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      return left == 1;
    }
  }
  return false;
}

void* AlignedBlock(std::size_t bytes) {
  void* block = nullptr;
  if (posix_memalign(&block, kAlignment, bytes) != 0) {
    return nullptr;
  }
  gLive.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void Release(void* block) {
  if (block == nullptr) {
    return;
  }
  std::free(block);
  gLive.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

namespace primitives_testing {

void FailAllocationAt(int n) { gFailCountdown.store(n > 0 ? n : 0, std::memory_order_relaxed); }

long LiveAllocations() { return gLive.load(std::memory_order_relaxed); }

}  // namespace primitives_testing

Ipp32f* ippiMalloc_32f_C1(int widthPixels, int heightPixels, int* pStepBytes) {
  // Every call counts toward the armed fault, refused ones included, so
  // that a test can count calls without knowing which would succeed.
  const bool fault = FaultDue();
  if (widthPixels <= 0 || heightPixels <= 0 || pStepBytes == nullptr) {
    return nullptr;
  }
  const int64_t step = (int64_t{4} * widthPixels + 63) / 64 * 64;
  const int64_t bytes = step * heightPixels;
  if (bytes >= (int64_t{1} << 31) || fault) {
    return nullptr;
  }
  auto* plane = static_cast<Ipp32f*>(AlignedBlock(static_cast<std::size_t>(bytes)));
  if (plane != nullptr) {
    *pStepBytes = static_cast<int>(step);
  }
  return plane;
}

void* ippMalloc(int bytes) {
  const bool fault = FaultDue();
  if (bytes <= 0 || fault) {
    return nullptr;
  }
  return AlignedBlock(static_cast<std::size_t>(bytes));
}

void ippiFree(void* plane) { Release(plane); }

void ippFree(void* block) { Release(block); }
