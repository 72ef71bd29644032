/*
 * Loads effect modules from shared-library paths. A module exporting EntryPointFunc is driven
 * through About, while a missing file or a library without that export makes the Host constructor
 * throw std::runtime_error with a message that names the cause.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "hostsim/host.h"

namespace {

// Returns the constructor's error text, or an empty string when loading succeeds, so an unexpected
// success fails the find() checks.
std::string LoadError(const std::string& path) {
  try {
    hostsim::Host host(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(ModuleLoading, LoadsTheEntryAndDrivesIt) {
  hostsim::Host host(std::string(ENTRY_MODULE_PATH));
  std::string text;
  EXPECT_EQ(host.About(&text), 0);
  EXPECT_EQ(text, "loaded module");
}

TEST(ModuleLoading, ClearErrorsForMissingFileOrEntry) {
  const std::string missing = "/nonexistent/effect.so";
  const std::string no_file = LoadError(missing);
  EXPECT_NE(no_file.find("cannot load"), std::string::npos) << no_file;
  EXPECT_NE(no_file.find(missing), std::string::npos) << no_file;

  const std::string no_entry = LoadError(NO_ENTRY_MODULE_PATH);
  EXPECT_NE(no_entry.find("no EntryPointFunc"), std::string::npos) << no_entry;
}

}  // namespace
