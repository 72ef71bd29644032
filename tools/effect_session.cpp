/*
 * Drives a loaded effect module through hostsim::Host. The constructor loads it and runs Global
 * Setup, then Params Setup, so every later call finds the module set up. Render copies the input
 * frame row by row into a host world of the matching ARGB format, runs Smart Pre-Render and Smart
 * Render the requested number of times, timing each pass, and copies the last output back into a
 * fresh frame. Every host command's error code passes through Check. Check turns a failure into a
 * ToolError naming the command, the error and the effect's return_msg.
 */
#include "tools/effect_session.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "hostsim/world.h"
#include "tools/host_errors.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// The enum values are the bit depths, so each named depth maps to its own format; the final return
// is reached only by a value outside the three.
PF_PixelFormat FormatOf(Depth d) {
  switch (d) {
    case Depth::k8:
      return PF_PixelFormat_ARGB32;
    case Depth::k16:
      return PF_PixelFormat_ARGB64;
    case Depth::k32:
      return PF_PixelFormat_ARGB128;
  }
  return PF_PixelFormat_ARGB128;
}

// Each row copies only the frame's unpadded row bytes, while the world's rows are stepped by its
// own RowBytes, so any stride padding in the world is left as it is.
void CopyIn(const Frame& f, hostsim::World& w) {
  const size_t row = f.RowBytes();
  auto* base = static_cast<unsigned char*>(w.FirstPixel());
  for (int32_t y = 0; y < f.height; ++y) {
    std::memcpy(base + static_cast<ptrdiff_t>(y) * w.RowBytes(), f.pixels.data() + row * static_cast<size_t>(y), row);
  }
}

void CopyOut(const hostsim::World& w, Frame& f) {
  const size_t row = f.RowBytes();
  const auto* base = static_cast<const unsigned char*>(w.FirstPixel());
  for (int32_t y = 0; y < f.height; ++y) {
    std::memcpy(f.pixels.data() + row * static_cast<size_t>(y), base + static_cast<ptrdiff_t>(y) * w.RowBytes(), row);
  }
}

}  // namespace

std::string DefaultEffectPath() {
  std::string exe(4096, '\0');
  // readlink writes no terminator, and a result that fills the whole buffer may have been cut
  // short; that case, like failure, falls back to the bare module name.
  const ssize_t n = ::readlink("/proc/self/exe", &exe[0], exe.size());
  if (n <= 0 || static_cast<size_t>(n) >= exe.size()) return "TolvaneUmbrix.so";
  exe.resize(static_cast<size_t>(n));
  // With no slash in the path, find_last_of gives npos and npos + 1 wraps to 0, so the result is
  // just the module name.
  return exe.substr(0, exe.find_last_of('/') + 1) + "TolvaneUmbrix.so";
}

std::unique_ptr<hostsim::Host> EffectSession::Load(const std::string& path) {
  try {
    return std::make_unique<hostsim::Host>(path);
  } catch (const std::exception& e) {
    // Any std::exception from construction becomes a ToolError, so callers catch a single type.
    throw ToolError(std::string("cannot load the effect: ") + e.what());
  }
}

EffectSession::EffectSession(const std::string& modulePath) : host_(Load(modulePath)) {
  Check(host_->GlobalSetup(), "Global Setup");
  Check(host_->ParamsSetup(), "Params Setup");
}

void EffectSession::Check(PF_Err err, const char* command) {
  if (err == PF_Err_NONE) return;
  const PF_OutData& out = host_->OutData();
  std::string text = std::string(command) + " failed: " + HostErrorName(err);
  // The record's array size bounds the read, so a message with no terminator still ends inside the
  // record.
  const std::string message = OneLineMessage(out.return_msg, sizeof out.return_msg);
  if (!message.empty()) text += " (the effect says: " + message + ")";
  throw ToolError(text);
}

std::string EffectSession::AboutText() {
  std::string text;
  // Cleared first so that a message left by Global Setup or Params Setup is not reported as
  // About's.
  host_->OutData().return_msg[0] = '\0';
  Check(host_->About(&text), "About");
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  return text;
}

EffectSession::Result EffectSession::Render(const Frame& input, const hostsim::ParamValues& values, int times) {
  const PF_PixelFormat format = FormatOf(input.depth);
  hostsim::World in(input.width, input.height, format);
  hostsim::World out(input.width, input.height, format);
  CopyIn(input, in);

  hostsim::Frame frame;
  frame.input = &in;
  frame.output = &out;
  frame.params = values;
  frame.bitdepth = static_cast<A_short>(input.depth);

  Result result;
  // A count below 1 still renders once: times 0 gives one pass and one entry in result.seconds.
  for (int i = 0; i < (times < 1 ? 1 : times); ++i) {
    // The record is shared by all commands: clear it to tell the effect's
    // own message from an earlier one.
    host_->OutData().return_msg[0] = '\0';
    const auto start = std::chrono::steady_clock::now();
    PF_Err err = host_->SmartPreRender(frame);
    const char* command = "Smart Pre-Render";
    // Smart Render runs only after a clean pre-render, and `command` follows whichever step
    // produced `err`, so Check names that step.
    if (err == PF_Err_NONE) {
      err = host_->SmartRender(frame);
      command = "Smart Render";
    }
    const auto stop = std::chrono::steady_clock::now();
    // Runs before Check can throw, so a failed pass still disposes its pre-render data; it falls
    // outside the timed span.
    host_->DisposePreRenderData();
    Check(err, command);
    result.seconds.push_back(std::chrono::duration<double>(stop - start).count());
  }

  // Alpha follows the input; the colour description is not copied here.
  result.output = MakeFrame(input.width, input.height, input.depth, input.hasAlpha);
  CopyOut(out, result.output);
  return result;
}

std::vector<std::string> EffectSession::HostNotes() const {
  std::vector<std::string> notes = host_->Breaches();
  for (const std::string& s : host_->Outstanding()) notes.push_back("still held: " + s);
  return notes;
}

}  // namespace umbrix_tool
