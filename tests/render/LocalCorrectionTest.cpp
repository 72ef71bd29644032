// The correction's steps on planes built in memory: constant planes, so that
// every blur equals its own input.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "RenderHarness.h"
#include "platform/primitives/allocation_faults.h"

namespace {

using render_testing::Bits;

// The size of every plane in these tests; because each plane is constant, the worked values below
// hold for any size.
constexpr IppiSize kSize{5, 4};

// Fills every plane of a new image with one value, row by row. Steps are in bytes, so dividing by
// 4 gives the row step in floats, and any padding past the width keeps whatever the allocation
// left there.
LxImage Constant(int planes, float value) {
  LxImage image(kSize, planes);
  for (int c = 0; c < planes; ++c) {
    for (int y = 0; y < kSize.height; ++y) {
      float* row = image.layers[c] + y * (image.steps[c] / 4);
      for (int x = 0; x < kSize.width; ++x) row[x] = value;
    }
  }
  return image;
}

// Every sample of the plane equals `expected` within `tolerance`.
void ExpectPlane(const LxImage& image, int plane, float expected, float tolerance) {
  for (int y = 0; y < image.roiSize.height; ++y) {
    const float* row = image.layers[plane] + y * (image.steps[plane] / 4);
    for (int x = 0; x < image.roiSize.width; ++x) {
      ASSERT_NEAR(row[x], expected, tolerance) << "plane " << plane << " at (" << x << ", " << y << ")";
    }
  }
}

// Handed to the code under test as the host's logarithm through the fixture's callbacks; it is the
// plain natural logarithm.
double HostLn(double x) { return std::log(x); }

class LocalCorrection : public ::testing::Test {
 protected:
  // in_data points at the fixture's own utils, so a test can change a callback (as the refusal
  // test does with log) before it calls the code under test.
  LocalCorrection() { in_data.utils = &utils; }
  // Only the third entry of the ANSI callbacks, the logarithm, is filled; every other callback is
  // null.
  PF_UtilCallbacks utils{{nullptr, nullptr, &HostLn}, nullptr, nullptr};
  PF_InData in_data{};
};

// One row of the curve table: with constant planes, e and c are the values expected at every
// sample of the exponent plane and of the result.
struct WorkedValue {
  float p;  // the sample
  float g;  // its neighbourhood
  float e;
  float c;
};

TEST_F(LocalCorrection, CurveFollowsTheNeighbourhood) {
  // Rows with the same G carry the same e whatever P is, so the exponent follows the neighbourhood
  // alone. A G of 0.5 gives e of 1 and leaves P unchanged, and a P of 0 or 1 stays where it is.
  const WorkedValue cases[] = {
      {0.25f, 0.25f, 1.41421f, 0.33425f},
      {0.25f, 0.5f, 1.0f, 0.25f},
      {0.25f, 0.75f, 0.70711f, 0.18407f},
      {0.0f, 0.25f, 1.41421f, 0.0f},
      {1.0f, 0.75f, 0.70711f, 1.0f},
  };
  for (const WorkedValue& v : cases) {
    SCOPED_TRACE(testing::Message() << "P " << v.p << ", G " << v.g);
    // The mask and the blur read the neighbourhood, the curve reads P.
    LxImage neighbourhood = Constant(1, v.g);
    LxImage samples = Constant(1, v.p);
    LxImage thresholdMask, localExponent, resultImage;
    // The neighbourhood and the samples are separate images, so G and P can differ. False selects
    // the non-luma path, and the call builds the mask, exponent and result images.
    ApplyLocalCorrection(&in_data, neighbourhood, samples, false, 1.0f, 0.0f, thresholdMask, localExponent,
                         resultImage);
    ExpectPlane(localExponent, 0, v.e, 1e-5f);
    ExpectPlane(resultImage, 0, v.c, 1e-5f);
  }
}

TEST_F(LocalCorrection, SampleAtTheThresholdTakesTheWeightedMix) {
  LxImage samples = Constant(1, 0.25f);
  // The neighbourhood is a copy of the samples, so G equals P at 0.25 and the curve alone would
  // give 0.33425, as in the first worked row.
  LxImage copy(samples);
  LxImage thresholdMask, localExponent, resultImage;
  ApplyLocalCorrection(&in_data, copy, samples, false, 2.0f, 0.25f, thresholdMask, localExponent, resultImage);
  // With the sample exactly at the threshold, a quarter of the curve and three quarters of the
  // sample are kept: 0.0835625 + 0.1875 = 0.2710625.
  ExpectPlane(resultImage, 0, 0.25f * 0.33425f + 0.75f * 0.25f, 1e-5f);
}

TEST_F(LocalCorrection, LumaModeWritesOnlyTheLumaPlane) {
  LxImage yuvImage = Constant(3, 0.25f);
  // The view from Layer1 is passed as the neighbourhood, while yuvImage itself is passed as the
  // samples.
  LxImage lumaView = yuvImage.Layer1();
  LxImage thresholdMask, localExponent, resultImage;
  ApplyLocalCorrection(&in_data, lumaView, yuvImage, true, 2.0f, 0.0f, thresholdMask, localExponent, resultImage);
  // In luma mode the result and the mask carry a single plane.
  EXPECT_EQ(resultImage.numLayers, 1);
  EXPECT_EQ(thresholdMask.numLayers, 1);
  // Plane 0 gets the first worked row's value, since its neighbourhood is the plane itself. Planes
  // 1 and 2 must be untouched bit for bit, hence a tolerance of 0.
  ExpectPlane(yuvImage, 0, 0.33425f, 1e-5f);
  ExpectPlane(yuvImage, 1, 0.25f, 0.0f);
  ExpectPlane(yuvImage, 2, 0.25f, 0.0f);
}

TEST_F(LocalCorrection, FrameWithoutTheHostLogarithmIsRefused) {
  // Without a logarithm callback, CorrectFrame throws the int error code instead of running;
  // reaching FAIL means nothing was thrown.
  utils.ansi.log = nullptr;
  LxImage inputImage = Constant(3, 100.0f);
  LxImage resultImage;
  try {
    CorrectFrame(&in_data, inputImage, resultImage, 255.0f, 2.0f, 0.0f, 1, 0.5f);
    FAIL() << "no error";
  } catch (int code) {
    EXPECT_EQ(code, PF_Err_BAD_CALLBACK_PARAM);
  }
}

// Every allocation of a frame's correction may fail in turn: the failure
// leaves as NO_MEMORY_ERROR and whatever was built so far is released.
TEST_F(LocalCorrection, AllocationFailureAnywhereReleasesEverything) {
  // Each mode counts its own allocations: 1 takes the luma path and 0 the per-channel path.
  for (unsigned char luminosityMode : {0, 1}) {
    int failing = 1;
    // Each pass makes one more allocation fail. The loop ends on the first pass where none failed,
    // so failing ends one past the number of allocations.
    for (;; ++failing) {
      SCOPED_TRACE(testing::Message() << "luminosity mode " << int(luminosityMode) << ", allocation " << failing);
      LxImage inputImage = Constant(3, 100.0f);
      LxImage resultImage;
      // Taken before the injection, so that only what CorrectFrame leaves behind is counted.
      const long live = primitives_testing::LiveAllocations();
      primitives_testing::FailAllocationAt(failing);
      bool failed = false;
      try {
        CorrectFrame(&in_data, inputImage, resultImage, 255.0f, 2.0f, 0.0f, luminosityMode, 0.5f);
      } catch (NO_MEMORY_ERROR) {
        failed = true;
      }
      // Injection is switched off before the checks, so the test's own allocations cannot fail.
      primitives_testing::FailAllocationAt(0);
      // What resultImage holds is the caller's; nothing else may remain.
      EXPECT_EQ(primitives_testing::LiveAllocations(), live + resultImage.numLayers);
      if (!failed) break;
    }
    // Luma: YUV 3, mask, exponent, blur buffer, result and its growth by 2.
    // Per channel: copy, mask, exponent and result 3 each, and the blur buffer.
    EXPECT_EQ(failing, luminosityMode != 0 ? 10 : 14);
  }
}

// Runs CorrectFrame inside a simulated smart render, in both modes, and counts every host call
// made meanwhile.
TEST(LocalCorrectionHost, TakesTheHostLogarithmOnceAndNothingElse) {
  for (unsigned char luminosityMode : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "luminosity mode " << int(luminosityMode));
    hostsim::Host host(&render_testing::IdleEntry);
    hostsim::World input(3, 2, PF_PixelFormat_ARGB32), output(3, 2, PF_PixelFormat_ARGB32);
    hostsim::Frame frame;
    frame.input = &input;
    frame.output = &output;
    host.ResetCounts();
    const PF_Err err = host.Run(PF_Cmd_SMART_RENDER, &frame, [&](PF_InData* in_data, PF_OutData*, void*) {
      LxImage inputImage = Constant(3, 100.0f);
      LxImage resultImage;
      CorrectFrame(in_data, inputImage, resultImage, 255.0f, 2.0f, 0.0f, luminosityMode, 0.5f);
      EXPECT_EQ(resultImage.numLayers, 3);
      return PF_Err_NONE;
    });
    EXPECT_EQ(err, PF_Err_NONE);
    EXPECT_EQ(host.Calls(hostsim::HostCall::Log), 1);
    const auto calls = host.AllCalls();
    // Summing all counters shows the logarithm is the only host service used, not merely that it
    // was used once.
    EXPECT_EQ(std::accumulate(calls.begin(), calls.end(), 0), 1);
  }
}

}  // namespace
