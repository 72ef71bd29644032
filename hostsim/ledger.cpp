/*
 * Counts what the effect holds and keeps the protocol breaches it commits. Suite holds are counted
 * per name and version, and an entry goes away when its count reaches zero. Parameter checkouts
 * are kept as an ordered list of record and index pairs. Outstanding turns whatever is still held
 * into report lines: one per suite entry, with its count, and one per checkout.
 */
#include "hostsim/ledger.h"

#include <algorithm>

namespace hostsim {

void Ledger::SuiteAcquired(const std::string& name, int32_t version) { ++suites_[{name, version}]; }

bool Ledger::SuiteReleased(const std::string& name, int32_t version) {
  auto it = suites_.find({name, version});
  if (it == suites_.end()) return false;
  // Erasing at zero keeps Outstanding from reporting a suite that has been fully given back; two
  // acquires and two releases leave no entry.
  if (--it->second == 0) suites_.erase(it);
  return true;
}

int Ledger::SuitesHeld(const std::string& name, int32_t version) const {
  auto it = suites_.find({name, version});
  return it == suites_.end() ? 0 : it->second;
}

void Ledger::ParamCheckedOut(const PF_ParamDef* def, PF_ParamIndex index) { params_.emplace_back(def, index); }

bool Ledger::ParamCheckedIn(const PF_ParamDef* def) {
  // The latest checkout into this record is the one given back.
  auto it = std::find_if(params_.rbegin(), params_.rend(), [def](const auto& p) { return p.first == def; });
  if (it == params_.rend()) return false;
  // std::next(it).base() is the forward iterator to the element the reverse iterator names; with
  // checkouts [A, B, A], checking in A removes the third.
  params_.erase(std::next(it).base());
  return true;
}

void Ledger::Breach(std::string what) { breaches_.push_back(std::move(what)); }

std::vector<std::string> Ledger::Outstanding() const {
  std::vector<std::string> lines;
  for (const auto& s : suites_) {
    lines.push_back("suite \"" + s.first.first + "\" version " + std::to_string(s.first.second) + " held " +
                    std::to_string(s.second) + " time(s)");
  }
  for (const auto& p : params_) {
    lines.push_back("parameter " + std::to_string(p.second) + " checked out and not checked in");
  }
  return lines;
}

}  // namespace hostsim
