/*
 * Rebuilds the frame's expected result in double precision. Samples are divided by full scale,
 * then either each channel or the luma row of a YUV conversion goes through Corrected. Corrected
 * blurs its plane, builds a threshold mask and exponent from it, and tracks how close any
 * non-black sample came to the threshold through a shared reference. The corrected planes are
 * scaled back, kept unclamped in beforeClamp, then clamped and mixed with the input by k.
 */
#include "CorrectionModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace correction_model {

namespace {

// The matrices as the render stores them: each decimal rounded to float.
constexpr double W(float stored) { return static_cast<double>(stored); }
const double kToYuv[3][3] = {
    {W(0.299f), W(0.587f), W(0.114f)},
    {W(-0.169f), W(-0.331f), W(0.5f)},
    {W(0.5f), W(-0.419f), W(-0.081f)},
};
const double kToRgb[3][3] = {
    {1.0, W(-0.0009f), W(1.4017f)},
    {1.0, W(-0.3437f), W(-0.7142f)},
    {1.0, W(1.7722f), W(0.001f)},
};

// One plane, row after row.
using Plane = std::vector<double>;

// Separable Gaussian with K taps weighted exp(-j²/2σ²) and normalised over
// the K taps; samples beyond the edges repeat the edge sample.
Plane Blur(const Plane& p, int width, int height, double sigma) {
  // Radius follows the float-formed kernel size. For σ = 1, 3σ = 3 gives 7 taps and radius 3.
  const int radius = (KernelSize(static_cast<float>(sigma)) - 1) / 2;
  // The kernel is symmetric, so only offsets 0..radius are stored and looked up by |j|.
  std::vector<double> w(static_cast<size_t>(radius) + 1);
  double sum = 0.0;
  // Summing over all K taps makes the weights add to one.
  for (int j = -radius; j <= radius; ++j) sum += std::exp(-double(j) * j / (2.0 * sigma * sigma));
  for (int j = 0; j <= radius; ++j) w[j] = std::exp(-double(j) * j / (2.0 * sigma * sigma)) / sum;

  Plane rows(p.size()), out(p.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double s = 0.0;
      // The row pass runs first and the column pass reads its result; clamping the index repeats
      // the edge sample.
      for (int j = -radius; j <= radius; ++j) s += w[std::abs(j)] * p[y * width + std::clamp(x + j, 0, width - 1)];
      rows[y * width + x] = s;
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double s = 0.0;
      for (int j = -radius; j <= radius; ++j) s += w[std::abs(j)] * rows[std::clamp(y + j, 0, height - 1) * width + x];
      out[y * width + x] = s;
    }
  return out;
}

// M·C + (1 − M)·P with C = 1 − (1 − P)^E and E = 2^(1 − 2G).
Plane Corrected(const Plane& p, int width, int height, const Settings& s, double& closest) {
  const Plane g = Blur(p, width, height, s.sigma);
  Plane q(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    // Black is left black whatever its mask: C(0) = 0.
    if (p[i] != 0.0) closest = std::min(closest, std::fabs(p[i] - s.threshold));
    // A sample exactly at the threshold takes t itself as its mask weight, not 0 or 1.
    const double m = p[i] < s.threshold ? 0.0 : p[i] > s.threshold ? 1.0 : s.threshold;
    // G = 0.5 gives E = 1 and C = P, so nothing changes. G = 0 gives E = 2, which brightens. G = 1
    // gives E = 0.5.
    const double e = std::exp2(1.0 - 2.0 * g[i]);
    const double c = 1.0 - std::pow(1.0 - p[i], e);
    q[i] = m * c + (1.0 - m) * p[i];
  }
  return q;
}

}  // namespace

Planes::Planes(int w, int h) : width(w), height(h) {
  for (auto& plane : samples) plane.assign(static_cast<size_t>(w) * h, 0.0);
}

int KernelSize(float sigma) {
  // The product is rounded to float before truncation toward zero. For fl(7/3), 3σ rounds to 7,
  // giving 15 taps.
  const float product = 3.0f * sigma;
  return 2 * static_cast<int>(product) + 1;
}

Result Correct(const Planes& input, const Settings& s) {
  const int width = input.width, height = input.height;
  const size_t n = static_cast<size_t>(width) * height;
  Result result(width, height);
  result.closestToThreshold = std::numeric_limits<double>::infinity();

  Plane x[3];
  for (int c = 0; c < 3; ++c) {
    x[c].resize(n);
    for (size_t i = 0; i < n; ++i) x[c][i] = input.samples[c][i] / s.fullScale;
  }

  Plane q[3];
  if (s.luminosity) {
    Plane yuv[3];
    for (int r = 0; r < 3; ++r) {
      yuv[r].resize(n);
      for (size_t i = 0; i < n; ++i)
        yuv[r][i] = kToYuv[r][0] * x[0][i] + kToYuv[r][1] * x[1][i] + kToYuv[r][2] * x[2][i];
    }
    // Only luma is corrected; U and V return unchanged. So closestToThreshold reflects luma alone
    // here.
    yuv[0] = Corrected(yuv[0], width, height, s, result.closestToThreshold);
    for (int r = 0; r < 3; ++r) {
      q[r].resize(n);
      for (size_t i = 0; i < n; ++i)
        q[r][i] = kToRgb[r][0] * yuv[0][i] + kToRgb[r][1] * yuv[1][i] + kToRgb[r][2] * yuv[2][i];
    }
  } else {
    for (int c = 0; c < 3; ++c) q[c] = Corrected(x[c], width, height, s, result.closestToThreshold);
  }

  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < n; ++i) {
      const double scaled = q[c][i] * s.fullScale;
      result.beforeClamp.samples[c][i] = scaled;
      // k = 1 gives the clamped correction and k = 0 gives the input sample unchanged.
      result.output.samples[c][i] = std::clamp(scaled, 0.0, s.fullScale) * s.k + input.samples[c][i] * (1.0 - s.k);
    }
  return result;
}

}  // namespace correction_model
