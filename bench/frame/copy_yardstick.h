// The memory bandwidth that a whole-plane step can hope for at a given
// thread count: a plain copy of one plane's bytes, cut into equal bands
// copied at once by that many threads.
#pragma once

#include <cstddef>

namespace frame_bench {

// Bytes read plus bytes written per second, the median over several copies
// of `bytes` after two warm-up copies; 0 when the buffers or threads cannot
// be had. The calling thread copies one of the bands itself.
double PlainCopyBandwidth(std::size_t bytes, int threads);

}  // namespace frame_bench
