// Small frames whose neighbourhoods differ from their pixels, painted into
// host worlds, and the measure of a rendered frame against the model of
// CorrectionModel.h.
#pragma once

#include <gtest/gtest.h>

#include "hostsim/world.h"
#include "tests/model/CorrectionModel.h"

namespace model_frames {

struct Format {
  const char* name;
  PF_PixelFormat code;
  double fullScale;
};
extern const Format kFormats[3];

// Wide enough that radius 20's 121 taps reach content a narrower kernel
// would not.
constexpr int kWidth = 64, kHeight = 6;

// Normalised colours.
struct Rgb {
  double r, g, b;
};
struct Pattern {
  const char* name;
  Rgb (*colour)(int x, int y);
};
// A dark and a bright side split by an edge; ramps and waves; saturated
// colours between black blocks.
extern const Pattern kPatterns[3];
Rgb Saturated(int x, int y);

// The pattern stored in a world of the world's format and size, and what was
// stored, in the format's units, as the model's input.
correction_model::Planes Paint(hostsim::World& world, const Pattern& pattern, double fullScale);

// The render rounds every step to float; the model does not. In units of full
// scale: normalising, the two colour twists, e^x and ln x, the scale-back and
// the mix each leave a few parts in 1e7; the blur's float weights and sums
// move G by up to a few 1e-7, of which at most 0.6 reaches C (|dC/dG| peaks
// near 0.51). Over these frames the float render strays from the model by at
// most 2.3e-7. Allow 1e-6 of full scale: 2.6e-4 of an 8-bit code, 0.033 of a
// 16-bit code. Where the clamp acts, everything before it is gone and only
// the mix's roundings are left: a few units in the last place of full scale.
constexpr double kBeforeClamp = 1e-6;
constexpr double kAfterClamp = 4.0 * 0x1p-24;

// One written sample against the model's. Float: within `slack`. Integer
// formats write the truncated sample, so:
// - a model value on a whole code n (to a few units in the last place of a
//   double: black, a clamped sample mixed at a level whose weights are
//   exact, an Intensity Level of 0) raises no rounding question: n exactly;
// - a model value off n by at most `slack` (the band, `slack` either side of
//   every code: kBeforeClamp or kAfterClamp of full scale) may come out of
//   the render on either side of n: n - 1 or n;
// - any other model value: its truncation exactly.
// The model must be given the intensity as the record holds it (the level
// over 100, rounded to float). Even so, 8-bit white mixed at levels 4, 9 and
// 48 sums to 254.99998 and is written 254: frames measured here avoid them.
::testing::AssertionResult Agrees(double written, double model, double slack, bool integer);

// Every sample of the written frame against the model; reports how many
// disagree and the first of them.
::testing::AssertionResult FrameAgrees(const hostsim::World& output, const correction_model::Result& model,
                                       double fullScale);

}  // namespace model_frames
