// The effect module loaded and set up as a host does before the first
// frame, and frames rendered through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostsim/frame.h"
#include "hostsim/host.h"
#include "tools/frame.h"

namespace umbrix_tool {

// TolvaneUmbrix.so in the directory of the running program.
std::string DefaultEffectPath();

class EffectSession {
 public:
  // Loads the module and runs Global Setup and Params Setup. Throws
  // ToolError when the module cannot be loaded, lacks the entry, or a
  // command fails.
  explicit EffectSession(const std::string& modulePath);

  const std::vector<PF_ParamDef>& Declared() const { return host_->Params(); }
  // The About text with its carriage returns as line feeds.
  std::string AboutText();

  struct Result {
    Frame output;
    std::vector<double> seconds;  // per render: Smart Pre-Render plus Smart Render
  };
  // Renders `input` `times` times (at least once) in the input's own pixel
  // format and returns the last output. Throws ToolError naming the failing
  // command, the error code and the effect's message.
  Result Render(const Frame& input, const hostsim::ParamValues& values, int times);

  // What the host noticed about the effect's conduct: breaches of the
  // protocol and resources still held.
  std::vector<std::string> HostNotes() const;

 private:
  static std::unique_ptr<hostsim::Host> Load(const std::string& path);
  void Check(PF_Err err, const char* command);

  std::unique_ptr<hostsim::Host> host_;
};

}  // namespace umbrix_tool
