// The module file as the host sees it: exactly two names exported, and the
// string table reachable through one of them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "shell/Umbrix_Strings.h"

namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  const std::string command = std::string(UMBRIX_NM) + " -D --defined-only '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {"<nm did not start>"};
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get())) {
    // "address type name"; the name is the last word.
    std::istringstream words(line);
    std::string word, last;
    while (words >> word) last = word;
    if (!last.empty()) names.insert(last);
  }
  return names;
}

TEST(ModuleTest, ExportsOnlyTheEntryAndTheStrings) {
  EXPECT_EQ(DefinedDynamicSymbols(UMBRIX_EFFECT_MODULE), (std::set<std::string>{"EntryPointFunc", "GetStringPtr"}));
}

TEST(ModuleTest, StringsByPositionThroughTheExportedLookup) {
  void* library = dlopen(UMBRIX_EFFECT_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto lookup = reinterpret_cast<const char* (*)(int32_t)>(dlsym(library, "GetStringPtr"));
  ASSERT_NE(lookup, nullptr);
  EXPECT_NE(dlsym(library, "EntryPointFunc"), nullptr);
  // What the linked-in effect calls internally stays inside the module.
  EXPECT_EQ(dlsym(library, "_Z13LxSmartRenderP9PF_InDataP10PF_OutDataP19PF_SmartRenderExtra"), nullptr);

  const char* expected[STR_COUNT] = {
      "",
      "Tolvane Umbrix",
      "Tolvane Umbrix (v2.0.2) is a local color correction filter.\n\nTolvane Studio - https://tolvane.example/umbrix",
      "Tonal Radius",
      "Tonal Threshold",
      "Intensity Level",
      "Luminosity Mode",
  };
  for (int32_t i = 0; i < STR_COUNT; ++i) {
    EXPECT_STREQ(lookup(i), expected[i]) << i;
    EXPECT_STREQ(GetStringPtr(i), expected[i]) << i;
  }
  dlclose(library);
}

}  // namespace
