// Planes large enough that the primitives write them around the cache:
// every pixel, the unaligned head and the tail of each row included, must
// come out exactly as a row written through the cache does, and nothing past
// a row's end may be touched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/primitives/imaging_primitives.h"
#include "tests/primitives/pointwise_calls.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

// An odd width: rows 4016 bytes apart start at every offset a vector can
// have, and end in a part vector. Tall enough for a 16 MB destination.
constexpr int kWidth = 1001;
constexpr int kHeight = 4200;

// Cheap deterministic pixels with the edges the kernels single out.
float Pixel(int x, int y, int seed) {
  static const float kValues[] = {0.0f,  -0.0f, 1.5f,  -2.25f, 0.3f, 7.0f, std::numeric_limits<float>::infinity(),
                                  -1e-40f, 0.6f, -0.2f, 3.0f,  std::numeric_limits<float>::quiet_NaN(), 0.45f};
  const unsigned k = static_cast<unsigned>(x * 7 + y * 13 + seed * 5) % std::size(kValues);
  return kValues[k];
}

// Bits equal, NaN payloads included, pixel by pixel.
size_t Mismatches(const TestPlane& got, const TestPlane& want) {
  size_t mismatches = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) mismatches += BitsOf(got.at(x, y)) != BitsOf(want.at(x, y));
  return mismatches;
}

TEST(StreamedPlanes, MatchRowByRowCallsBitForBit) {
  TestPlane a(kWidth, kHeight), b(kWidth, kHeight), d(kWidth, kHeight), rows(kWidth, kHeight);
  a.Fill([](int x, int y) { return Pixel(x, y, 1); });
  b.Fill([](int x, int y) { return Pixel(x, y, 2); });
  for (const PointwiseCall& c : PointwiseCalls()) {
    // One call per kernel that streams; the rest share their loops.
    const std::string name = c.name;
    if (name != "SubC" && name != "Mul" && name != "Div" && name != "Threshold") continue;
    SCOPED_TRACE(name);
    IppStatus rowStatus = ippStsNoErr;
    for (int y = 0; y < kHeight; ++y) {
      const IppStatus s =
          c.call(&a.at(0, y), a.step(), &b.at(0, y), b.step(), &rows.at(0, y), rows.step(), {kWidth, 1});
      if (s != ippStsNoErr) rowStatus = s;
    }
    EXPECT_EQ(c.call(a.data(), a.step(), b.data(), b.step(), d.data(), d.step(), d.size()), rowStatus);
    EXPECT_TRUE(d.GuardsIntact());
    EXPECT_EQ(Mismatches(d, rows), 0u);
  }
}

TEST(StreamedPlanes, ColorTwistMatchesRowByRowCalls) {
  const float twist[3][4] = {{0.299f, 0.587f, 0.114f, 0.0f},
                             {-0.14713f, -0.28886f, 0.436f, 0.5f},
                             {0.615f, -0.51499f, -0.10001f, -0.25f}};
  // Two source planes, one read twice, keep the test's memory down.
  TestPlane in0(kWidth, kHeight), in1(kWidth, kHeight);
  in0.Fill([](int x, int y) { return Pixel(x, y, 1); });
  in1.Fill([](int x, int y) { return Pixel(x, y, 2); });
  TestPlane out0(kWidth, kHeight), out1(kWidth, kHeight), out2(kWidth, kHeight);
  TestPlane rows0(kWidth, kHeight), rows1(kWidth, kHeight), rows2(kWidth, kHeight);
  const int step = in0.step();
  for (int y = 0; y < kHeight; ++y) {
    const Ipp32f* src[3] = {&in0.at(0, y), &in1.at(0, y), &in0.at(0, y)};
    Ipp32f* dst[3] = {&rows0.at(0, y), &rows1.at(0, y), &rows2.at(0, y)};
    ASSERT_EQ(ippiColorTwist_32f_P3R(src, step, dst, step, {kWidth, 1}, twist), ippStsNoErr);
  }
  const Ipp32f* src[3] = {in0.data(), in1.data(), in0.data()};
  Ipp32f* dst[3] = {out0.data(), out1.data(), out2.data()};
  ASSERT_EQ(ippiColorTwist_32f_P3R(src, step, dst, step, in0.size(), twist), ippStsNoErr);
  EXPECT_TRUE(out0.GuardsIntact() && out1.GuardsIntact() && out2.GuardsIntact());
  EXPECT_EQ(Mismatches(out0, rows0), 0u);
  EXPECT_EQ(Mismatches(out1, rows1), 0u);
  EXPECT_EQ(Mismatches(out2, rows2), 0u);
}

}  // namespace
}  // namespace primitives_testing
