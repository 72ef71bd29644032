// The simulated host's accounting: what the effect holds right now and the
// breaches of the protocol it has committed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_interface.h"

namespace hostsim {

class Ledger {
 public:
  void SuiteAcquired(const std::string& name, int32_t version);
  // False (and nothing changes) when no such suite is held.
  bool SuiteReleased(const std::string& name, int32_t version);
  int SuitesHeld(const std::string& name, int32_t version) const;

  void ParamCheckedOut(const PF_ParamDef* def, PF_ParamIndex index);
  // False when `def` was not checked out.
  bool ParamCheckedIn(const PF_ParamDef* def);
  std::size_t ParamsHeld() const { return params_.size(); }

  void Breach(std::string what);
  const std::vector<std::string>& Breaches() const { return breaches_; }
  void ClearBreaches() { breaches_.clear(); }

  // One line per suite hold and per parameter still checked out.
  std::vector<std::string> Outstanding() const;

 private:
  std::map<std::pair<std::string, int32_t>, int> suites_;
  std::vector<std::pair<const PF_ParamDef*, PF_ParamIndex>> params_;
  std::vector<std::string> breaches_;
};

}  // namespace hostsim
