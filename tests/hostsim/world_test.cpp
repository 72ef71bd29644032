/*
 * Checks hostsim::World, the pixel buffer the simulated host lends to effects. Rows may be tight,
 * padded, not a whole number of pixels, or negative. The tests require that an effect's
 * whole-pixel address arithmetic from the first pixel matches PixelAddress, and that the typed
 * accessors refuse wrong formats and outside coordinates. They also check that a world can be
 * found from its PF_EffectWorld only while it exists, and that Snapshot and Restore cover padding
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "hostsim/world.h"

namespace {

using hostsim::World;

struct Layout {
  const char* name;
  PF_PixelFormat format;
  A_long rowbytes;     // as given to the world (0: tight)
  // The whole-pixel step rounds rowbytes over bytes per pixel toward minus infinity: 22 bytes of
  // 4-byte pixels gives 5, -22 gives -6, and -84 bytes of 16-byte pixels gives -6.
  A_long pixel_step;   // whole pixels between rows, as the effect counts them
};

// Every pixel gets a distinct value, read back through both the helper and
// the raw whole-pixel arithmetic from the first pixel.
TEST(World, RowLayouts) {
  constexpr A_long w = 5, h = 4;
  const Layout layouts[] = {
      {"8-bit tight", PF_PixelFormat_ARGB32, 0, 5},
      {"8-bit padded", PF_PixelFormat_ARGB32, 4 * 8, 8},
      {"8-bit not whole pixels", PF_PixelFormat_ARGB32, 4 * 5 + 2, 5},
      {"8-bit negative", PF_PixelFormat_ARGB32, -4 * 5, -5},
      {"8-bit negative, not whole pixels", PF_PixelFormat_ARGB32, -(4 * 5 + 2), -6},
      {"16-bit padded", PF_PixelFormat_ARGB64, 8 * 6 + 3, 6},
      {"16-bit negative", PF_PixelFormat_ARGB64, -8 * 7, -7},
      {"float tight", PF_PixelFormat_ARGB128, 0, 5},
      {"float negative, not whole pixels", PF_PixelFormat_ARGB128, -(16 * 5 + 4), -6},
      {"unknown format counts 4 bytes", PF_PixelFormat_INVALID, 0, 5},
  };
  for (const auto& l : layouts) {
    World world(w, h, l.format, l.rowbytes);
    const A_long bpp = hostsim::BytesPerPixel(l.format);
    // RowBytes reports the given value, or width times bytes per pixel when 0 asks for tight rows,
    // for example 5*4=20 for 8-bit.
    EXPECT_EQ(world.RowBytes(), l.rowbytes ? l.rowbytes : w * bpp) << l.name;
    EXPECT_EQ(world.Get()->data, world.FirstPixel()) << l.name;
    // The first pixel is 16-byte aligned whatever the row layout, negative rows included.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(world.FirstPixel()) % 16, 0u) << l.name;
    auto* first = static_cast<std::uint8_t*>(world.FirstPixel());
    for (A_long y = 0; y < h; ++y) {
      for (A_long x = 0; x < w; ++x) {
        // For example, the 16-bit padded world has 51-byte rows and step 6, so (2,1) lies
        // (2+6)*8=64 bytes after the first pixel and the 3 spare bytes are skipped.
        ASSERT_EQ(world.PixelAddress(x, y), first + (x + y * l.pixel_step) * bpp) << l.name;
        // Values run from 1 to 20, all distinct and within a byte, so a write landing on another
        // pixel's address would show.
        const auto v = static_cast<A_u_char>(1 + x + y * w);
        if (l.format == PF_PixelFormat_ARGB64) {
          // red = v + 40000 puts a value in the upper byte of the 16-bit channel.
          world.Set16(x, y, {v, static_cast<A_u_short>(v + 40000), 2, 3});
        } else if (l.format == PF_PixelFormat_ARGB128) {
          world.SetFloat(x, y, {float(v), -0.5f, 2, 3});
        } else if (l.format == PF_PixelFormat_ARGB32) {
          world.Set8(x, y, {v, 255, 0, 1});
        } else {
          *static_cast<A_u_char*>(world.PixelAddress(x, y)) = v;
        }
      }
    }
    for (A_long y = 0; y < h; ++y) {
      for (A_long x = 0; x < w; ++x) {
        const auto v = static_cast<A_u_char>(1 + x + y * w);
        if (l.format == PF_PixelFormat_ARGB64) {
          EXPECT_EQ(world.Get16(x, y).alpha, v) << l.name;
          EXPECT_EQ(world.Get16(x, y).red, v + 40000) << l.name;
        } else if (l.format == PF_PixelFormat_ARGB128) {
          EXPECT_EQ(world.GetFloat(x, y).alpha, float(v)) << l.name;
        } else if (l.format == PF_PixelFormat_ARGB32) {
          EXPECT_EQ(world.Get8(x, y).alpha, v) << l.name;
        } else {
          EXPECT_EQ(*static_cast<A_u_char*>(world.PixelAddress(x, y)), v) << l.name;
        }
      }
    }
  }
}

TEST(World, NegativeRowbytesPutsLaterRowsAtLowerAddresses) {
  World world(3, 3, PF_PixelFormat_ARGB32, -16);
  EXPECT_LT(world.PixelAddress(0, 1), world.PixelAddress(0, 0));
  // Each row is 16 bytes, so row 2 starts 2*16=32 bytes below the first pixel.
  EXPECT_EQ(static_cast<std::uint8_t*>(world.PixelAddress(0, 2)), static_cast<std::uint8_t*>(world.FirstPixel()) - 32);
}

TEST(World, HelpersRefuseWrongFormatAndOutsidePixels) {
  World world(2, 2, PF_PixelFormat_ARGB64);
  EXPECT_THROW(world.Get8(0, 0), std::logic_error);
  EXPECT_THROW(world.SetFloat(0, 0, {}), std::logic_error);
  // x = 2 is one past a width of 2; both the upper and the lower bound are checked.
  EXPECT_THROW(world.Get16(2, 0), std::logic_error);
  EXPECT_THROW(world.Get16(0, -1), std::logic_error);
  // A negative width is rejected at construction with std::invalid_argument, not the
  // std::logic_error used for accessor misuse.
  EXPECT_THROW(World(-1, 2, PF_PixelFormat_ARGB32), std::invalid_argument);
}

TEST(World, EmptyWorldsExistAndAreKnown) {
  World empty(0, 0, PF_PixelFormat_ARGB128);
  // Even a 0x0 world has a first-pixel address and is registered for Find.
  EXPECT_NE(empty.FirstPixel(), nullptr);
  EXPECT_EQ(World::Find(empty.Get()), &empty);
  PF_EffectWorld stranger{};
  EXPECT_EQ(World::Find(&stranger), nullptr);
  const PF_EffectWorld* gone;
  {
    World temporary(1, 1, PF_PixelFormat_ARGB32);
    gone = temporary.Get();
  }
  // Destroying the world removes it, so Find no longer returns anything for its old
  // PF_EffectWorld.
  EXPECT_EQ(World::Find(gone), nullptr);
}

TEST(World, SnapshotCoversPaddingToo) {
  // 12-byte rows hold two 4-byte pixels and then 4 padding bytes, so byte 9 below falls in row 0's
  // padding.
  World world(2, 2, PF_PixelFormat_ARGB32, 12, 0x11);
  const auto before = world.Snapshot();
  // The padding after row 0 is not a pixel; a stray write there must show.
  static_cast<std::uint8_t*>(world.FirstPixel())[9] = 0x22;
  EXPECT_NE(world.Snapshot(), before);
  // Restore writes back every byte, padding included, so the world matches the snapshot again.
  world.Restore(before);
  EXPECT_EQ(world.Snapshot(), before);
}

}  // namespace
