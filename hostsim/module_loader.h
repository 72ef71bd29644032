// An effect module file loaded at run time and its exported entry point.
#pragma once

#include <string>

#include "platform/host/host_interface.h"

namespace hostsim {

class Module {
 public:
  // Throws std::runtime_error naming the path and the reason when the file
  // cannot be loaded or exports no "EntryPointFunc".
  explicit Module(const std::string& path);
  ~Module();  // unloads
  Module(Module const&) = delete;
  Module& operator=(Module const&) = delete;

  PF_EntryPointFunc Entry() const { return entry_; }

 private:
  void* library_ = nullptr;
  PF_EntryPointFunc entry_ = nullptr;
};

}  // namespace hostsim
