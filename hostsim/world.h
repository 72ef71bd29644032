// A host-owned pixel world: the PF_EffectWorld record handed to the effect
// plus the memory behind it, in any pixel format and with any rowbytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/host_interface.h"

namespace hostsim {

// 4, 8 or 16 for the three known formats; 4 for any other code.
A_long BytesPerPixel(PF_PixelFormat format);

class World {
 public:
  // rowbytes 0 means tight rows (width * bytes per pixel). Any other value is
  // taken as given: padded, not a whole number of pixels, smaller than a row
  // or negative (row 0 at the top, each following row at a lower address).
  // The memory covers both the byte layout (row y at y * rowbytes) and the
  // whole-pixel layout the effect uses (rowbytes rounded down to whole
  // pixels), and is filled with `fill` bytes. Width or height 0 is allowed.
  World(A_long width, A_long height, PF_PixelFormat format, A_long rowbytes = 0, std::uint8_t fill = 0);
  ~World();
  World(World const&) = delete;
  World& operator=(World const&) = delete;

  // The record handed to the effect; `data` holds the first pixel's address.
  PF_EffectWorld* Get() { return &world_; }
  const PF_EffectWorld* Get() const { return &world_; }
  PF_PixelFormat Format() const { return format_; }
  A_long Width() const { return world_.width; }
  A_long Height() const { return world_.height; }
  A_long RowBytes() const { return world_.rowbytes; }
  void* FirstPixel() const { return world_.data; }

  // Pixel (x, y) in whole pixels: x + y * (rowbytes / bytes per pixel,
  // rounded toward minus infinity) pixels after the first. The helpers
  // throw std::logic_error outside width x height or for the wrong format.
  void* PixelAddress(A_long x, A_long y) const;
  PF_Pixel8 Get8(A_long x, A_long y) const;
  void Set8(A_long x, A_long y, PF_Pixel8 p);
  PF_Pixel16 Get16(A_long x, A_long y) const;
  void Set16(A_long x, A_long y, PF_Pixel16 p);
  PF_PixelFloat GetFloat(A_long x, A_long y) const;
  void SetFloat(A_long x, A_long y, PF_PixelFloat p);

  // Every byte of the backing memory, padding and slack included: compare
  // two snapshots to prove nothing outside a written area changed.
  std::vector<std::uint8_t> Snapshot() const;
  // The same into a vector kept from frame to frame, so that a large world
  // costs no fresh pages on every frame.
  void SnapshotInto(std::vector<std::uint8_t>& snapshot) const;
  bool Matches(const std::vector<std::uint8_t>& snapshot) const;
  void Restore(const std::vector<std::uint8_t>& snapshot);
  void FillBytes(std::uint8_t value);

  // The world this record belongs to, or null when the host does not own it.
  static World* Find(const PF_EffectWorld* world);

 private:
  PF_EffectWorld world_{};
  PF_PixelFormat format_;
  std::vector<std::uint8_t> memory_;
};

}  // namespace hostsim
