// Plane and block allocation, with the fault seam that tests drive.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/primitives/allocation_faults.h"
#include "platform/primitives/asan_poison.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/large_regions.h"

namespace {

constexpr std::size_t kAlignment = 64;

std::atomic<int> gFailCountdown{0};
std::atomic<long> gLive{0};
std::atomic<long long> gLiveBytes{0};
std::atomic<long long> gPeakBytes{0};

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

void RaisePeak(long long live) {
  long long peak = gPeakBytes.load(std::memory_order_relaxed);
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

// Each block carries its size and its region's capacity in one alignment
// unit in front of it, so that the release needs no lookup. The unit is
// poisoned under AddressSanitizer, so a read before the block still shows.
struct Header {
  std::size_t bytes;
  std::size_t capacity;
};
static_assert(sizeof(Header) <= kAlignment, "the header fits its unit");

void* AlignedBlock(std::size_t bytes) {
  Header header{bytes, 0};
  void* region = umbrix_primitives::ObtainRegion(bytes + kAlignment, &header.capacity);
  if (region == nullptr) {
    return nullptr;
  }
  std::memcpy(region, &header, sizeof header);
  ASAN_POISON_MEMORY_REGION(region, kAlignment);
  gLive.fetch_add(1, std::memory_order_relaxed);
  const auto size = static_cast<long long>(bytes);
  RaisePeak(gLiveBytes.fetch_add(size, std::memory_order_relaxed) + size);
  return static_cast<char*>(region) + kAlignment;
}

void Release(void* data) {
  if (data == nullptr) {
    return;
  }
  void* region = static_cast<char*>(data) - kAlignment;
  ASAN_UNPOISON_MEMORY_REGION(region, kAlignment);
  Header header{};
  std::memcpy(&header, region, sizeof header);
  umbrix_primitives::ReturnRegion(region, header.capacity);
  gLive.fetch_sub(1, std::memory_order_relaxed);
  gLiveBytes.fetch_sub(static_cast<long long>(header.bytes), std::memory_order_relaxed);
}

}  // namespace

namespace primitives_testing {

void FailAllocationAt(int n) { gFailCountdown.store(n > 0 ? n : 0, std::memory_order_relaxed); }

long LiveAllocations() { return gLive.load(std::memory_order_relaxed); }

long long LiveBytes() { return gLiveBytes.load(std::memory_order_relaxed); }

long long PeakBytes() { return gPeakBytes.load(std::memory_order_relaxed); }

void ResetPeakBytes() { gPeakBytes.store(LiveBytes(), std::memory_order_relaxed); }

}  // namespace primitives_testing

Ipp32f* ippiMalloc_32f_C1(int widthPixels, int heightPixels, int* pStepBytes) {
  // Every call counts toward the armed fault, refused ones included, so
  // that a test can count calls without knowing which would succeed.
  const bool fault = FaultDue();
  if (widthPixels <= 0 || heightPixels <= 0 || pStepBytes == nullptr) {
    return nullptr;
  }
  constexpr int64_t kLimit = int64_t{1} << 31;
  const int64_t step = (int64_t{4} * widthPixels + 63) / 64 * 64;
  // Both factors below 2^31 keep the product within 64 bits.
  if (step >= kLimit || step * heightPixels >= kLimit || fault) {
    return nullptr;
  }
  auto* plane = static_cast<Ipp32f*>(AlignedBlock(static_cast<std::size_t>(step * heightPixels)));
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
