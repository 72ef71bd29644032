// Holds the host's suites for one command: each acquired on first use and
// released when the holder goes away, on every way out.
#pragma once

#include "platform/host/host_interface.h"

class AEGP_SuiteHandler {
 public:
  // Raises PF_Err_BAD_CALLBACK_PARAM (as int) for a null basic suite.
  explicit AEGP_SuiteHandler(const SPBasicSuite* pica_basicP);
  ~AEGP_SuiteHandler();
  AEGP_SuiteHandler(AEGP_SuiteHandler const&) = delete;
  AEGP_SuiteHandler& operator=(AEGP_SuiteHandler const&) = delete;

  const SPBasicSuite* Pica() const { return i_pica_basicP; }

  // Raise PF_Err_BAD_CALLBACK_PARAM when the suite cannot be had.
  const PF_ANSICallbacksSuite1* ANSICallbacksSuite1() const;
  const PF_HandleSuite2* HandleSuite2() const;

  [[noreturn]] static void MissingSuiteError();

 private:
  const void* Acquire(const char* name, int32_t version, const void*& slot) const;

  const SPBasicSuite* i_pica_basicP;  // first member: the render context reads it
  mutable const void* ansiSuite = nullptr;
  mutable const void* handleSuite = nullptr;
};
