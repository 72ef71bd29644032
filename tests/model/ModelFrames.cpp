/*
 * Builds the frames the correction tests run on and judges the render against the double-precision
 * model. Paint writes a pattern into a host world in one of three pixel formats and returns the
 * same samples as model planes, so the model starts from exactly what was stored. FrameAgrees then
 * reads each channel back and compares it with the model's output. It uses a wider slack where the
 * unclamped model value lies past full scale. Integer formats also allow for the truncation a
 * write-back may apply.
 */
#include "tests/model/ModelFrames.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace model_frames {

using hostsim::World;

// Each format's full scale; 16-bit samples use 32768 rather than 65535.
const Format kFormats[3] = {
    {"8-bit", PF_PixelFormat_ARGB32, 255.0},
    {"16-bit", PF_PixelFormat_ARGB64, 32768.0},
    {"float", PF_PixelFormat_ARGB128, 1.0},
};

namespace {

Rgb Edge(int x, int y) {
  // Dark on the left, bright on the right, each drifting down the rows.
  return x < 23 ? Rgb{0.12 + 0.01 * y, 0.3, 0.2 + 0.02 * y} : Rgb{0.8, 0.62 - 0.015 * y, 0.93};
}

Rgb Ramp(int x, int y) { return {x / 63.0, 0.9 * (63 - x) / 63.0, 0.5 + 0.4 * std::sin(x / 7.0 + y)}; }

// c selects red, green or blue (0, 1, 2); any format other than 8- or 16-bit is read as float.
double Channel(const World& world, int c, int x, int y) {
  switch (world.Format()) {
    case PF_PixelFormat_ARGB32: {
      const PF_Pixel8 p = world.Get8(x, y);
      return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
    case PF_PixelFormat_ARGB64: {
      const PF_Pixel16 p = world.Get16(x, y);
      return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
    default: {
      const PF_PixelFloat p = world.GetFloat(x, y);
      return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
  }
}

}  // namespace

// Saturated colours between black blocks, which keep their neighbourhoods
// dark: in luminosity mode the brightened luma drives a channel past full
// scale, where the clamp acts.
Rgb Saturated(int x, int y) {
  // Ten entries, each spanning six columns. Each row shifts three entries along: (13, 1) picks
  // entry (2 + 3) % 10 = 5.
  static const Rgb colours[] = {
      {1, 0, 0}, {0, 0, 0}, {40 / 255.0, 200 / 255.0, 90 / 255.0},
      {0, 0, 1}, {0, 0, 0}, {250 / 255.0, 30 / 255.0, 220 / 255.0},
      {0, 1, 0}, {1, 0, 1}, {0, 0, 0},
      {1, 1, 0},
  };
  return colours[(x / 6 + 3 * y) % 10];
}

const Pattern kPatterns[3] = {{"edge", Edge}, {"ramp", Ramp}, {"saturated", Saturated}};

correction_model::Planes Paint(World& world, const Pattern& pattern, double fullScale) {
  correction_model::Planes stored(world.Width(), world.Height());
  for (int y = 0; y < world.Height(); ++y)
    for (int x = 0; x < world.Width(); ++x) {
      const Rgb c = pattern.colour(x, y);
      const double rgb[3] = {c.r, c.g, c.b};
      double units[3];
      for (int i = 0; i < 3; ++i) {
        // Float worlds keep the value rounded to float. Integer worlds round to the nearest unit,
        // so 0.5 at 255 stores 128.
        units[i] =
            world.Format() == PF_PixelFormat_ARGB128 ? static_cast<float>(rgb[i]) : std::round(rgb[i] * fullScale);
        stored.At(i, x, y) = units[i];
      }
      switch (world.Format()) {
        case PF_PixelFormat_ARGB32:
          world.Set8(
              x, y,
              {77, static_cast<A_u_char>(units[0]), static_cast<A_u_char>(units[1]), static_cast<A_u_char>(units[2])});
          break;
        case PF_PixelFormat_ARGB64:
          world.Set16(x, y,
                      {77, static_cast<A_u_short>(units[0]), static_cast<A_u_short>(units[1]),
                       static_cast<A_u_short>(units[2])});
          break;
        default:
          world.SetFloat(
              x, y, {0.5f, static_cast<float>(units[0]), static_cast<float>(units[1]), static_cast<float>(units[2])});
      }
    }
  return stored;
}

::testing::AssertionResult Agrees(double written, double model, double slack, bool integer) {
  if (integer) {
    const double nearest = std::round(model);
    const double off = std::fabs(model - nearest);
    // Counts the model as a whole number when it is within a few ulps of one, so rounding noise
    // does not open the looser branch.
    const bool whole = off <= 4.0 * std::numeric_limits<double>::epsilon() * std::fmax(1.0, std::fabs(model));
    const bool tippable = !whole && off <= slack;
    // A whole model must match exactly. Otherwise truncation always passes, and within slack
    // either neighbour does. For 99.7 with slack 0.5, both 99 and 100 are accepted.
    if (whole ? written == nearest
              : written == std::trunc(model) || (tippable && (written == nearest || written == nearest - 1.0)))
      return ::testing::AssertionSuccess();
  } else if (std::fabs(written - model) <= slack) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  std::snprintf(text, sizeof text, "wrote %.9g, model %.17g (slack %.3g)", written, model, slack);
  return ::testing::AssertionFailure() << text;
}

::testing::AssertionResult FrameAgrees(const World& output, const correction_model::Result& model, double fs) {
  const bool integer = output.Format() != PF_PixelFormat_ARGB128;
  int wrong = 0;
  ::testing::AssertionResult first = ::testing::AssertionSuccess();
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < model.output.height; ++y)
      for (int x = 0; x < model.output.width; ++x) {
        const double before = model.beforeClamp.At(c, x, y);
        // Samples the clamp acts on take kAfterClamp slack, since the mix then starts from full
        // scale or zero.
        const bool clamps = before > fs * (1.0 + kBeforeClamp) || before < -fs * kBeforeClamp;
        const double slack = fs * (clamps ? kAfterClamp : kBeforeClamp);
        ::testing::AssertionResult agrees = Agrees(Channel(output, c, x, y), model.output.At(c, x, y), slack, integer);
        // Every mismatch is counted, but only the first one's location is kept for the message.
        if (!agrees && wrong++ == 0) first = agrees << " in channel " << c << " at (" << x << ", " << y << ")";
      }
  if (wrong == 0) return first;
  return ::testing::AssertionFailure() << wrong << " samples differ, first: " << first.message();
}

}  // namespace model_frames
