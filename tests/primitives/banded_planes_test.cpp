// Plane primitives spread over the worker pool in bands of rows: at every
// thread count, with bands cut as small as one row or at the shipped limit,
// a whole-plane call must give the bits, the status and the untouched row
// guards that calling it on one row at a time gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/primitives/imaging_primitives.h"
#include "platform/primitives/parallel.h"
#include "platform/primitives/plane_bands.h"
#include "platform/primitives/pointwise_kernels.h"
#include "tests/primitives/filter_test_planes.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

using filter_testing::FramedPlane;
using umbrix_primitives::SetMinFloatsPerBand;
using umbrix_primitives::SetThreadCount;

// Thread count and band limit for a scope; both back to their defaults after.
class Banding {
 public:
  Banding(int threads, std::int64_t minFloats) {
    SetThreadCount(threads);
    SetMinFloatsPerBand(minFloats);
  }
  ~Banding() {
    SetThreadCount(0);
    SetMinFloatsPerBand(0);
  }
  Banding(const Banding&) = delete;
  Banding& operator=(const Banding&) = delete;
};

constexpr int kThreadCounts[] = {1, 2, 3, 8};
constexpr std::int64_t kOneRowBands = 1;  // every row may be a band of its own
constexpr std::int64_t kShippedLimit = 0;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Mostly moderate values of both signs, with zeros, infinities, NaN and
// subnormals among them; seed tells planes apart.
float Pixel(int x, int y, int seed) {
  static const float kSpecial[] = {0.0f, -0.0f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 1e-40f,
                                   -3e-39f, 88.8f, -120.0f, 1.0f, -1.0f, 0.5f};
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                    static_cast<std::uint32_t>(seed) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  if (h % 11 == 0) return kSpecial[(h / 11) % std::size(kSpecial)];
  return static_cast<float>(h >> 8) / 16777216.0f * 8.0f - 4.0f;
}

// Sources framed by a margin of valid pixels (the filters read into it),
// destinations followed by guard floats; both with padded row steps.
constexpr int kMargin = 8;

struct Io {
  explicit Io(IppiSize s)
      : in{std::make_unique<FramedPlane>(s.width, s.height, kMargin, 0.0f),
           std::make_unique<FramedPlane>(s.width, s.height, kMargin, 0.0f),
           std::make_unique<FramedPlane>(s.width, s.height, kMargin, 0.0f)},
        out{std::make_unique<TestPlane>(s.width, s.height), std::make_unique<TestPlane>(s.width, s.height),
            std::make_unique<TestPlane>(s.width, s.height)},
        size(s) {
    for (int i = 0; i < 3; ++i) in[i]->Fill([i](int x, int y) { return Pixel(x, y, i); }, kMargin);
  }
  // Destinations start as copies of the sources, for the in-place calls.
  void Prime(int planes) {
    for (int i = 0; i < planes; ++i)
      for (int y = 0; y < size.height; ++y)
        std::memcpy(Out(i, y), In(i, y), static_cast<std::size_t>(size.width) * sizeof(float));
  }
  const float* In(int i, int y) const { return &in[i]->at(0, y); }
  float* Out(int i, int y) { return &out[i]->at(0, y); }
  int InStep() const { return in[0]->step(); }
  int OutStep() const { return out[0]->step(); }
  IppiSize Rows(int rows) const { return {size.width, rows}; }

  std::unique_ptr<FramedPlane> in[3];
  std::unique_ptr<TestPlane> out[3];
  IppiSize size;
};

constexpr float kC = -1.75f;
constexpr float kTwist[3][4] = {{0.299f, 0.587f, 0.114f, 0.0f},
                                {-0.14713f, -0.28886f, 0.436f, 0.5f},
                                {0.615f, -0.51499f, -0.10001f, -0.25f}};
constexpr float kRowKernel[5] = {0.1f, -0.25f, 0.5f, 0.3f, 0.35f};
constexpr float kColumnKernel[4] = {0.4f, 0.2f, -0.3f, 0.7f};

// Rows [y0, y0 + rows) of the call. Border copy: the whole plane, or one
// destination row from the source row it repeats.
using Run = IppStatus (*)(Io& io, int y0, int rows);

struct Case {
  const char* name;
  Run run;
  int destinations;
};

// The source region of the border copy and where it sits in the destination.
struct Border {
  explicit Border(IppiSize d)
      : src{std::max(1, d.width - 3), std::max(1, d.height - 2)},
        left(std::min(2, d.width - src.width)),
        top(std::min(1, d.height - src.height)) {}
  IppiSize src;
  int left, top;
};

const std::vector<Case>& Cases() {
#define UMBRIX_CASE(name, destinations, ...) {name, [](Io & io, int y0, int rows) -> IppStatus __VA_ARGS__, destinations}
  static const std::vector<Case> cases = {
      UMBRIX_CASE("Copy", 1, { return ippiCopy_32f_C1R(io.In(0, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("AddC_I", 1, { return ippiAddC_32f_C1IR(kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("SubC_I", 1, { return ippiSubC_32f_C1IR(kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("MulC_I", 1, { return ippiMulC_32f_C1IR(kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("DivC_I", 1, { return ippiDivC_32f_C1IR(kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("AddC", 1, { return ippiAddC_32f_C1R(io.In(0, y0), io.InStep(), kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("SubC", 1, { return ippiSubC_32f_C1R(io.In(0, y0), io.InStep(), kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("MulC", 1, { return ippiMulC_32f_C1R(io.In(0, y0), io.InStep(), kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("DivC", 1, { return ippiDivC_32f_C1R(io.In(0, y0), io.InStep(), kC, io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Add_I", 1, { return ippiAdd_32f_C1IR(io.In(1, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Sub_I", 1, { return ippiSub_32f_C1IR(io.In(1, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Mul_I", 1, { return ippiMul_32f_C1IR(io.In(1, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Add", 1, { return ippiAdd_32f_C1R(io.In(0, y0), io.InStep(), io.In(1, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Sub", 1, { return ippiSub_32f_C1R(io.In(0, y0), io.InStep(), io.In(1, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Mul", 1, { return ippiMul_32f_C1R(io.In(0, y0), io.InStep(), io.In(1, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Div", 1, { return ippiDiv_32f_C1R(io.In(0, y0), io.InStep(), io.In(1, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Exp_I", 1, { return ippiExp_32f_C1IR(io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Ln_I", 1, { return ippiLn_32f_C1IR(io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Ln", 1, { return ippiLn_32f_C1R(io.In(0, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows)); }),
      UMBRIX_CASE("Threshold", 1, {
        return ippiThreshold_LTValGTVal_32f_C1R(io.In(0, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows),
                                                -0.5f, -7.0f, 1.25f, 9.0f);
      }),
      UMBRIX_CASE("Threshold_I", 1, {
        return ippiThreshold_LTValGTVal_32f_C1IR(io.Out(0, y0), io.OutStep(), io.Rows(rows), -0.5f, -7.0f, 1.25f, 9.0f);
      }),
      UMBRIX_CASE("ColorTwist", 3, {
        const Ipp32f* src[3] = {io.In(0, y0), io.In(1, y0), io.In(2, y0)};
        Ipp32f* dst[3] = {io.Out(0, y0), io.Out(1, y0), io.Out(2, y0)};
        return ippiColorTwist_32f_P3R(src, io.InStep(), dst, io.OutStep(), io.Rows(rows), kTwist);
      }),
      UMBRIX_CASE("ColorTwist_I", 3, {
        const Ipp32f* src[3] = {io.Out(0, y0), io.Out(1, y0), io.Out(2, y0)};
        Ipp32f* dst[3] = {io.Out(0, y0), io.Out(1, y0), io.Out(2, y0)};
        return ippiColorTwist_32f_P3R(src, io.OutStep(), dst, io.OutStep(), io.Rows(rows), kTwist);
      }),
      UMBRIX_CASE("CopyReplicateBorder", 1, {
        const Border b(io.size);
        if (rows == io.size.height) {
          return ippiCopyReplicateBorder_32f_C1R(io.In(0, 0), io.InStep(), b.src, io.Out(0, 0), io.OutStep(), io.size,
                                                 b.top, b.left);
        }
        const int from = std::clamp(y0 - b.top, 0, b.src.height - 1);
        return ippiCopyReplicateBorder_32f_C1R(io.In(0, from), io.InStep(), {b.src.width, 1}, io.Out(0, y0),
                                               io.OutStep(), io.Rows(1), 0, b.left);
      }),
      UMBRIX_CASE("FilterRow", 1, {
        return ippiFilterRow_32f_C1R(io.In(0, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows), kRowKernel,
                                     5, 2);
      }),
      UMBRIX_CASE("FilterColumn", 1, {
        return ippiFilterColumn_32f_C1R(io.In(0, y0), io.InStep(), io.Out(0, y0), io.OutStep(), io.Rows(rows),
                                        kColumnKernel, 4, 3);
      }),
  };
#undef UMBRIX_CASE
  return cases;
}

// Whether a destination's rows hold exactly the expected bits.
bool SameBits(const TestPlane& plane, const std::vector<std::uint32_t>& expected, std::string* where) {
  const std::size_t width = static_cast<std::size_t>(plane.width());
  for (int y = 0; y < plane.height(); ++y) {
    const std::uint32_t* want = expected.data() + static_cast<std::size_t>(y) * width;
    const float* row = plane.data() + static_cast<std::size_t>(plane.step() / 4) * static_cast<std::size_t>(y);
    if (std::memcmp(row, want, width * sizeof(float)) != 0) {
      for (std::size_t x = 0; x < width; ++x) {
        if (BitsOf(plane.at(static_cast<int>(x), y)) != want[x]) {
          *where = "x " + std::to_string(x) + " y " + std::to_string(y);
          break;
        }
      }
      return false;
    }
  }
  return true;
}

// Runs the cases on one shape: row-by-row calls give the expected planes,
// then whole-plane calls at each thread count and band limit must match
// them bit for bit, status and guards included. An empty `only` runs all.
void CheckShape(IppiSize size, std::initializer_list<std::int64_t> limits,
                const std::vector<std::string>& only = {}) {
  Io io(size);
  for (const Case& c : Cases()) {
    if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
    SCOPED_TRACE(c.name);
    io.Prime(c.destinations);
    IppStatus rowStatus = ippStsNoErr;
    for (int y = 0; y < size.height; ++y) {
      const IppStatus s = c.run(io, y, 1);
      ASSERT_GE(s, 0);
      rowStatus = std::max(rowStatus, s);
    }
    std::vector<std::uint32_t> expected[3];
    for (int i = 0; i < c.destinations; ++i) expected[i] = io.out[i]->Bits();

    for (std::int64_t limit : limits) {
      for (int threads : kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads) + " limit " + std::to_string(limit));
        const Banding banding(threads, limit);
        io.Prime(c.destinations);
        EXPECT_EQ(c.run(io, 0, size.height), rowStatus);
        for (int i = 0; i < c.destinations; ++i) {
          std::string where;
          ASSERT_TRUE(SameBits(*io.out[i], expected[i], &where)) << "plane " << i << " first differs at " << where;
          ASSERT_TRUE(io.out[i]->GuardsIntact()) << "plane " << i;
        }
      }
    }
  }
}

TEST(BandedPlanes, AwkwardShapesMatchRowByRowCallsAtEveryThreadCount) {
  const IppiSize shapes[] = {{1, 1}, {3, 1}, {1, 1000}, {7, 3}, {257, 263}, {4097, 9}};
  for (IppiSize s : shapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    CheckShape(s, {kOneRowBands, kShippedLimit});
  }
}

// Out of place, the destination is big enough to be written around the
// cache, and bands are cut at the shipped limit: streamed bands must come
// out as streamed rows do. Odd width, so
// rows start at every offset from a vector boundary.
TEST(BandedPlanes, StreamedPlaneMatchesRowByRowCallsAtEveryThreadCount) {
  constexpr int kWidth = 1001;
  const int height = static_cast<int>(umbrix_primitives::kStreamingBytes / (4 * (kWidth + 3))) + 2;
  TestPlane probe(kWidth, height);
  ASSERT_TRUE(umbrix_primitives::StreamsPay({probe.data(), probe.step()}, {}, probe.size()));
  // The calls whose kernels stream, each with its own loop.
  CheckShape({kWidth, height}, {kShippedLimit},
             {"AddC", "SubC", "MulC", "DivC", "Add", "Sub", "Mul", "Div", "Threshold", "ColorTwist"});
}

TEST(BandedPlanes, ZeroDivisorInAnyOneRowIsReported) {
  constexpr int kWidth = 5, kHeight = 301;
  TestPlane a(kWidth, kHeight), b(kWidth, kHeight), d(kWidth, kHeight);
  a.Fill([](int x, int y) { return Pixel(x, y, 1); });
  for (int threads : kThreadCounts) {
    const Banding banding(threads, kOneRowBands);
    for (int zeroRow : {-1, 0, 1, 37, 150, 299, 300}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " zero in row " + std::to_string(zeroRow));
      b.Fill([zeroRow](int x, int y) { return y == zeroRow && x == kWidth - 1 ? 0.0f : 1.5f + x; });
      EXPECT_EQ(ippiDiv_32f_C1R(b.data(), b.step(), a.data(), a.step(), d.data(), d.step(), d.size()),
                zeroRow < 0 ? ippStsNoErr : ippStsDivByZero);
    }
  }
}

// value / x over a flat run, against the quotient computed here; ranges
// that start at a vector boundary of the run and ones that do not.
TEST(BandedPlanes, DivCRevMatchesQuotientsAtEveryThreadCount) {
  constexpr float kValue = -3.5f;
  const int lengths[] = {1, 3, 1000, 21, 1023, 1025, 257 * 263, 4097 * 9, 1 << 20};
  for (int len : lengths) {
    for (int offset : {0, 1}) {
      std::vector<float> input(static_cast<std::size_t>(len) + 1);
      for (int i = 0; i < len; ++i) input[static_cast<std::size_t>(i + offset)] = Pixel(i, len, offset);
      std::vector<float> expected(input);
      bool zero = false;
      for (int i = 0; i < len; ++i) {
        float& x = expected[static_cast<std::size_t>(i + offset)];
        zero = zero || x == 0.0f;
        x = kValue / x;
      }
      for (std::int64_t limit : {kOneRowBands, kShippedLimit}) {
        for (int threads : kThreadCounts) {
          SCOPED_TRACE("len " + std::to_string(len) + " offset " + std::to_string(offset) + " threads " +
                       std::to_string(threads) + " limit " + std::to_string(limit));
          const Banding banding(threads, limit);
          std::vector<float> got(input);
          ASSERT_EQ(ippsDivCRev_32f_I(kValue, got.data() + offset, len), zero ? ippStsDivByZero : ippStsNoErr);
          for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(BitsOf(got[i]), BitsOf(expected[i])) << "at " << i;
          }
        }
      }
    }
  }
  // A single zero divisor, anywhere in a run cut into many ranges.
  for (int threads : kThreadCounts) {
    const Banding banding(threads, kOneRowBands);
    for (int at : {-1, 0, 1023, 1024, 40000, 65535}) {
      std::vector<float> run(65536, 2.0f);
      if (at >= 0) run[static_cast<std::size_t>(at)] = -0.0f;
      EXPECT_EQ(ippsDivCRev_32f_I(1.0f, run.data(), static_cast<int>(run.size())),
                at < 0 ? ippStsNoErr : ippStsDivByZero)
          << "threads " << threads << " zero at " << at;
    }
  }
}

// Two threads calling at once: one holds the pool, the other runs alone,
// and each gets what it gets by itself.
TEST(BandedPlanes, ConcurrentCallersGetTheirOwnResults) {
  const Banding banding(8, kShippedLimit);
  // Big enough for every call to split at the shipped limit.
  const IppiSize size{2000, 1100};
  Io first(size), second(size);
  const auto mulC = [&first] {
    return ippiMulC_32f_C1R(first.In(0, 0), first.InStep(), kC, first.Out(0, 0), first.OutStep(), first.size);
  };
  const auto exp = [&second] {
    ippiCopy_32f_C1R(second.In(0, 0), second.InStep(), second.Out(0, 0), second.OutStep(), second.size);
    return ippiExp_32f_C1IR(second.Out(0, 0), second.OutStep(), second.size);
  };
  const auto filterRow = [&first] {
    return ippiFilterRow_32f_C1R(first.In(1, 0), first.InStep(), first.Out(1, 0), first.OutStep(), first.size,
                                 kRowKernel, 5, 2);
  };
  const auto filterColumn = [&second] {
    return ippiFilterColumn_32f_C1R(second.In(1, 0), second.InStep(), second.Out(1, 0), second.OutStep(),
                                    second.size, kColumnKernel, 4, 3);
  };
  ASSERT_EQ(mulC(), ippStsNoErr);
  ASSERT_EQ(exp(), ippStsNoErr);
  ASSERT_EQ(filterRow(), ippStsNoErr);
  ASSERT_EQ(filterColumn(), ippStsNoErr);
  const std::vector<std::uint32_t> alone[4] = {first.out[0]->Bits(), second.out[0]->Bits(), first.out[1]->Bits(),
                                               second.out[1]->Bits()};
  for (auto* plane : {first.out[0].get(), second.out[0].get(), first.out[1].get(), second.out[1].get()}) {
    plane->Fill([](int, int) { return 0.0f; });
  }

  constexpr int kRounds = 8;
  bool same[4] = {true, true, true, true};
  std::thread other([&] {
    for (int r = 0; r < kRounds; ++r) {
      mulC();
      filterRow();
      same[0] = same[0] && first.out[0]->Bits() == alone[0];
      same[2] = same[2] && first.out[1]->Bits() == alone[2];
    }
  });
  for (int r = 0; r < kRounds; ++r) {
    exp();
    filterColumn();
    same[1] = same[1] && second.out[0]->Bits() == alone[1];
    same[3] = same[3] && second.out[1]->Bits() == alone[3];
  }
  other.join();
  EXPECT_TRUE(same[0]) << "MulC";
  EXPECT_TRUE(same[1]) << "Exp_I";
  EXPECT_TRUE(same[2]) << "FilterRow";
  EXPECT_TRUE(same[3]) << "FilterColumn";
}

}  // namespace
}  // namespace primitives_testing
