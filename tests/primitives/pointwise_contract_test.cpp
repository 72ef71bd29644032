// What every single-destination point-wise primitive promises: the right
// value at every pixel of the region, on any width, and nothing read or
// written past a row's end; a refused call writes nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/primitives/pointwise_calls.h"
#include "tests/primitives/test_plane.h"

namespace primitives_testing {
namespace {

// Positive and away from 0, so Ln and Div stay on their ordinary paths.
float SourceA(int x, int y) { return 0.05f + 0.37f * static_cast<float>((x * 7 + y * 3) % 11); }
// b ranges from -1.3 to 2.18 (-1.3 + 0.29 * 12). It is only ever a dividend or an ordinary
// operand; the divisor a is at least 0.05.
float SourceB(int x, int y) { return -1.3f + 0.29f * static_cast<float>((x * 5 + y * 11) % 13); }
// d starts between 0.1 and 1.14 (0.1 + 0.13 * 8), so Ln_I and Exp_I on d stay in range.
float Before(int x, int y) { return 0.1f + 0.13f * static_cast<float>((x * 3 + y * 5) % 9); }

TEST(PointwiseContract, EveryCallComputesItsRegionOnAnyWidth) {
  ippStaticInit();
  for (const PointwiseCall& c : PointwiseCalls()) {
    // Widths just below, at and just above 16 and 32, plus odd ones, make the row tail take
    // different lengths.
    for (int width : {1, 3, 15, 16, 17, 33, 67}) {
      for (int height : {1, 3}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width) + "x" + std::to_string(height));
        TestPlane a(width, height), b(width, height), d(width, height);
        a.Fill(SourceA);
        b.Fill(SourceB);
        d.Fill(Before);
        // Snapshots of the sources, so any write into a or b shows up afterwards.
        const auto aBefore = a.Bits(), bBefore = b.Bits();

        EXPECT_EQ(c.call(a.data(), a.step(), b.data(), b.step(), d.data(), d.step(), d.size()), ippStsNoErr);

        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            // Expected values come from the fill formulas, not from plane contents, so a source
            // corrupted by the call cannot hide a wrong result.
            const float want = c.reference(SourceA(x, y), SourceB(x, y), Before(x, y));
            EXPECT_LE(UlpDistance(d.at(x, y), want), c.ulps) << "at " << x << "," << y << ": " << d.at(x, y)
                                                             << " want " << want;
          }
        }
        // A write outside the region, in any of the three planes, breaks a guard.
        EXPECT_TRUE(d.GuardsIntact());
        EXPECT_TRUE(a.GuardsIntact());
        EXPECT_TRUE(b.GuardsIntact());
        EXPECT_EQ(a.Bits(), aBefore);
        EXPECT_EQ(b.Bits(), bBefore);
      }
    }
  }
}

TEST(PointwiseContract, ADestinationSharingItsSourceIsComputedInPlace) {
  // The image's in-place division runs the two-source divide with the
  // destination as its dividend; the other not-in-place calls get the same
  // treatment here.
  for (const PointwiseCall& c : PointwiseCalls()) {
    // Calls that do not read a already work on d alone and have nothing to alias.
    if (!c.readsA) continue;
    SCOPED_TRACE(c.name);
    TestPlane a(19, 2), d(19, 2);
    a.Fill(SourceA);
    d.Fill(SourceA);
    // The same plane is passed as a, b and d. ASSERT_GE admits a warning status (positive) but
    // fails on any error (negative).
    ASSERT_GE(c.call(d.data(), d.step(), d.data(), d.step(), d.data(), d.step(), d.size()), ippStsNoErr);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 19; ++x) {
        const float s = SourceA(x, y);
        // With every operand equal to s, for example, Sub must give 0 and Div must give 1.
        EXPECT_LE(UlpDistance(d.at(x, y), c.reference(s, s, s)), c.ulps) << x << "," << y;
      }
    EXPECT_TRUE(d.GuardsIntact());
  }
}

// One bad argument per row, with the status the call must return for it.
struct BadArguments {
  const char* what;
  bool nullA, nullB, nullD;
  IppiSize roi;
  // A dStep of -1 stands for a zero step, because 0 already means "keep".
  int aStep, bStep, dStep;  // 0 keeps the plane's own step
  IppStatus expected;
};

TEST(PointwiseContract, RefusedCallsWriteNothing) {
  constexpr int kWidth = 5;
  constexpr int kRowBytes = 4 * kWidth;
  const BadArguments cases[] = {
      {"null a", true, false, false, {kWidth, 2}, 0, 0, 0, ippStsNullPtrErr},
      {"null b", false, true, false, {kWidth, 2}, 0, 0, 0, ippStsNullPtrErr},
      {"null d", false, false, true, {kWidth, 2}, 0, 0, 0, ippStsNullPtrErr},
      {"zero width", false, false, false, {0, 2}, 0, 0, 0, ippStsSizeErr},
      {"negative width", false, false, false, {-3, 2}, 0, 0, 0, ippStsSizeErr},
      {"zero height", false, false, false, {kWidth, 0}, 0, 0, 0, ippStsSizeErr},
      {"huge negative height", false, false, false, {kWidth, INT_MIN}, 0, 0, 0, ippStsSizeErr},
      {"zero step of d", false, false, false, {kWidth, 2}, 0, 0, -1, ippStsStepErr},
      {"negative step of d", false, false, false, {kWidth, 2}, 0, 0, -64, ippStsStepErr},
      {"d step below a row", false, false, false, {kWidth, 2}, 0, 0, kRowBytes - 4, ippStsStepErr},
      {"d step off float alignment", false, false, false, {kWidth, 2}, 0, 0, kRowBytes + 2, ippStsStepErr},
      {"a step below a row", false, false, false, {kWidth, 2}, kRowBytes - 4, 0, 0, ippStsStepErr},
      {"negative step of a", false, false, false, {kWidth, 2}, INT_MIN, 0, 0, ippStsStepErr},
      {"b step below a row", false, false, false, {kWidth, 2}, 0, kRowBytes - 4, 0, ippStsStepErr},
  };
  for (const PointwiseCall& c : PointwiseCalls()) {
    for (const BadArguments& bad : cases) {
      // A call that never reads a or b cannot refuse a bad pointer or step for it, so those rows
      // are skipped for it.
      if ((bad.nullA || bad.aStep != 0) && !c.readsA) continue;
      if ((bad.nullB || bad.bStep != 0) && !c.readsB) continue;
      SCOPED_TRACE(std::string(c.name) + ": " + bad.what);
      TestPlane a(kWidth, 2), b(kWidth, 2), d(kWidth, 2);
      a.Fill(SourceA);
      b.Fill(SourceB);
      d.Fill(Before);
      const auto dBefore = d.Bits();
      // -1 maps to a step of 0, a nonzero value is used as given, and 0 keeps d's own step.
      const int dStep = bad.dStep == -1 ? 0 : bad.dStep != 0 ? bad.dStep : d.step();
      const IppStatus status =
          c.call(bad.nullA ? nullptr : a.data(), bad.aStep != 0 ? bad.aStep : a.step(),
                 bad.nullB ? nullptr : b.data(), bad.bStep != 0 ? bad.bStep : b.step(),
                 bad.nullD ? nullptr : d.data(), dStep, bad.roi);
      EXPECT_EQ(status, bad.expected);
      // d identical bit for bit shows that the refusal happened before any pixel was written.
      EXPECT_EQ(d.Bits(), dBefore);
      EXPECT_TRUE(d.GuardsIntact());
    }
  }
}

}  // namespace
}  // namespace primitives_testing
