// Storage for whole images. Fresh pages are what a large buffer costs most
// on these machines, far more than a pass over it: buffers of a few
// megabytes and up are placed on huge-page boundaries and advised to use
// huge pages, so that a 4K frame takes a few dozen page faults, not
// thousands.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace umbrix_tool {

template <class T>
struct PixelAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kLarge = std::size_t{4} << 20;

  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge) {
      void* p = std::malloc(bytes == 0 ? 1 : bytes);
      if (p == nullptr) throw std::bad_alloc();
      return static_cast<T*>(p);
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);  // advice only; its result does not matter
#endif
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
};

template <class T, class U>
bool operator==(const PixelAllocator<T>&, const PixelAllocator<U>&) {
  return true;
}
template <class T, class U>
bool operator!=(const PixelAllocator<T>&, const PixelAllocator<U>&) {
  return false;
}

using ImageBytes = std::vector<unsigned char, PixelAllocator<unsigned char>>;

}  // namespace umbrix_tool
