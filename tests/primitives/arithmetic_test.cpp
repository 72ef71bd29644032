// The arithmetic primitives on the values their callers depend on: division
// by a constant through its rounded reciprocal, the IEEE edges of plane
// division, operand order, and the reciprocal of a run of floats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/primitives/imaging_primitives.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DivideByConstant, MultipliesByTheReciprocalRoundedToFloat) {
  // 1/3 and 1/10 are inexact, so these quotients differ from x / c in the
  // last bit for some x; the plane must carry the product.
  for (float c : {3.0f, 10.0f, -7.0f, 1e-30f}) {
    // Each divisor is checked both out of place and in place. 1e-30 has a reciprocal of 1e30,
    // which still fits in a float.
    TestPlane src(21, 2), dst(21, 2), inPlace(21, 2);
    src.Fill([](int x, int y) { return 0.1f * static_cast<float>(x + 1) + static_cast<float>(y); });
    // The in-place plane starts as a copy of src, so both results can be compared with the same
    // products.
    inPlace.Fill([&](int x, int y) { return src.at(x, y); });
    ASSERT_EQ(ippiDivC_32f_C1R(src.data(), src.step(), c, dst.data(), dst.step(), dst.size()), ippStsNoErr);
    ASSERT_EQ(ippiDivC_32f_C1IR(c, inPlace.data(), inPlace.step(), inPlace.size()), ippStsNoErr);
    // The reciprocal is rounded to float first, as the primitive must do. For c = 3, x * r may
    // differ in its last bit from x / 3.
    const float r = 1.0f / c;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 21; ++x) {
        EXPECT_EQ(BitsOf(dst.at(x, y)), BitsOf(src.at(x, y) * r)) << c << " " << x;
        EXPECT_EQ(BitsOf(inPlace.at(x, y)), BitsOf(src.at(x, y) * r)) << c << " " << x;
      }
  }
}

TEST(DivideByConstant, EdgeDivisors) {
  struct Case {
    float divisor;
    float x;
    float expected;
  };
  // An infinite divisor has a reciprocal of zero carrying its sign, so 5 gives 0 and -5 gives -0,
  // while infinity times that zero gives NaN. A NaN divisor or a NaN source gives NaN.
  const Case cases[] = {
      {kInf, 5.0f, 0.0f},       {kInf, -5.0f, -0.0f},     {-kInf, 5.0f, -0.0f}, {kInf, kInf, kNaN},
      {kNaN, 5.0f, kNaN},       {1e-39f, 1.0f, kInf},     // reciprocal of a subnormal overflows
      {2.0f, kInf, kInf},       {2.0f, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    TestPlane p(3, 1);
    p.Fill([&](int, int) { return c.x; });
    ASSERT_EQ(ippiDivC_32f_C1IR(c.divisor, p.data(), p.step(), p.size()), ippStsNoErr);
    for (int x = 0; x < 3; ++x) {
      // NaN results are checked with isnan, because their payload bits are not compared.
      if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(p.at(x, 0))) << c.divisor << " " << c.x;
      else
        EXPECT_EQ(BitsOf(p.at(x, 0)), BitsOf(c.expected)) << c.divisor << " " << c.x;
    }
  }
}

TEST(DivideByConstant, ZeroOfEitherSignIsRefusedAndWritesNothing) {
  for (float zero : {0.0f, -0.0f}) {
    TestPlane src(9, 2), dst(9, 2), inPlace(9, 2);
    src.Fill([](int x, int) { return static_cast<float>(x); });
    dst.Fill([](int, int) { return 42.0f; });
    inPlace.Fill([](int x, int) { return static_cast<float>(x); });
    // Bit snapshots taken before the calls show that a refused call writes nothing at all. This
    // holds for -0.0f too, although -0.0f compares equal to 0.0f.
    const auto dstBefore = dst.Bits(), inPlaceBefore = inPlace.Bits();
    EXPECT_EQ(ippiDivC_32f_C1R(src.data(), src.step(), zero, dst.data(), dst.step(), dst.size()),
              ippStsDivByZeroErr);
    EXPECT_EQ(ippiDivC_32f_C1IR(zero, inPlace.data(), inPlace.step(), inPlace.size()), ippStsDivByZeroErr);
    EXPECT_EQ(dst.Bits(), dstBefore);
    EXPECT_EQ(inPlace.Bits(), inPlaceBefore);
  }
}

TEST(DividePlanes, ZeroDivisorsGiveSignedInfinityOrNaNAndAreReported) {
  // Div: the second source divided by the first.
  struct Case {
    float dividend, divisor, expected;
  };
  // Zero divisors give an infinity whose sign is the XOR of the operands' signs, 0/0 gives NaN, a
  // finite value over infinity gives 0, and 6/3 is an ordinary quotient.
  const Case cases[] = {
      {3.0f, 0.0f, kInf}, {-3.0f, 0.0f, -kInf}, {3.0f, -0.0f, -kInf}, {0.0f, 0.0f, kNaN},
      {kInf, 0.0f, kInf}, {kNaN, 0.0f, kNaN},   {1.0f, kInf, 0.0f},   {6.0f, 3.0f, 2.0f},
  };
  // Each case takes one column, so a single call covers all of them.
  constexpr int kCases = sizeof cases / sizeof cases[0];
  TestPlane divisors(kCases, 1), dividends(kCases, 1), quotients(kCases, 1);
  divisors.Fill([&](int x, int) { return cases[x].divisor; });
  dividends.Fill([&](int x, int) { return cases[x].dividend; });
  // The zero divisors are reported in the status, yet every quotient, including the ordinary ones,
  // is still written.
  EXPECT_EQ(ippiDiv_32f_C1R(divisors.data(), divisors.step(), dividends.data(), dividends.step(), quotients.data(),
                            quotients.step(), quotients.size()),
            ippStsDivByZero);
  for (int x = 0; x < kCases; ++x) {
    if (std::isnan(cases[x].expected))
      EXPECT_TRUE(std::isnan(quotients.at(x, 0))) << x;
    else
      EXPECT_EQ(BitsOf(quotients.at(x, 0)), BitsOf(cases[x].expected)) << x;
  }
  // Without a zero divisor the call reports plain success.
  const IppiSize lastOnly{1, 1};
  // Only the last column, 6/3, is divided, so the call sees no zero divisor.
  EXPECT_EQ(ippiDiv_32f_C1R(&divisors.at(kCases - 1, 0), divisors.step(), &dividends.at(kCases - 1, 0),
                            dividends.step(), &quotients.at(kCases - 1, 0), quotients.step(), lastOnly),
            ippStsNoErr);
}

TEST(ReciprocalRun, DividesTheValueByExactlyNFloats) {
  // Only the first six floats are processed; the two trailing 7.0s must come through unchanged.
  float data[8] = {2.0f, -4.0f, 0.0f, -0.0f, kInf, 0.5f, 7.0f, 7.0f};
  // 1/0 gives inf, 1/-0 gives -inf and 1/inf gives 0. Any zero in the run makes the status
  // DivByZero.
  EXPECT_EQ(ippsDivCRev_32f_I(1.0f, data, 6), ippStsDivByZero);
  const float expected[8] = {0.5f, -0.25f, kInf, -kInf, 0.0f, 2.0f, 7.0f, 7.0f};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(BitsOf(data[k]), BitsOf(expected[k])) << k;

  float plain[3] = {1.0f, 3.0f, 8.0f};
  // With value 2, 2/8 is exactly 0.25, and 2/3 must match float division bit for bit.
  EXPECT_EQ(ippsDivCRev_32f_I(2.0f, plain, 3), ippStsNoErr);
  EXPECT_EQ(plain[2], 0.25f);
  EXPECT_EQ(plain[1], 2.0f / 3.0f);
}

TEST(ReciprocalRun, RefusesNullAndNonPositiveCounts) {
  float data[2] = {4.0f, 8.0f};
  EXPECT_EQ(ippsDivCRev_32f_I(1.0f, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsDivCRev_32f_I(1.0f, data, 0), ippStsSizeErr);
  EXPECT_EQ(ippsDivCRev_32f_I(1.0f, data, -5), ippStsSizeErr);
  EXPECT_EQ(data[0], 4.0f);
  EXPECT_EQ(data[1], 8.0f);
}

}  // namespace
}  // namespace primitives_testing
