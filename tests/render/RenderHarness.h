// Runs the render's conversions and correction against the simulated host,
// with the render context set as the frame render sets it.
#pragma once

#include <cstdint>
#include <functional>

#include "hostsim/host.h"
#include "render/UmbrixEffect.h"

namespace render_testing {

// An entry for a host that is only used to run effect code directly.
PF_Err IdleEntry(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_LayerDef*, void*);

// Runs `body` inside a smart-render command of `host`, with gIn_data the
// command's in_data, the two worlds and a suite holder of its own in the
// render context. An int thrown by `body` is returned as the result.
PF_Err WithRenderContext(hostsim::Host& host, hostsim::World& input, hostsim::World& output,
                         const std::function<void(PF_InData*)>& body);

struct Settings {
  float sigma = 2.0f;
  float threshold = 0.0f;
  bool luminosity = true;
  int level = 50;  // Intensity Level, 0 to 100
};

// What the render does with a frame: convert the input, correct it and
// write the result into the output world, in the input's format.
PF_Err RenderCorrected(hostsim::Host& host, hostsim::World& input, hostsim::World& output, const Settings& settings);

std::uint32_t Bits(float value);
float FromBits(std::uint32_t bits);

}  // namespace render_testing
