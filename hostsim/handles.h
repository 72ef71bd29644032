// Memory handles of "PF Handle Suite" 2: really allocated with their size,
// lock-counted and disposed; misuse is reported, never dereferenced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_interface.h"

namespace hostsim {

class Ledger;

class HandleTable {
 public:
  explicit HandleTable(Ledger& ledger) : ledger_(ledger) {}
  ~HandleTable();
  HandleTable(HandleTable const&) = delete;
  HandleTable& operator=(HandleTable const&) = delete;

  // Null when the memory cannot be had. The memory is filled with 0xA5 so
  // that an unfilled record shows.
  PF_Handle New(std::uint64_t size);
  // Null (and a breach) for an unknown handle.
  void* Lock(PF_Handle h);
  void Unlock(PF_Handle h);    // unlocking an unlocked or unknown handle: breach
  void Dispose(PF_Handle h);   // disposing a locked or unknown handle: breach

  bool Known(PF_Handle h) const;
  int LockCount(PF_Handle h) const;          // -1 when unknown
  std::uint64_t Size(PF_Handle h) const;     // 0 when unknown
  std::size_t Live() const { return handles_.size(); }
  // One line per live handle, saying its size and lock count.
  std::vector<std::string> Outstanding() const;

 private:
  struct Record {
    void* memory;  // first member: the handle is its address
    std::uint64_t size;
    int locks;
    int serial;
  };
  Ledger& ledger_;
  std::map<PF_Handle, std::unique_ptr<Record>> handles_;
  int next_serial_ = 1;
};

}  // namespace hostsim
