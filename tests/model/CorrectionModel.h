// The local tone correction of one frame worked out in double precision from
// its formulas alone, with nothing of the effect's code: the reference the
// frame tests measure the single-precision render against.
#pragma once

#include <cstddef>
#include <vector>

namespace correction_model {

// Three planes of colour samples, row after row, in the pixel format's own
// units (0..255, 0..32768 or floats).
struct Planes {
  Planes(int width, int height);
  double& At(int c, int x, int y) { return samples[c][static_cast<std::size_t>(y) * width + x]; }
  double At(int c, int x, int y) const { return samples[c][static_cast<std::size_t>(y) * width + x]; }
  int width;
  int height;
  std::vector<double> samples[3];
};

struct Settings {
  double fullScale;  // 255, 32768 or 1
  double sigma;      // the blur's standard deviation in pixels
  double threshold;  // compared with normalised samples
  bool luminosity;   // correct the luma of a YUV conversion, else each channel
  double k;          // Intensity Level / 100
};

struct Result {
  explicit Result(int width, int height) : output(width, height), beforeClamp(width, height) {}
  Planes output;       // the mixed sample the write-back receives
  Planes beforeClamp;  // the corrected sample scaled back, before the clamp
  // The smallest |P - t| over every corrected plane's samples but black: one at the
  // threshold takes the mask t, so a frame meant to stay clear of it can say so.
  double closestToThreshold;
};

Result Correct(const Planes& input, const Settings& settings);

// Kernel size of the blur: 2·trunc(3σ) + 1 taps, 3σ rounded to float as the
// render forms it, so a σ such as 7/3 takes 15 taps where doubles give 13.
// For the σ the frames use (positive, well inside int's range).
int KernelSize(float sigma);

}  // namespace correction_model
