// A host whose own static object renders one last frame from its destructor,
// after the effect module's statics have been destroyed at exit: the late
// frame must come out as the first did, and nothing may be freed twice or
// leak. Exits 0 on success, 3 when the late frame failed or differed, 4
// when the first one failed.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/threads/module_frame.h"

namespace {

class LateRenderer {
 public:
  ~LateRenderer() {
    if (!host_) return;
    const bool same = frame_.Render(*host_) == first_;
    host_.reset();
    if (!same) {
      std::fputs("late frame failed or differed\n", stderr);
      _exit(3);
    }
  }

  bool Start(const std::string& module) {
    host_ = std::make_unique<hostsim::Host>(module);
    first_ = frame_.Render(*host_);
    return !first_.empty();
  }

 private:
  umbrix_threads_test::ModuleFrame frame_;
  std::unique_ptr<hostsim::Host> host_;
  std::vector<std::uint8_t> first_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: late_exit_render MODULE\n", stderr);
    return 2;
  }
  // Made before the module is loaded, so destroyed after the module's own
  // exit-time clean-up has run.
  static LateRenderer late;
  return late.Start(argv[1]) ? 0 : 4;
}
