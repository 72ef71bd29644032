#include "platform/host/suite_handler.h"

AEGP_SuiteHandler::AEGP_SuiteHandler(const SPBasicSuite* pica_basicP) : i_pica_basicP(pica_basicP) {
  if (!i_pica_basicP) MissingSuiteError();
}

AEGP_SuiteHandler::~AEGP_SuiteHandler() {
  // The destructor runs while an exception unwinds: no throwing, and a host
  // without a release function simply keeps its suites.
  if (!i_pica_basicP || !i_pica_basicP->ReleaseSuite) return;
  if (handleSuite) i_pica_basicP->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion);
  if (ansiSuite) i_pica_basicP->ReleaseSuite(kPFANSISuite, kPFANSISuiteVersion);
}

void AEGP_SuiteHandler::MissingSuiteError() { throw PF_Err(PF_Err_BAD_CALLBACK_PARAM); }

const void* AEGP_SuiteHandler::Acquire(const char* name, int32_t version, const void*& slot) const {
  if (slot) return slot;
  if (!i_pica_basicP->AcquireSuite) MissingSuiteError();
  const void* suite = nullptr;
  const SPErr err = i_pica_basicP->AcquireSuite(name, version, &suite);
  if (err != 0 || !suite) {
    // A host that reported success without a suite still counts it as
    // acquired; give it back so the failure leaks nothing.
    if (err == 0 && i_pica_basicP->ReleaseSuite) i_pica_basicP->ReleaseSuite(name, version);
    MissingSuiteError();
  }
  slot = suite;
  return slot;
}

const PF_ANSICallbacksSuite1* AEGP_SuiteHandler::ANSICallbacksSuite1() const {
  return static_cast<const PF_ANSICallbacksSuite1*>(Acquire(kPFANSISuite, kPFANSISuiteVersion, ansiSuite));
}

const PF_HandleSuite2* AEGP_SuiteHandler::HandleSuite2() const {
  return static_cast<const PF_HandleSuite2*>(Acquire(kPFHandleSuite, kPFHandleSuiteVersion, handleSuite));
}
