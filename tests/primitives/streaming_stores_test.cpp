// Planes just large enough that the primitives write them around the cache:
// every row of such a plane must really be streamed, a plane a row shorter
// must not be, and every pixel, the unaligned head and the tail of each row
// included, must come out exactly as a row written through the cache does,
// with nothing past a row's end touched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/primitives/code_path_probes.h"
#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/pointwise_kernels.h"
#include "tests/primitives/pointwise_calls.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

using umbrix_primitives::kStreamingBytes;

// An odd width: rows 4016 bytes apart start at every offset a vector can
// have, and end in a part vector.
constexpr int kWidth = 1001;

// The fewest rows of kWidth floats, `step` bytes apart, that reach the
// streaming size: the last row ends at or past it, the row before short of it.
int RowsToStream(int step) {
  const size_t rowBytes = kWidth * sizeof(float);
  return static_cast<int>((kStreamingBytes - rowBytes + step - 1) / step) + 1;
}

int StreamingHeight() { return RowsToStream(TestPlane(kWidth, 1).step()); }

// Cheap deterministic pixels with the edges the kernels single out.
float Pixel(int x, int y, int seed) {
  static const float kValues[] = {0.0f,  -0.0f, 1.5f,  -2.25f, 0.3f, 7.0f, std::numeric_limits<float>::infinity(),
                                  -1e-40f, 0.6f, -0.2f, 3.0f,  std::numeric_limits<float>::quiet_NaN(), 0.45f};
  const unsigned k = static_cast<unsigned>(x * 7 + y * 13 + seed * 5) % std::size(kValues);
  return kValues[k];
}

// Bits equal, NaN payloads included, pixel by pixel, over want's region;
// got's rows from `firstRow` on.
size_t Mismatches(const TestPlane& got, int firstRow, const TestPlane& want) {
  size_t mismatches = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < kWidth; ++x) mismatches += BitsOf(got.at(x, firstRow + y)) != BitsOf(want.at(x, y));
  return mismatches;
}

TEST(StreamedPlanes, MatchRowByRowCallsBitForBit) {
  primitives_testing::WatchRows();
  const int height = StreamingHeight();
  TestPlane a(kWidth, height), b(kWidth, height), d(kWidth, height), rows(kWidth, height);
  a.Fill([](int x, int y) { return Pixel(x, y, 1); });
  b.Fill([](int x, int y) { return Pixel(x, y, 2); });
  for (const PointwiseCall& c : PointwiseCalls()) {
    // One call per kernel that streams; the rest share their loops.
    const std::string name = c.name;
    if (name != "SubC" && name != "Mul" && name != "Div" && name != "Threshold") continue;
    SCOPED_TRACE(name);
    IppStatus rowStatus = ippStsNoErr;
    for (int y = 0; y < height; ++y) {
      const IppStatus s =
          c.call(&a.at(0, y), a.step(), &b.at(0, y), b.step(), &rows.at(0, y), rows.step(), {kWidth, 1});
      if (s != ippStsNoErr) rowStatus = s;
    }
    const long long before = StreamedRows();
    c.call(a.data(), a.step(), b.data(), b.step(), d.data(), d.step(), {kWidth, height - 1});
    EXPECT_EQ(StreamedRows(), before) << "a plane a row short of the limit went around the cache";
    EXPECT_EQ(c.call(a.data(), a.step(), b.data(), b.step(), d.data(), d.step(), d.size()), rowStatus);
    EXPECT_EQ(StreamedRows() - before, height) << "rows streamed";
    EXPECT_TRUE(d.GuardsIntact());
    EXPECT_EQ(Mismatches(d, 0, rows), 0u);
  }
}

TEST(StreamedPlanes, ColorTwistMatchesRowByRowCalls) {
  primitives_testing::WatchRows();
  const float twist[3][4] = {{0.299f, 0.587f, 0.114f, 0.0f},
                             {-0.14713f, -0.28886f, 0.436f, 0.5f},
                             {0.615f, -0.51499f, -0.10001f, -0.25f}};
  const int height = StreamingHeight();
  // Two source planes, one read twice, keep the test's memory down.
  TestPlane in0(kWidth, height), in1(kWidth, height);
  in0.Fill([](int x, int y) { return Pixel(x, y, 1); });
  in1.Fill([](int x, int y) { return Pixel(x, y, 2); });
  // The three destinations streamed only when they sit alike against the
  // vector boundaries: stack them in one plane, 16 rows (a multiple of 64
  // bytes) apart and more.
  const int block = (height + 15) / 16 * 16;
  TestPlane out(kWidth, 3 * block);
  TestPlane rows0(kWidth, height), rows1(kWidth, height), rows2(kWidth, height);
  const int step = in0.step();
  ASSERT_EQ(out.step(), step);
  for (int y = 0; y < height; ++y) {
    const Ipp32f* src[3] = {&in0.at(0, y), &in1.at(0, y), &in0.at(0, y)};
    Ipp32f* dst[3] = {&rows0.at(0, y), &rows1.at(0, y), &rows2.at(0, y)};
    ASSERT_EQ(ippiColorTwist_32f_P3R(src, step, dst, step, {kWidth, 1}, twist), ippStsNoErr);
  }
  const Ipp32f* src[3] = {in0.data(), in1.data(), in0.data()};
  Ipp32f* dst[3] = {&out.at(0, 0), &out.at(0, block), &out.at(0, 2 * block)};
  const long long before = StreamedRows();
  ASSERT_EQ(ippiColorTwist_32f_P3R(src, step, dst, step, in0.size(), twist), ippStsNoErr);
  EXPECT_EQ(StreamedRows() - before, height) << "rows streamed";
  EXPECT_TRUE(out.GuardsIntact());
  EXPECT_EQ(Mismatches(out, 0, rows0), 0u);
  EXPECT_EQ(Mismatches(out, block, rows1), 0u);
  EXPECT_EQ(Mismatches(out, 2 * block, rows2), 0u);
  // The rows between the destinations were no one's to write.
  size_t written = 0;
  for (int c = 0; c < 3; ++c)
    for (int y = height; y < block; ++y)
      for (int x = 0; x < kWidth; ++x) written += BitsOf(out.at(x, c * block + y)) != TestPlane::kSentinel;
  EXPECT_EQ(written, 0u);
}

}  // namespace
}  // namespace primitives_testing
