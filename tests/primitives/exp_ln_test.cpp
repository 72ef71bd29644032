// e^x and ln x: accuracy against double precision over the whole float
// range, and the exact results on the edges.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/primitives/imaging_primitives.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kMaxUlps = 2;

// Runs the in-place call over values laid out as one row (plus a remainder
// that the vector loop leaves to its tail).
std::vector<float> ExpOf(const std::vector<float>& xs) {
  TestPlane p(static_cast<int>(xs.size()), 1);
  p.Fill([&](int x, int) { return xs[x]; });
  EXPECT_EQ(ippiExp_32f_C1IR(p.data(), p.step(), p.size()), ippStsNoErr);
  EXPECT_TRUE(p.GuardsIntact());
  std::vector<float> out;
  for (int x = 0; x < p.width(); ++x) out.push_back(p.at(x, 0));
  return out;
}

std::vector<float> LnOf(const std::vector<float>& xs) {
  TestPlane src(static_cast<int>(xs.size()), 1), dst(static_cast<int>(xs.size()), 1);
  src.Fill([&](int x, int) { return xs[x]; });
  EXPECT_EQ(ippiLn_32f_C1R(src.data(), src.step(), dst.data(), dst.step(), dst.size()), ippStsNoErr);
  EXPECT_EQ(ippiLn_32f_C1IR(src.data(), src.step(), src.size()), ippStsNoErr);
  EXPECT_EQ(src.Bits(), dst.Bits());  // in place and not agree
  EXPECT_TRUE(dst.GuardsIntact());
  std::vector<float> out;
  for (int x = 0; x < dst.width(); ++x) out.push_back(dst.at(x, 0));
  return out;
}

// Every 2^shift-th float between two bit patterns.
std::vector<float> FloatsBetween(uint32_t fromBits, uint32_t toBits, int shift) {
  std::vector<float> xs;
  for (uint64_t b = fromBits; b <= toBits; b += uint64_t{1} << shift) xs.push_back(FloatOf(static_cast<uint32_t>(b)));
  return xs;
}

TEST(Exp, WithinTwoUlpsOfTheRoundedExactValueOverTheNormalRange) {
  // e^x is a normal float for x in about [-87.33, 88.72].
  std::vector<float> xs;
  for (float x = -87.3f; x < 88.72f; x += 0.00731f) xs.push_back(x);
  for (float x : FloatsBetween(0x00000001, 0x3F800000, 12)) {  // tiny to 1, both signs
    xs.push_back(x);
    xs.push_back(-x);
  }
  const std::vector<float> ys = ExpOf(xs);
  int64_t worst = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const float want = static_cast<float>(std::exp(static_cast<double>(xs[i])));
    const int64_t ulps = UlpDistance(ys[i], want);
    worst = std::max(worst, ulps);
    ASSERT_LE(ulps, kMaxUlps) << "exp(" << xs[i] << ") = " << ys[i] << ", want " << want;
  }
  RecordProperty("worst_ulps", static_cast<int>(worst));
}

TEST(Exp, SubnormalResultsStayWithinAFewSteps) {
  for (float x = -103.9f; x < -87.4f; x += 0.0137f) {
    const double exact = std::exp(static_cast<double>(x));
    const float got = ExpOf({x})[0];
    EXPECT_LE(std::fabs(static_cast<double>(got) - exact), 2.0 * std::ldexp(1.0, -149)) << x;
  }
}

TEST(Exp, Edges) {
  struct Case {
    float x, expected;
  };
  const float largestFinite = 88.72283172607421875f;
  const Case cases[] = {
      {0.0f, 1.0f},
      {-0.0f, 1.0f},
      {kInf, kInf},
      {-kInf, 0.0f},
      {kNaN, kNaN},
      {-kNaN, kNaN},
      {std::nextafter(largestFinite, kInf), kInf},
      {89.0f, kInf},
      {104.0f, kInf},
      {1000.0f, kInf},
      {FLT_MAX, kInf},
      {-104.0f, 0.0f},
      {-1000.0f, 0.0f},
      {-FLT_MAX, 0.0f},
  };
  std::vector<float> xs;
  for (const Case& c : cases) xs.push_back(c.x);
  const std::vector<float> ys = ExpOf(xs);
  for (size_t i = 0; i < xs.size(); ++i) {
    if (std::isnan(cases[i].expected))
      EXPECT_TRUE(std::isnan(ys[i])) << cases[i].x;
    else
      EXPECT_EQ(BitsOf(ys[i]), BitsOf(cases[i].expected)) << "exp(" << cases[i].x << ") = " << ys[i];
  }
  // The last finite argument gives a finite result close to FLT_MAX.
  const float top = ExpOf({largestFinite})[0];
  EXPECT_TRUE(std::isfinite(top));
  EXPECT_LE(UlpDistance(top, static_cast<float>(std::exp(static_cast<double>(largestFinite)))), kMaxUlps);
}

TEST(Ln, WithinTwoUlpsOfTheRoundedExactValueForEveryPositiveFloatClass) {
  // Every 2^11-th positive finite float: subnormals, every binade, FLT_MAX.
  std::vector<float> xs = FloatsBetween(0x00000001, 0x7F7FFFFF, 11);
  xs.push_back(FLT_MAX);
  xs.push_back(FLT_MIN);
  xs.push_back(std::nextafter(FLT_MIN, 0.0f));  // largest subnormal
  xs.push_back(std::nextafter(1.0f, 0.0f));
  xs.push_back(std::nextafter(1.0f, 2.0f));
  const std::vector<float> ys = LnOf(xs);
  int64_t worst = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const float want = static_cast<float>(std::log(static_cast<double>(xs[i])));
    const int64_t ulps = UlpDistance(ys[i], want);
    worst = std::max(worst, ulps);
    ASSERT_LE(ulps, kMaxUlps) << "ln(" << xs[i] << ") = " << ys[i] << ", want " << want;
  }
  RecordProperty("worst_ulps", static_cast<int>(worst));
}

TEST(Ln, Edges) {
  struct Case {
    float x, expected;
  };
  const Case cases[] = {
      {0.0f, -kInf}, {-0.0f, -kInf}, {1.0f, 0.0f},  {kInf, kInf},    {-kInf, kNaN},
      {-1.0f, kNaN}, {-1e-40f, kNaN}, {-FLT_MAX, kNaN}, {kNaN, kNaN}, {-kNaN, kNaN},
  };
  std::vector<float> xs;
  for (const Case& c : cases) xs.push_back(c.x);
  const std::vector<float> ys = LnOf(xs);
  for (size_t i = 0; i < xs.size(); ++i) {
    if (std::isnan(cases[i].expected))
      EXPECT_TRUE(std::isnan(ys[i])) << cases[i].x;
    else
      EXPECT_EQ(BitsOf(ys[i]), BitsOf(cases[i].expected)) << "ln(" << cases[i].x << ") = " << ys[i];
  }
}

TEST(ExpAndLn, AnOrdinaryValueGetsTheSameBitsWhateverItsNeighbours) {
  // Vectors holding an edge value take a slower route; the ordinary lanes
  // beside it must come out as they do in a vector of ordinary values only.
  std::vector<float> plain;
  for (int k = 0; k < 211; ++k) plain.push_back(0.37f * static_cast<float>(k) - 38.0f);
  for (float edge : {kNaN, kInf, -kInf, 0.0f, -5.0f, 1000.0f}) {
    std::vector<float> mixed = plain;
    for (size_t k = 0; k < mixed.size(); k += 7) mixed[k] = edge;
    const std::vector<float> expPlain = ExpOf(plain), expMixed = ExpOf(mixed);
    const std::vector<float> lnPlain = LnOf(plain), lnMixed = LnOf(mixed);
    for (size_t k = 0; k < plain.size(); ++k) {
      if (k % 7 == 0) continue;
      EXPECT_EQ(BitsOf(expMixed[k]), BitsOf(expPlain[k])) << edge << " " << k;
      EXPECT_TRUE(BitsOf(lnMixed[k]) == BitsOf(lnPlain[k]) || (std::isnan(lnMixed[k]) && std::isnan(lnPlain[k])))
          << edge << " " << k;
    }
  }
}

}  // namespace
}  // namespace primitives_testing
