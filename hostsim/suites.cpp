/*
 * Serves the SPBasicSuite through which the effect acquires and releases function tables. The host
 * serves four suites, each with one name, one version, its own fault slot and a constant table of
 * services. AcquireSuite looks the name up, checks the version and records each successful hold in
 * the ledger. ReleaseSuite gives a hold back and reports the release of anything not held as a
 * breach.
 */
#include <cstring>
#include <string>

#include "hostsim/host_codes.h"
#include "hostsim/host_core.h"
#include "hostsim/services.h"

namespace hostsim {

namespace {

const PF_ANSICallbacksSuite1 kANSISuite{&AnsiSprintf, &AnsiStrcpy, &AnsiLog};
const PF_HandleSuite2 kHandleSuite{&NewHandle, &LockHandle, &UnlockHandle, &DisposeHandle};
const PF_WorldSuite2 kWorldSuite{&GetPixelFormat};
const PF_PixelDataSuite1 kPixelDataSuite{&GetPixelData8, &GetPixelData16, &GetPixelDataFloat};

struct SuiteEntry {
  const char* name;
  int32_t version;
  HostCall call;
  const void* table;
};

const SuiteEntry kSuites[] = {
    {kPFANSISuite, kPFANSISuiteVersion, HostCall::AcquireANSISuite, &kANSISuite},
    {kPFHandleSuite, kPFHandleSuiteVersion, HostCall::AcquireHandleSuite, &kHandleSuite},
    {kPFWorldSuite, kPFWorldSuiteVersion, HostCall::AcquireWorldSuite, &kWorldSuite},
    {kPFPixelDataSuite, kPFPixelDataSuiteVersion, HostCall::AcquirePixelDataSuite, &kPixelDataSuite},
};

const SuiteEntry* ByName(const char* name) {
  if (!name) return nullptr;
  for (const auto& s : kSuites) {
    if (std::strcmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

SPErr AcquireSuite(const char* name, int32_t version, const void** suite) {
  return WithCurrentHost("AcquireSuite", kSuiteNotFound, [&](HostCore& core) -> SPErr {
    const SuiteEntry* entry = ByName(name);
    Fault fault;
    // Unknown names share the AcquireOtherSuite fault slot, so a fault can be injected even for a
    // suite that is not served.
    const bool failing = core.Fails(entry ? entry->call : HostCall::AcquireOtherSuite, &fault);
    if (!suite) {
      core.Breach("AcquireSuite without a suite pointer to fill");
      return kSuiteNotFound;
    }
    *suite = nullptr;
    // Name and version must both match exactly. Any other version fails with kSuiteNotFound and
    // records nothing.
    if (!entry || entry->version != version) return kSuiteNotFound;
    // An Error fault fails before the ledger is touched. Any other fault kind still records the
    // hold but leaves *suite null.
    if (failing && fault.kind == FaultKind::Error) return fault.code;
    // A success without a suite is still a hold the effect must give back.
    core.ledger.SuiteAcquired(name, version);
    if (!failing) *suite = entry->table;
    return 0;
  });
}

SPErr ReleaseSuite(const char* name, int32_t version) {
  return WithCurrentHost("ReleaseSuite", kSuiteNotFound, [&](HostCore& core) -> SPErr {
    Fault fault;
    const bool failing = core.Fails(HostCall::ReleaseSuite, &fault);
    // A null name is looked up as "(null)". That is not a served name, so it is never held and the
    // release reports a breach.
    const std::string n = name ? name : "(null)";
    if (!core.ledger.SuiteReleased(n, version)) {
      core.Breach("release of suite \"" + n + "\" version " + std::to_string(version) + ", which is not held");
      return kSuiteNotFound;
    }
    // The release is recorded even under an injected fault; the fault changes only the returned
    // code.
    return failing ? fault.code : 0;
  });
}

}  // namespace

SPBasicSuite MakeBasicSuite() { return SPBasicSuite{&AcquireSuite, &ReleaseSuite}; }

}  // namespace hostsim
