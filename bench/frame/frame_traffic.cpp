/*
 * Estimates the least bytes one frame's whole-plane steps must move by summing a fixed table of
 * the render's steps. Each row says how many float planes and host worlds that step reads and
 * writes, with separate plane counts for the luminosity and per-channel modes. FrameTraffic keeps
 * only the rows whose Only tag fits the shape's mode and scaling. It then prices planes at 4 bytes
 * a sample and worlds at the shape's bytes per pixel.
 */
#include "bench/frame/frame_traffic.h"

namespace frame_bench {
namespace {

// kAlways rows run on every frame, the two mode tags on one mode only, and kScaled rows only when
// shape.scaled is set.
enum class Only { kAlways, kLuminosity, kPerChannel, kScaled };

// One row per whole-plane step of a frame, in the order the render runs
// them. Plane counts per mode: the luma path works on one plane, the
// per-channel path on three; the frame's own images always have three.
struct Step {
  const char* what;
  Only only;
  // Plane counts used when the frame runs in luminosity mode.
  int lumRead, lumWritten;
  // Plane counts used in per-channel mode; the mode-specific steps show 0 here.
  int chanRead, chanWritten;
  // World counts apply in both modes.
  int worldsRead, worldsWritten;
};

// A per-channel row has three times its luma counts, and a two-operand step reads 2 or 6. From the
// YUV to RGB twist onward both modes show the same counts, since those steps work on the
// three-plane images.
constexpr Step kSteps[] = {
    // what                                  only                lum r/w  chan r/w  world r/w
    {"convert the input world to planes",    Only::kAlways,      0, 3,    0, 3,     1, 0},
    {"normalise: input /= fullScale",        Only::kScaled,      3, 3,    3, 3,     0, 0},
    {"RGB to YUV colour twist",              Only::kLuminosity,  3, 3,    0, 0,     0, 0},
    {"copy of the input",                    Only::kPerChannel,  0, 0,    3, 3,     0, 0},
    {" 1 threshold mask",                    Only::kAlways,      1, 1,    3, 3,     0, 0},
    {" 2 Gaussian blur",                     Only::kAlways,      1, 1,    3, 3,     0, 0},
    {" 3 exponent *= -1",                    Only::kAlways,      1, 1,    3, 3,     0, 0},
    {" 4 exponent += 0.5",                   Only::kAlways,      1, 1,    3, 3,     0, 0},
    // (5 takes the host's logarithm and moves no plane)
    {" 6 exponent *= f",                     Only::kAlways,      1, 1,    3, 3,     0, 0},
    {" 7 exp of the exponent",               Only::kAlways,      1, 1,    3, 3,     0, 0},
    {" 8 result = -source",                  Only::kAlways,      1, 1,    3, 3,     0, 0},
    {" 9 result += 1",                       Only::kAlways,      1, 1,    3, 3,     0, 0},
    {"10 ln of the result",                  Only::kAlways,      1, 1,    3, 3,     0, 0},
    {"11 result *= exponent",                Only::kAlways,      2, 1,    6, 3,     0, 0},
    {"12 exp of the result",                 Only::kAlways,      1, 1,    3, 3,     0, 0},
    {"13 result *= -1",                      Only::kAlways,      1, 1,    3, 3,     0, 0},
    {"14 result += 1",                       Only::kAlways,      1, 1,    3, 3,     0, 0},
    {"15 result *= mask",                    Only::kAlways,      2, 1,    6, 3,     0, 0},
    {"16 mask *= -1",                        Only::kAlways,      1, 1,    3, 3,     0, 0},
    {"17 mask += 1",                         Only::kAlways,      1, 1,    3, 3,     0, 0},
    {"18 mask *= source",                    Only::kAlways,      2, 1,    6, 3,     0, 0},
    {"19 corrected = result + mask",         Only::kAlways,      2, 1,    6, 3,     0, 0},
    {"YUV to RGB colour twist",              Only::kLuminosity,  3, 3,    0, 0,     0, 0},
    {"scale back: input *= fullScale",       Only::kScaled,      3, 3,    3, 3,     0, 0},
    {"scale back: result *= fullScale",      Only::kScaled,      3, 3,    3, 3,     0, 0},
    {"clamp the result",                     Only::kAlways,      3, 3,    3, 3,     0, 0},
    {"mix: result *= k",                     Only::kAlways,      3, 3,    3, 3,     0, 0},
    {"mix: input *= 1 - k",                  Only::kAlways,      3, 3,    3, 3,     0, 0},
    {"mix: result += input",                 Only::kAlways,      6, 3,    6, 3,     0, 0},
    // The write-back reads the input world for its alpha.
    {"convert the planes to the output world", Only::kAlways,    3, 0,    3, 0,     1, 1},
};

// Maps a row's tag to whether it applies to this shape.
bool Runs(Only only, const FrameShape& shape) {
  switch (only) {
    case Only::kAlways: return true;
    case Only::kLuminosity: return shape.mode == Mode::kLuminosity;
    case Only::kPerChannel: return shape.mode == Mode::kPerChannel;
    case Only::kScaled: return shape.scaled;
  }
  // Reached only by a value outside the four enumerators.
  return false;
}

}  // namespace

Traffic FrameTraffic(const FrameShape& shape) {
  Traffic t{};
  const bool lum = shape.mode == Mode::kLuminosity;
  // Skipped rows add nothing, so a row tagged for the other mode leaves its counts out.
  for (const Step& s : kSteps) {
    if (!Runs(s.only, shape)) continue;
    t.planeReads += lum ? s.lumRead : s.chanRead;
    t.planeWrites += lum ? s.lumWritten : s.chanWritten;
    t.worldReads += s.worldsRead;
    t.worldWrites += s.worldsWritten;
  }
  // The fields are int64_t, so these products stay in range at 4K with counts near a hundred.
  const int64_t pixels = shape.width * shape.height;
  // In luminosity mode at 8 bits, 1920x1080, the kept rows give 55 plane reads and 48 writes. They
  // also give 2 world reads and 1 world write. That makes 103 × 4 + 3 × 4 = 424 bytes a pixel, or
  // 879,206,400 bytes for 2,073,600 pixels.
  t.bytes = (t.planeReads + t.planeWrites) * pixels * 4 +
            (t.worldReads + t.worldWrites) * pixels * shape.worldBytesPerPixel;
  return t;
}

}  // namespace frame_bench
