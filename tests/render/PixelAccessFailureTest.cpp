// When the host cannot hand out a world's pixels, no pixel is read or written
// and the host's code comes back; format codes the conversions do not know
// reach no host service at all.
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <vector>

#include "RenderHarness.h"

namespace {

using hostsim::FaultKind;
using hostsim::HostCall;
using hostsim::World;
using render_testing::WithRenderContext;

// Where the fault is met: reading the input world into planes, or writing planes back to the host.
enum class Direction { FromHost, ToHost };

// One injected host fault and the error the conversion must end with.
struct AccessFault {
  const char* what;
  PF_PixelFormat format;
  Direction direction;
  HostCall call;
  // Which call of that kind fails, counting from 1. In the write-back the input world is asked
  // first and the output second, which is why output cases use 2.
  int nth;
  // Error cases inject a nonzero code; NullResult cases inject 0 and expect
  // PF_Err_BAD_CALLBACK_PARAM.
  FaultKind kind;
  PF_Err code;      // injected
  PF_Err expected;  // thrown by the conversion
};

// An error from a pixel-address call comes back unchanged, for example 7 as 7. A refused pixel
// data suite comes back as PF_Err_BAD_CALLBACK_PARAM rather than 33, and every null result also
// becomes PF_Err_BAD_CALLBACK_PARAM.
const AccessFault kFaults[] = {
    {"8-bit input address refused", PF_PixelFormat_ARGB32, Direction::FromHost, HostCall::GetPixelData8, 1,
     FaultKind::Error, 7, 7},
    {"8-bit input address null", PF_PixelFormat_ARGB32, Direction::FromHost, HostCall::GetPixelData8, 1,
     FaultKind::NullResult, 0, PF_Err_BAD_CALLBACK_PARAM},
    {"8-bit output address refused", PF_PixelFormat_ARGB32, Direction::ToHost, HostCall::GetPixelData8, 2,
     FaultKind::Error, 9, 9},
    {"16-bit input address null on write", PF_PixelFormat_ARGB64, Direction::ToHost, HostCall::GetPixelData16, 1,
     FaultKind::NullResult, 0, PF_Err_BAD_CALLBACK_PARAM},
    {"16-bit output address null", PF_PixelFormat_ARGB64, Direction::ToHost, HostCall::GetPixelData16, 2,
     FaultKind::NullResult, 0, PF_Err_BAD_CALLBACK_PARAM},
    {"pixel data suite refused on read", PF_PixelFormat_ARGB128, Direction::FromHost,
     HostCall::AcquirePixelDataSuite, 1, FaultKind::Error, 33, PF_Err_BAD_CALLBACK_PARAM},
    {"pixel data suite null on write", PF_PixelFormat_ARGB128, Direction::ToHost, HostCall::AcquirePixelDataSuite,
     1, FaultKind::NullResult, 0, PF_Err_BAD_CALLBACK_PARAM},
    {"float input address refused", PF_PixelFormat_ARGB128, Direction::FromHost, HostCall::GetPixelDataFloat, 1,
     FaultKind::Error, 21, 21},
    {"float output address refused", PF_PixelFormat_ARGB128, Direction::ToHost, HostCall::GetPixelDataFloat, 2,
     FaultKind::Error, 12, 12},
    {"float output address null", PF_PixelFormat_ARGB128, Direction::ToHost, HostCall::GetPixelDataFloat, 2,
     FaultKind::NullResult, 0, PF_Err_BAD_CALLBACK_PARAM},
};

// gtest names each case by its description when it prints the parameter.
void PrintTo(const AccessFault& fault, std::ostream* os) { *os << fault.what; }

class PixelAccessFailure : public ::testing::TestWithParam<AccessFault> {
 protected:
  hostsim::Host host{&render_testing::IdleEntry};
};

TEST_P(PixelAccessFailure, NothingIsWrittenAndTheCodeComesBack) {
  const AccessFault& fault = GetParam();
  // Input and output carry different fills, so the snapshot shows any write to the output.
  World input(3, 2, fault.format, 0, 0x3C), output(3, 2, fault.format, 0, 0x5A);
  const std::vector<std::uint8_t> before = output.Snapshot();
  // An unfilled three-plane image; its values never matter, because every case must stop before
  // the output is written.
  LxImage image({3, 2}, 3);
  host.InjectFault(fault.call, fault.nth, fault.code, fault.kind);

  const PF_Err err = WithRenderContext(host, input, output, [&](PF_InData*) {
    if (fault.direction == Direction::FromHost) {
      ConvertFromAE({3, 2}, fault.format);
    } else {
      ConvertToAE(image, fault.format);
    }
  });
  // The failure must surface as the result of the render context.
  EXPECT_EQ(err, fault.expected);
  // Not one byte of the output changes, even for faults met on the output itself.
  EXPECT_EQ(output.Snapshot(), before);
  // Anything acquired before the fault, such as the suite, has been released again.
  EXPECT_TRUE(host.Outstanding().empty());
  EXPECT_TRUE(host.Breaches().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, PixelAccessFailure, ::testing::ValuesIn(kFaults));

int TotalCalls(const hostsim::Host& host) {
  const auto calls = host.AllCalls();
  return std::accumulate(calls.begin(), calls.end(), 0);
}

TEST(PixelAccessWithoutCalls, UnknownFormatsAndUnusableImagesReachNoHostService) {
  hostsim::Host host(&render_testing::IdleEntry);
  World input(3, 2, PF_PixelFormat_ARGB32, 0, 0x3C), output(3, 2, PF_PixelFormat_ARGB32, 0, 0x5A);
  const std::vector<std::uint8_t> before = output.Snapshot();
  LxImage image({3, 2}, 3);
  LxImage twoPlanes({3, 2}, 2);
  // PF_PixelFormat_INVALID, zero, an arbitrary value and -1 are all formats the conversions do not
  // know.
  for (int format : {int(PF_PixelFormat_INVALID), 0, 0x12345678, -1}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    host.ResetCounts();
    EXPECT_EQ(WithRenderContext(host, input, output,
                                [&](PF_InData*) {
                                  LxImage read = ConvertFromAE({3, 2}, format);
                                  // Reading an unknown format still yields a three-plane image
                                  // without asking the host for pixels.
                                  EXPECT_EQ(read.numLayers, 3);
                                  ConvertToAE(image, format);
                                }),
              PF_Err_NONE);
    EXPECT_EQ(TotalCalls(host), 0);
  }

  // Fewer planes than R, G and B: nothing to write.
  host.ResetCounts();
  // twoPlanes holds only two planes, so the write-back has no blue plane and returns before any
  // host call.
  EXPECT_EQ(WithRenderContext(host, input, output,
                              [&](PF_InData*) { ConvertToAE(twoPlanes, PF_PixelFormat_ARGB32); }),
            PF_Err_NONE);
  EXPECT_EQ(TotalCalls(host), 0);

  // A frame that cannot be allocated fails before the host is asked.
  host.ResetCounts();
  // Zero or negative widths and heights. The counts were reset once, so the total below covers all
  // three sizes.
  for (IppiSize size : {IppiSize{0, 2}, IppiSize{3, 0}, IppiSize{-1, 2}}) {
    EXPECT_EQ(WithRenderContext(host, input, output,
                                [&](PF_InData*) {
                                  EXPECT_THROW(ConvertFromAE(size, PF_PixelFormat_ARGB32), NO_MEMORY_ERROR);
                                }),
              PF_Err_NONE);
  }
  EXPECT_EQ(TotalCalls(host), 0);
  // None of these paths writes to the output world.
  EXPECT_EQ(output.Snapshot(), before);
  EXPECT_TRUE(host.Outstanding().empty());
}

}  // namespace
