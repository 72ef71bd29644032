// Every code path this processor offers against the portable one: identical
// bits for everything but e^x and ln x, which may differ by an ulp or two
// where a path fuses multiply-adds inside the approximation.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/primitives/code_path_probes.h"
#include "platform/primitives/imaging_primitives.h"
#include "tests/primitives/code_paths.h"
#include "tests/primitives/pointwise_calls.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

constexpr int kWidth = 37;  // two full AVX-512 vectors and a tail
constexpr int kHeight = 3;

// Ordinary values mixed with the edges every kernel must treat alike.
float Mixed(std::mt19937& rng) {
  static const float kSpecial[] = {0.0f,     -0.0f,    1.0f,     -1.0f,    FLT_MIN,  1e-40f,  -1e-40f, FLT_MAX,
                                   -FLT_MAX, 88.72f,   -87.0f,   -100.0f,  95.0f,
                                   std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN()};
  std::uniform_int_distribution<int> pick(0, 3 * static_cast<int>(std::size(kSpecial)));
  std::uniform_real_distribution<float> ordinary(-60.0f, 60.0f);
  const int k = pick(rng);
  return k < static_cast<int>(std::size(kSpecial)) ? kSpecial[k] : ordinary(rng);
}

struct Inputs {
  Inputs() : a(kWidth, kHeight), b(kWidth, kHeight), d(kWidth, kHeight) {
    std::mt19937 rng(2024);
    for (TestPlane* p : {&a, &b, &d}) p->Fill([&](int, int) { return Mixed(rng); });
  }
  TestPlane a, b, d;
};

// One run of a call on fresh copies of the inputs: the destination's bits.
std::vector<uint32_t> RunOnFreshInputs(const PointwiseCall& c) {
  Inputs in;
  c.call(in.a.data(), in.a.step(), in.b.data(), in.b.step(), in.d.data(), in.d.step(), in.d.size());
  EXPECT_TRUE(in.d.GuardsIntact());
  return in.d.Bits();
}

// Whether this processor runs vector code beyond the portable path.
bool ProcessorHasMoreThanThePortablePath() {
  return (hwy::SupportedTargets() & ~(int64_t{HWY_SCALAR} | int64_t{HWY_EMU128})) != 0;
}

int64_t PathNamed(const std::string& name) {
  for (int64_t target : hwy::SupportedAndGeneratedTargets())
    if (name == hwy::TargetName(target)) return target;
  return 0;
}

// The path the kernel of call c just ran on; a plain copy runs none.
void ExpectRanOn(const PointwiseCall& c, int64_t path) {
  const int64_t ran = TakeRowCodePath();
  if (std::string(c.name) != "Copy") {
    EXPECT_EQ(ran, path) << hwy::TargetName(ran) << " ran";
  }
}

TEST(CodePaths, EveryPathMatchesThePortableOne) {
  primitives_testing::WatchRows();
  std::vector<std::vector<uint32_t>> reference;
  {
    // A reference from any other path would turn a comparison below into
    // one of a path with itself.
    ForcedCodePath portable(PortableCodePath());
    for (const PointwiseCall& c : PointwiseCalls()) {
      SCOPED_TRACE(c.name);
      reference.push_back(RunOnFreshInputs(c));
      ExpectRanOn(c, PortableCodePath());
    }
  }
  std::set<int64_t> ran;
  ForEachCodePath([&](const char* path) {
    for (size_t i = 0; i < PointwiseCalls().size(); ++i) {
      const PointwiseCall& c = PointwiseCalls()[i];
      SCOPED_TRACE(std::string(path) + " " + c.name);
      const std::vector<uint32_t> got = RunOnFreshInputs(c);
      // Forcing a path must change what each kernel runs.
      const int64_t forced = PathNamed(path);
      ExpectRanOn(c, forced);
      ran.insert(forced);
      for (size_t k = 0; k < got.size(); ++k) {
        const float g = FloatOf(got[k]), want = FloatOf(reference[i][k]);
        if (c.ulps == 0 || std::isnan(want)) {
          // NaN results may differ only in payload or sign.
          if (std::isnan(want))
            EXPECT_TRUE(std::isnan(g)) << k;
          else
            EXPECT_EQ(got[k], reference[i][k]) << "pixel " << k << ": " << g << " vs " << want;
        } else {
          EXPECT_LE(UlpDistance(g, want), c.ulps) << "pixel " << k << ": " << g << " vs " << want;
        }
      }
    }
  });
  // Every path built and supported here, and so more than the portable one
  // wherever the processor offers more.
  EXPECT_EQ(ran.size(), hwy::SupportedAndGeneratedTargets().size());
  if (ProcessorHasMoreThanThePortablePath()) {
    EXPECT_GE(ran.size(), 2u) << "no vector path was built or run";
  }
}

TEST(CodePaths, ColorTwistIsIdenticalOnEveryPath) {
  const float twist[3][4] = {{0.299f, 0.587f, 0.114f, 0.0f},
                             {-0.14713f, -0.28886f, 0.436f, 0.5f},
                             {0.615f, -0.51499f, -0.10001f, -0.25f}};
  auto run = [&] {
    Inputs in;
    TestPlane out0(kWidth, kHeight), out1(kWidth, kHeight), out2(kWidth, kHeight);
    const Ipp32f* src[3] = {in.a.data(), in.b.data(), in.d.data()};
    Ipp32f* dst[3] = {out0.data(), out1.data(), out2.data()};
    ippiColorTwist_32f_P3R(src, in.a.step(), dst, out0.step(), out0.size(), twist);
    std::vector<uint32_t> bits = out0.Bits();
    for (TestPlane* p : {&out1, &out2}) {
      const auto more = p->Bits();
      bits.insert(bits.end(), more.begin(), more.end());
    }
    return bits;
  };
  std::vector<uint32_t> reference;
  {
    ForcedCodePath portable(PortableCodePath());
    reference = run();
  }
  ForEachCodePath([&](const char* path) {
    const std::vector<uint32_t> got = run();
    for (size_t k = 0; k < got.size(); ++k) {
      if (std::isnan(FloatOf(reference[k])))
        EXPECT_TRUE(std::isnan(FloatOf(got[k]))) << path << " " << k;
      else
        EXPECT_EQ(got[k], reference[k]) << path << " " << k;
    }
  });
}

TEST(CodePaths, ReciprocalRunIsIdenticalOnEveryPath) {
  auto run = [] {
    std::mt19937 rng(5);
    std::vector<float> data(41);
    for (float& x : data) x = Mixed(rng);
    ippsDivCRev_32f_I(1.0f, data.data(), static_cast<int>(data.size()));
    std::vector<uint32_t> bits;
    for (float x : data) bits.push_back(std::isnan(x) ? 0x7FC00000u : BitsOf(x));
    return bits;
  };
  std::vector<uint32_t> reference;
  {
    ForcedCodePath portable(PortableCodePath());
    reference = run();
  }
  ForEachCodePath([&](const char* path) { EXPECT_EQ(run(), reference) << path; });
}

}  // namespace
}  // namespace primitives_testing
