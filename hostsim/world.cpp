/*
 * Allocates host-owned pixel worlds and keeps a registry from each PF_EffectWorld record to its
 * World, so services can tell a host world from any other pointer. The constructor sizes one byte
 * buffer for both the byte-stride and the whole-pixel row layouts, places the first pixel at an
 * offset that is a multiple of 16, and fills in the record. The destructor removes the registry
 * entry. Pixel access uses the whole-pixel stride, and snapshots cover the entire buffer.
 */
#include "hostsim/world.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

namespace hostsim {

namespace {

std::map<const PF_EffectWorld*, World*>& Registry() {
  // A function-local static is built on first use, so it exists before any World registers,
  // whatever the static initialisation order.
  static std::map<const PF_EffectWorld*, World*> worlds;
  return worlds;
}

// Whole pixels per row, rounded toward minus infinity as the effect does.
std::int64_t PixelStep(std::int64_t rowbytes, std::int64_t bpp) {
  std::int64_t q = rowbytes / bpp;
  // Integer division truncates toward zero, so a negative remainder needs one more step down. For
  // rowbytes -10 and 4 bytes per pixel, -10 / 4 = -2 becomes -3; 10 / 4 stays 2.
  if (rowbytes % bpp != 0 && rowbytes < 0) --q;
  return q;
}

constexpr std::int64_t kAlign = 16;

}  // namespace

A_long BytesPerPixel(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB64: return 8;
    case PF_PixelFormat_ARGB128: return 16;
    default: return 4;
  }
}

World::World(A_long width, A_long height, PF_PixelFormat format, A_long rowbytes, std::uint8_t fill)
    : format_(format) {
  if (width < 0 || height < 0) throw std::invalid_argument("world size must not be negative");
  const std::int64_t bpp = BytesPerPixel(format);
  const std::int64_t rb = rowbytes != 0 ? rowbytes : width * bpp;
  const std::int64_t step = PixelStep(rb, bpp) * bpp;
  const std::int64_t last = height > 0 ? height - 1 : 0;
  // Row starts of both layouts lie between these two offsets from pixel 0.
  const std::int64_t lowest = std::min<std::int64_t>({0, last * rb, last * step});
  const std::int64_t highest = std::max<std::int64_t>({0, last * rb, last * step});
  // Example: 3x3 ARGB32 with rowbytes -10 gives rb -10 and step -12. lowest is min(0, -20, -24) =
  // -24, so first is 32, and size is 32 + 0 + 12 + 16 = 60.
  const std::int64_t first = (-lowest + kAlign - 1) / kAlign * kAlign;
  const std::int64_t size = first + highest + width * bpp + kAlign;
  // Anything above 2^32 bytes is refused before allocating.
  if (size > (std::int64_t{1} << 32)) throw std::length_error("world too large for the simulated host");
  memory_.assign(static_cast<std::size_t>(size), fill);

  // Only the constructor sizes memory_; Restore and FillBytes overwrite it in place. This pointer
  // therefore stays valid for the World's lifetime.
  world_.data = memory_.data() + first;
  // The record keeps rowbytes as given, not the whole-pixel stride, so the effect sees exactly the
  // value the test chose.
  world_.rowbytes = static_cast<A_long>(rb);
  world_.width = width;
  world_.height = height;
  world_.extent_hint = {0, 0, width, height};
  // The key is the address of the member record. World can be neither copied nor moved, so this
  // address is fixed until the destructor erases it.
  Registry()[&world_] = this;
}

World::~World() { Registry().erase(&world_); }

World* World::Find(const PF_EffectWorld* world) {
  auto it = Registry().find(world);
  return it == Registry().end() ? nullptr : it->second;
}

void* World::PixelAddress(A_long x, A_long y) const {
  if (x < 0 || y < 0 || x >= world_.width || y >= world_.height) throw std::logic_error("pixel outside the world");
  const std::int64_t bpp = BytesPerPixel(format_);
  // With ARGB32 and rowbytes -10 the stride is -3 pixels, so pixel (1, 2) lies (1 - 6) * 4 = -20
  // bytes from data; in the 60-byte example that is offset 12.
  const std::int64_t offset = (x + y * PixelStep(world_.rowbytes, bpp)) * bpp;
  return static_cast<std::uint8_t*>(world_.data) + offset;
}

namespace {

template <class Pixel>
Pixel ReadPixel(const World& w, PF_PixelFormat expected, A_long x, A_long y) {
  if (w.Format() != expected) throw std::logic_error("pixel read in the wrong format");
  Pixel p;
  // memcpy copies the bytes without requiring the address to be aligned for Pixel.
  std::memcpy(&p, w.PixelAddress(x, y), sizeof p);
  return p;
}

template <class Pixel>
void WritePixel(World& w, PF_PixelFormat expected, A_long x, A_long y, const Pixel& p) {
  if (w.Format() != expected) throw std::logic_error("pixel written in the wrong format");
  std::memcpy(w.PixelAddress(x, y), &p, sizeof p);
}

}  // namespace

PF_Pixel8 World::Get8(A_long x, A_long y) const { return ReadPixel<PF_Pixel8>(*this, PF_PixelFormat_ARGB32, x, y); }
void World::Set8(A_long x, A_long y, PF_Pixel8 p) { WritePixel(*this, PF_PixelFormat_ARGB32, x, y, p); }
PF_Pixel16 World::Get16(A_long x, A_long y) const {
  return ReadPixel<PF_Pixel16>(*this, PF_PixelFormat_ARGB64, x, y);
}
void World::Set16(A_long x, A_long y, PF_Pixel16 p) { WritePixel(*this, PF_PixelFormat_ARGB64, x, y, p); }
PF_PixelFloat World::GetFloat(A_long x, A_long y) const {
  return ReadPixel<PF_PixelFloat>(*this, PF_PixelFormat_ARGB128, x, y);
}
void World::SetFloat(A_long x, A_long y, PF_PixelFloat p) { WritePixel(*this, PF_PixelFormat_ARGB128, x, y, p); }

std::vector<std::uint8_t> World::Snapshot() const { return memory_; }

void World::SnapshotInto(std::vector<std::uint8_t>& snapshot) const {
  snapshot.assign(memory_.begin(), memory_.end());
}

bool World::Matches(const std::vector<std::uint8_t>& snapshot) const { return snapshot == memory_; }

void World::Restore(const std::vector<std::uint8_t>& snapshot) {
  // Only the size is checked, so a same-sized snapshot of another world is accepted.
  if (snapshot.size() != memory_.size()) throw std::logic_error("snapshot of another world");
  std::copy(snapshot.begin(), snapshot.end(), memory_.begin());
}

void World::FillBytes(std::uint8_t value) { std::fill(memory_.begin(), memory_.end(), value); }

}  // namespace hostsim
