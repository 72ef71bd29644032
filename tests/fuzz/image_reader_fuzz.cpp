// Feeds arbitrary bytes to the PNG and PFM readers: any input must end in a
// frame or a refusal, never a crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>

#include "tools/image_file.h"
#include "tools/png_io.h"
#include "tools/tool_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const umbrix_tool::Frame f = umbrix_tool::DecodeImage(data, size);
    // A frame that was accepted must be whole.
    if (f.pixels.size() != f.RowBytes() * static_cast<size_t>(f.height)) __builtin_trap();
    // And written back, with whatever colour chunks it carried.
    if (f.pixels.size() <= (size_t{1} << 16)) umbrix_tool::EncodePng(f, 1);
  } catch (const umbrix_tool::ToolError&) {
  }
  return 0;
}
