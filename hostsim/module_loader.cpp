/*
 * Loads an effect module file with dlopen and resolves its EntryPointFunc. When the symbol is
 * missing it closes the library again, so a constructor that throws leaves nothing open.
 */
#include "hostsim/module_loader.h"

#include <dlfcn.h>

#include <stdexcept>

namespace hostsim {

Module::Module(const std::string& path) {
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at the
  // first call.
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    throw std::runtime_error("cannot load effect module '" + path + "': " + (why ? why : "unknown reason"));
  }
  void* symbol = dlsym(library_, "EntryPointFunc");
  if (!symbol) {
    dlclose(library_);
    library_ = nullptr;
    throw std::runtime_error("effect module '" + path + "' exports no EntryPointFunc");
  }
  entry_ = reinterpret_cast<PF_EntryPointFunc>(symbol);
}

Module::~Module() {
  if (library_) dlclose(library_);
}

}  // namespace hostsim
