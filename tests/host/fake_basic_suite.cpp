/*
 * Backs the fake basic suite's two function pointers with free functions. They reach the live fake
 * through a global that its constructor sets, so only one fake can be in use at a time. Each call
 * is logged before it is answered from the table.
 */
#include "tests/host/fake_basic_suite.h"

#include <algorithm>

namespace {

FakeBasicSuite* gFake = nullptr;

SPErr FakeAcquire(const char* name, int32_t version, const void** suite) {
  gFake->acquired.emplace_back(name, version);
  FakeBasicSuite::Answer answer;
  auto it = gFake->acquire.find(name);
  if (it != gFake->acquire.end()) answer = it->second;
  // A scripted failure and a success without a suite both hand back null with the scripted result.
  if (answer.result != 0 || answer.null_suite) {
    *suite = nullptr;
    return answer.result;
  }
  const std::string n(name);
  if (n == kPFANSISuite) {
    *suite = &gFake->ansi;
  } else if (n == kPFHandleSuite) {
    *suite = &gFake->handles;
  } else {
    *suite = &gFake->other;
  }
  return 0;
}

SPErr FakeRelease(const char* name, int32_t version) {
  gFake->released.emplace_back(name, version);
  return gFake->release_result;
}

}  // namespace

FakeBasicSuite::FakeBasicSuite() : suite{&FakeAcquire, &FakeRelease} { gFake = this; }
FakeBasicSuite::~FakeBasicSuite() { gFake = nullptr; }

int FakeBasicSuite::Held(const std::string& name) const {
  int held = 0;
  for (const auto& a : acquired) {
    if (a.first != name) continue;
    auto it = acquire.find(name);
    // Only acquisitions scripted to fail are skipped; a success without a suite still counts. Each
    // release of the name subtracts one, so an unmatched release drives the count negative.
    if (it == acquire.end() || it->second.result == 0) ++held;
  }
  for (const auto& r : released) held -= r.first == name ? 1 : 0;
  return held;
}
