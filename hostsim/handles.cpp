/*
 * Keeps a map from each handle to a record holding real heap memory, its size, a lock count and a
 * serial. The handle is the address of the record's memory field, so dereferencing it gives the
 * memory. Lock, Unlock and Dispose look the handle up first and report any misuse to the ledger
 * instead of touching memory. Outstanding lists what is still live, and the destructor frees
 * whatever the effect never disposed.
 */
#include "hostsim/handles.h"

#include <cstring>
#include <new>

#include "hostsim/ledger.h"

namespace hostsim {

HandleTable::~HandleTable() {
  // Only the raw memory needs freeing here; the records themselves go with their unique_ptrs.
  for (auto& h : handles_) ::operator delete(h.second->memory);
}

PF_Handle HandleTable::New(std::uint64_t size) {
  // Sizes above 2^40 bytes give null at once, with nothing allocated.
  if (size > (std::uint64_t{1} << 40)) return nullptr;
  // A zero size still allocates one byte, so the handle has real memory while Size reports 0.
  void* memory = ::operator new(size ? static_cast<std::size_t>(size) : 1, std::nothrow);
  if (!memory) return nullptr;
  std::memset(memory, 0xA5, size ? static_cast<std::size_t>(size) : 1);
  auto record = std::unique_ptr<Record>(new (std::nothrow) Record{memory, size, 0, next_serial_});
  if (!record) {
    ::operator delete(memory);
    return nullptr;
  }
  // The serial advances only after both allocations succeed, so a failed New leaves no gap in the
  // numbering.
  ++next_serial_;
  // The record lives on the heap and does not move when its unique_ptr moves into the map, so this
  // address stays valid as the handle.
  PF_Handle h = &record->memory;
  handles_.emplace(h, std::move(record));
  return h;
}

void* HandleTable::Lock(PF_Handle h) {
  auto it = handles_.find(h);
  if (it == handles_.end()) {
    ledger_.Breach("lock of a handle the host does not know");
    return nullptr;
  }
  ++it->second->locks;
  return it->second->memory;
}

void HandleTable::Unlock(PF_Handle h) {
  auto it = handles_.find(h);
  if (it == handles_.end()) {
    ledger_.Breach("unlock of a handle the host does not know");
  } else if (it->second->locks == 0) {
    ledger_.Breach("unlock of handle #" + std::to_string(it->second->serial) + ", which is not locked");
  } else {
    --it->second->locks;
  }
}

void HandleTable::Dispose(PF_Handle h) {
  auto it = handles_.find(h);
  if (it == handles_.end()) {
    ledger_.Breach("dispose of a handle the host does not know");
    return;
  }
  // A locked handle is still freed after the breach, so any later use of it is reported as an
  // unknown handle.
  if (it->second->locks > 0) {
    ledger_.Breach("dispose of handle #" + std::to_string(it->second->serial) + " while locked " +
                   std::to_string(it->second->locks) + " time(s)");
  }
  ::operator delete(it->second->memory);
  handles_.erase(it);
}

bool HandleTable::Known(PF_Handle h) const { return handles_.count(h) != 0; }

int HandleTable::LockCount(PF_Handle h) const {
  auto it = handles_.find(h);
  return it == handles_.end() ? -1 : it->second->locks;
}

std::uint64_t HandleTable::Size(PF_Handle h) const {
  auto it = handles_.find(h);
  return it == handles_.end() ? 0 : it->second->size;
}

std::vector<std::string> HandleTable::Outstanding() const {
  std::vector<std::string> lines;
  for (const auto& h : handles_) {
    std::string line = "handle #" + std::to_string(h.second->serial) + " of " + std::to_string(h.second->size) +
                       " bytes not disposed";
    if (h.second->locks > 0) line += ", locked " + std::to_string(h.second->locks) + " time(s)";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace hostsim
