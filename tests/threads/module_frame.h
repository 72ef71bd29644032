// A frame for the effect module, large enough that its primitives split the
// work over the worker pool, and the render of it through a host.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/world.h"

namespace umbrix_threads_test {

class ModuleFrame {
 public:
  static constexpr A_long kSide = 512;

  ModuleFrame() : input_(kSide, kSide, PF_PixelFormat_ARGB32), output_(kSide, kSide, PF_PixelFormat_ARGB32) {
    for (A_long y = 0; y < kSide; ++y)
      for (A_long x = 0; x < kSide; ++x) {
        const auto v = static_cast<A_u_char>(x < kSide / 2 ? x / 4 : 128 + (x + y) / 8);
        input_.Set8(x, y, {255, v, static_cast<A_u_char>(255 - v), static_cast<A_u_char>(y / 2)});
      }
    frame_.input = &input_;
    frame_.output = &output_;
    frame_.params.tonal_radius = 6.0;
  }

  // The output world's bytes after a clean frame; empty, with the reason on
  // standard error, when the frame failed or left anything held.
  std::vector<std::uint8_t> Render(hostsim::Host& host) {
    output_.FillBytes(0);
    const hostsim::Host::FrameResult r = host.RenderFrame(frame_);
    if (r.pre_render != PF_Err_NONE || !r.rendered || r.render != PF_Err_NONE || !host.Outstanding().empty() ||
        !host.Breaches().empty()) {
      std::fprintf(stderr, "frame: pre-render %d, render %d%s\n", static_cast<int>(r.pre_render),
                   static_cast<int>(r.render), r.rendered ? "" : " (not rendered)");
      for (const std::string& s : host.Outstanding()) std::fprintf(stderr, "  outstanding: %s\n", s.c_str());
      for (const std::string& s : host.Breaches()) std::fprintf(stderr, "  breach: %s\n", s.c_str());
      return {};
    }
    return output_.Snapshot();
  }

 private:
  hostsim::World input_, output_;
  hostsim::Frame frame_;
};

}  // namespace umbrix_threads_test
