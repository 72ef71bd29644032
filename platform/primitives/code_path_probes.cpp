#include "platform/primitives/code_path_probes.h"

#include <atomic>

#include "platform/primitives/pointwise_kernels.h"

namespace {

std::atomic<int64_t> gRowCodePath{0};
std::atomic<long long> gStreamedRows{0};

}  // namespace

namespace umbrix_primitives {

std::atomic<bool> gWatchRows{false};

// Relaxed: a counter and a last value, read by the thread that ran the rows.
void NoteRow(int64_t codePath, bool streamed) {
  gRowCodePath.store(codePath, std::memory_order_relaxed);
  if (streamed) gStreamedRows.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace umbrix_primitives

namespace primitives_testing {

void WatchRows() { umbrix_primitives::gWatchRows.store(true, std::memory_order_relaxed); }

int64_t TakeRowCodePath() { return gRowCodePath.exchange(0, std::memory_order_relaxed); }

long long StreamedRows() { return gStreamedRows.load(std::memory_order_relaxed); }

}  // namespace primitives_testing
