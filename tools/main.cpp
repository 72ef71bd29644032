// umbrix-render: runs the effect on one frame from a file or the built-in
// picture, the way the host drives it, and writes the result.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/primitives/parallel.h"
#include "tools/atomic_write.h"
#include "tools/builtin_frame.h"
#include "tools/effect_session.h"
#include "tools/image_file.h"
#include "tools/options.h"
#include "tools/parameters.h"
#include "tools/signal_cleanup.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

Frame LoadInput(const Options& o) {
  if (o.input.empty()) return MakeBuiltinFrame(o.width, o.height, o.depth.value_or(Depth::k8));
  return LoadImageFile(o.input, o.depth);
}

int Run(int argc, const char* const* argv) {
  const Options o = ParseOptions(argc, argv);
  if (o.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  // Refuse a name we could not write before any work is done.
  for (const std::string& path : {o.output, o.saveInput}) {
    if (path.empty()) continue;
    KindForOutput(path);
    CheckWritable(path);
  }

  // The module reads its thread count from the environment once, on first
  // use; it is loaded only below, and no thread runs yet to read it at once.
  if (o.threads > 0 && setenv("UMBRIX_THREADS", std::to_string(o.threads).c_str(), 1) != 0) {
    throw ToolError("cannot set UMBRIX_THREADS");
  }
  EffectSession effect(o.effect.empty() ? DefaultEffectPath() : o.effect);
  if (o.about) std::printf("%s\n", effect.AboutText().c_str());
  if (o.params) std::fputs(DescribeParams(effect.Declared()).c_str(), stdout);
  const hostsim::ParamValues values = ResolveParams(effect.Declared(), o);

  const bool renders = !o.output.empty() || o.repeat > 0;
  if (!renders && o.saveInput.empty()) return 0;
  const Frame input = LoadInput(o);
  if (!o.saveInput.empty()) {
    SaveImageFile(o.saveInput, input, o.pngLevel);
    std::printf("wrote %s\n", o.saveInput.c_str());
  }
  if (!renders) return 0;

  EffectSession::Result result = effect.Render(input, values, o.repeat);
  result.output.colour = input.colour;
  for (const std::string& note : effect.HostNotes()) std::fprintf(stderr, "umbrix-render: host: %s\n", note.c_str());
  if (!o.output.empty()) {
    SaveImageFile(o.output, result.output, o.pngLevel);
    std::printf("wrote %s\n", o.output.c_str());
  }
  if (o.repeat > 0) {
    const double seconds = Median(result.seconds);
    const double megapixels = static_cast<double>(input.width) * input.height / 1e6;
    // The count the module arrives at: the same rule, the same environment.
    const int threads = umbrix_primitives::ThreadCount();
    std::printf("%dx%d, %d-bit, %d thread%s, %d renders: median %.3f ms per frame (Smart Pre-Render + Smart "
                "Render), %.1f megapixels/s\n",
                input.width, input.height, static_cast<int>(input.depth), threads, threads == 1 ? "" : "s", o.repeat,
                seconds * 1e3,
                seconds > 0 ? megapixels / seconds : 0.0);
  }
  return 0;
}

}  // namespace
}  // namespace umbrix_tool

int main(int argc, char** argv) {
  // Before the effect's worker threads exist, so that a signal landing on
  // any of them still removes a half-written output.
  umbrix_tool::InstallStopHandlers();
  try {
    return umbrix_tool::Run(argc, argv);
  } catch (const umbrix_tool::ToolError& e) {
    std::fprintf(stderr, "umbrix-render: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "umbrix-render: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "umbrix-render: %s\n", e.what());
  }
  return 1;
}
