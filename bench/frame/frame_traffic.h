// The bytes that one frame's whole-plane steps must move at the least: each
// step reads and writes its planes once, the conversions read and write
// the host worlds once. The yardstick that the frame's time is held to.
#pragma once

#include <cstdint>

namespace frame_bench {

enum class Mode { kLuminosity, kPerChannel };

struct FrameShape {
  int64_t width;
  int64_t height;
  int64_t worldBytesPerPixel;  // 4, 8 or 16
  bool scaled;                 // integer formats divide and multiply by full scale
  Mode mode;
};

struct Traffic {
  int64_t planeReads;   // whole planes read, over all steps
  int64_t planeWrites;  // whole planes written
  int64_t worldReads;   // whole host worlds read
  int64_t worldWrites;  // whole host worlds written
  int64_t bytes;        // all of it, planes at 4 bytes a sample
};

Traffic FrameTraffic(const FrameShape& shape);

}  // namespace frame_bench
