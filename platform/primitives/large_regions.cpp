#include "platform/primitives/large_regions.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <type_traits>

#include "platform/primitives/asan_poison.h"

namespace umbrix_primitives {
namespace {

constexpr std::size_t kSmallAlignment = 64;
// From here on a region is kept: the C library would give a block this big
// back to the system on release, and fault it in afresh next frame.
constexpr std::size_t kLarge = std::size_t{256} << 10;
constexpr std::size_t kPage = std::size_t{4} << 10;
// Regions this big are whole huge pages, so a fresh one faults in 2 MiB at
// a time; the rounding then wastes at most an eighth.
constexpr std::size_t kHugeFrom = std::size_t{16} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMaxRetained = 32;

struct Region {
  void* start;
  std::size_t capacity;
};

// A fixed list, oldest first: a release must not allocate.
struct Retained {
  std::array<Region, kMaxRetained> regions;
  std::size_t count = 0;

  void Erase(std::size_t i) {
    std::copy(regions.begin() + i + 1, regions.begin() + count, regions.begin() + i);
    --count;
  }
};

// Plain data that is never destroyed, so that a late call from a host's
// own exit-time clean-up still finds the lock and the list.
std::mutex gMutex;
static_assert(std::is_trivially_destructible<std::mutex>::value, "the lock outlives the module's clean-up");
Retained gRetained;
std::size_t gRetainedBytes = 0;
std::size_t gLargeInUse = 0;
std::size_t gLargeInUseMost = 0;
// Set by the clean-up: from then on a released region goes straight back
// to the C library.
bool gClosed = false;

void FreeRegion(Region r) {
  ASAN_UNPOISON_MEMORY_REGION(r.start, r.capacity);
  std::free(r.start);
}

// What the kept list still holds goes back to the C library when the module
// is unloaded or the process exits, so a host that loads it again and again
// loses nothing. Around a fork the list's lock is held, so that the child
// never starts with it taken by a thread it does not have.
struct KeptListLifetime {
  KeptListLifetime() {
    pthread_atfork([] { gMutex.lock(); }, [] { gMutex.unlock(); }, [] { gMutex.unlock(); });
  }
  ~KeptListLifetime() {
    Retained kept;
    {
      std::lock_guard<std::mutex> lock(gMutex);
      gClosed = true;
      kept = gRetained;
      gRetained.count = 0;
      gRetainedBytes = 0;
    }
    for (std::size_t i = 0; i < kept.count; ++i) FreeRegion(kept.regions[i]);
  }
  KeptListLifetime(const KeptListLifetime&) = delete;
  KeptListLifetime& operator=(const KeptListLifetime&) = delete;
} gKeptListLifetime;

// Under AddressSanitizer only the bytes asked for are addressable, so an
// overrun into the rest of a rounded or reused region still shows.
void* HandOut(Region r, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(r.start, bytes);
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(r.start) + bytes, r.capacity - bytes);
  return r.start;
}

// A kept region of the rounded size, or a little larger; the caller holds
// the lock.
bool TakeRetained(std::size_t rounded, Region* out) {
  std::size_t best = gRetained.count;
  for (std::size_t i = 0; i < gRetained.count; ++i) {
    const std::size_t c = gRetained.regions[i].capacity;
    if (c >= rounded && c <= rounded + rounded / 4 &&
        (best == gRetained.count || c < gRetained.regions[best].capacity)) {
      best = i;
    }
  }
  if (best == gRetained.count) return false;
  *out = gRetained.regions[best];
  gRetainedBytes -= out->capacity;
  gRetained.Erase(best);
  return true;
}

}  // namespace

void* ObtainRegion(std::size_t bytes, std::size_t* capacity) {
  if (bytes < kLarge) {
    void* start = nullptr;
    if (posix_memalign(&start, kSmallAlignment, bytes) != 0) return nullptr;
    *capacity = bytes;
    return start;
  }
  const bool huge = bytes >= kHugeFrom;
  const std::size_t unit = huge ? kHugePage : kPage;
  const std::size_t rounded = (bytes + unit - 1) / unit * unit;
  Retained evicted;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    Region r{};
    if (TakeRetained(rounded, &r)) {
      gLargeInUse += r.capacity;
      *capacity = r.capacity;
      return HandOut(r, bytes);
    }
    // Kept regions that fit no request, oldest first, make room: what is
    // kept and in use together stays within an eighth above the most that
    // was ever in use at once.
    const std::size_t need = gLargeInUse + rounded;
    const std::size_t limit = std::max(gLargeInUseMost, need) + gLargeInUseMost / 8;
    while (gRetained.count > 0 && need + gRetainedBytes > limit) {
      evicted.regions[evicted.count++] = gRetained.regions[0];
      gRetainedBytes -= gRetained.regions[0].capacity;
      gRetained.Erase(0);
    }
  }
  for (std::size_t i = 0; i < evicted.count; ++i) FreeRegion(evicted.regions[i]);

  void* start = nullptr;
  if (posix_memalign(&start, unit, rounded) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  if (huge) madvise(start, rounded, MADV_HUGEPAGE);  // advice only; its result does not matter
#endif
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gLargeInUse += rounded;
    gLargeInUseMost = std::max(gLargeInUseMost, gLargeInUse);
  }
  *capacity = rounded;
  return HandOut({start, rounded}, bytes);
}

void ReturnRegion(void* start, std::size_t capacity) {
  if (start == nullptr) return;
  if (capacity < kLarge) {
    std::free(start);
    return;
  }
  Retained evicted;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gLargeInUse -= capacity;
    if (gClosed) {
      evicted.regions[evicted.count++] = {start, capacity};
    } else {
      if (gRetained.count == kMaxRetained) {
        evicted.regions[evicted.count++] = gRetained.regions[0];
        gRetainedBytes -= gRetained.regions[0].capacity;
        gRetained.Erase(0);
      }
      ASAN_POISON_MEMORY_REGION(start, capacity);
      gRetained.regions[gRetained.count++] = {start, capacity};
      gRetainedBytes += capacity;
    }
  }
  for (std::size_t i = 0; i < evicted.count; ++i) FreeRegion(evicted.regions[i]);
}

std::size_t RetainedRegionBytes() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gRetainedBytes;
}

}  // namespace umbrix_primitives
