// A scripted basic suite: answers AcquireSuite/ReleaseSuite from a table and
// records every call, so the utility routines' use of it can be checked.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_interface.h"

struct FakeBasicSuite {
  struct Answer {
    SPErr result = 0;
    bool null_suite = false;
  };

  FakeBasicSuite();
  ~FakeBasicSuite();

  // How AcquireSuite answers for one name; a suite not scripted succeeds.
  std::map<std::string, Answer> acquire;
  SPErr release_result = 0;

  std::vector<std::pair<std::string, int32_t>> acquired;
  std::vector<std::pair<std::string, int32_t>> released;

  SPBasicSuite suite;
  // Distinct addresses handed out as suites.
  PF_ANSICallbacksSuite1 ansi{};
  PF_HandleSuite2 handles{};
  int other = 0;

  // Acquisitions the fake still counts as held (result 0), by name.
  int Held(const std::string& name) const;
};
