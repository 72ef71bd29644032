// The worker pool behind RunBands. Workers sleep on a condition variable
// between calls; the first ones awake take the call's slots. Bands are
// handed out by a ticket that carries the call's generation, not under the
// lock, so the caller and the workers never queue for it while they work,
// and a worker that wakes late only ever joins the current call.
#include "platform/primitives/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace umbrix_primitives {
namespace {

constexpr std::int64_t kBandsPerThread = 4;
constexpr std::size_t kAreaAlign = 64;

std::atomic<int> gOverride{0};
thread_local bool tInsideBand = false;

}  // namespace

int ParseThreadCount(const char* text) {
  if (text == nullptr || *text == '\0') {
    return 0;
  }
  long long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      return 0;
    }
    value = std::min<long long>(value * 10 + (*c - '0'), kMaxThreads + 1LL);
  }
  if (value < 1) {
    return 0;
  }
  return static_cast<int>(std::min<long long>(value, kMaxThreads));
}

namespace {

int AffinityCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return std::min(count, kMaxThreads);
    }
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(std::min<unsigned>(hardware, kMaxThreads));
}

int DefaultThreads() {
  static const int threads = [] {
    const int fromEnvironment = ParseThreadCount(std::getenv("UMBRIX_THREADS"));
    return fromEnvironment > 0 ? fromEnvironment : AffinityCount();
  }();
  return threads;
}

struct WorkArea {
  void* data = nullptr;
  std::size_t bytes = 0;
};

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
      worker.join();
    }
    for (WorkArea& area : areas_) {
      std::free(area.data);
    }
  }

  // False when another call holds the pool or it cannot provide the
  // workers and areas; the caller then runs everything itself.
  bool Run(std::int64_t bands, int threads, std::size_t areaBytes, std::int64_t count, BandBody body,
           const void* context) {
    std::unique_lock<std::mutex> held(holder_, std::try_to_lock);
    if (!held.owns_lock()) {
      return false;
    }
    const int helpers = static_cast<int>(std::min<std::int64_t>(threads, bands)) - 1;
    if (!Provide(helpers, areaBytes)) {
      return false;
    }
    const Job job{body, context, count, bands, helpers};
    std::uint32_t generation = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
      slotsTaken_ = 0;
      generation = static_cast<std::uint32_t>(++generation_);
      done_.store(0, std::memory_order_relaxed);
      ticket_.store(std::uint64_t{generation} << 32, std::memory_order_release);
    }
    // Woken outside the lock, so that none of them wakes only to wait for it.
    wake_.notify_all();
    RunBandsOf(/*slot=*/-1, generation, job);
    if (done_.load(std::memory_order_acquire) != bands) {
      std::unique_lock<std::mutex> lock(mutex_);
      finished_.wait(lock, [this, bands] { return done_.load(std::memory_order_acquire) == bands; });
    }
    return true;
  }

 private:
  struct Job {
    BandBody body = nullptr;
    const void* context = nullptr;
    std::int64_t count = 0;
    std::int64_t bands = 0;
    int helpers = 0;  // workers that take part, in slots 0 .. helpers-1
  };

  // Workers and their areas, made on the calling thread before the call is
  // published, so that a worker never allocates.
  bool Provide(int helpers, std::size_t areaBytes) {
    try {
      while (static_cast<int>(workers_.size()) < helpers) {
        areas_.emplace_back();
        workers_.emplace_back([this] { WorkerLoop(); });
      }
    } catch (const std::system_error&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (areaBytes == 0) {
      return true;
    }
    const std::size_t rounded = (areaBytes + kAreaAlign - 1) / kAreaAlign * kAreaAlign;
    for (int i = 0; i < helpers; ++i) {
      WorkArea& area = areas_[static_cast<std::size_t>(i)];
      if (area.bytes >= rounded) {
        continue;
      }
      void* grown = std::aligned_alloc(kAreaAlign, rounded);
      if (grown == nullptr) {
        return false;
      }
      std::free(area.data);
      area = WorkArea{grown, rounded};
    }
    return true;
  }

  // Takes bands of call `generation` until none is left; slot -1 is the
  // calling thread, slots from 0 the workers that joined the call. Bands are claimed from a ticket that carries the call's
  // generation beside the next band, so a worker that wakes late can only
  // find the current call's bands, or none.
  void RunBandsOf(int slot, std::uint32_t generation, const Job& job) {
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<std::uint32_t>(ticket >> 32) != generation ||
          static_cast<std::int64_t>(ticket & 0xffffffffu) >= job.bands) {
        return;
      }
      if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) {
        continue;
      }
      const std::int64_t band = static_cast<std::int64_t>(ticket & 0xffffffffu);
      // Read only now: no area changes while a call has bands out.
      void* area = slot < 0 ? nullptr : areas_[static_cast<std::size_t>(slot)].data;
      const std::int64_t begin = band * job.count / job.bands;
      const std::int64_t end = (band + 1) * job.count / job.bands;
      tInsideBand = true;
      job.body(job.context, begin, end, area);
      tInsideBand = false;
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == job.bands) {
        // Under the lock, so the caller cannot miss it between its test and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_one();
      }
      ticket = ticket_.load(std::memory_order_acquire);
    }
  }

  void WorkerLoop() {
    std::uint64_t seen = 0;
    for (;;) {
      Job job;
      int slot = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) {
          return;
        }
        seen = generation_;
        if (slotsTaken_ >= job_.helpers) {
          continue;
        }
        slot = slotsTaken_++;
        job = job_;
      }
      RunBandsOf(slot, static_cast<std::uint32_t>(seen), job);
    }
  }

  std::mutex holder_;  // held by the one call that uses the workers
  std::mutex mutex_;   // guards job_, slotsTaken_, generation_ and stopping_
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;  // grown by the holder only
  std::vector<WorkArea> areas_;       // likewise, while no call has bands out
  Job job_;
  int slotsTaken_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  std::atomic<std::uint64_t> ticket_{0};  // generation << 32 | next band
  std::atomic<std::int64_t> done_{0};     // bands of the current call finished
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

int ThreadCount() {
  const int chosen = gOverride.load(std::memory_order_relaxed);
  return chosen > 0 ? std::min(chosen, kMaxThreads) : DefaultThreads();
}

void SetThreadCount(int threads) { gOverride.store(threads > 0 ? threads : 0, std::memory_order_relaxed); }

std::int64_t BandsFor(const Split& split, int threads) {
  if (split.count <= 0 || threads <= 1) {
    return 1;
  }
  const std::int64_t perBand = std::max<std::int64_t>(split.minPerBand, 1);
  std::int64_t bands = std::min<std::int64_t>(split.count / perBand, threads * kBandsPerThread);
  if (split.maxBands > 0) {
    bands = std::min(bands, split.maxBands);
  }
  return std::max<std::int64_t>(bands, 1);
}

void RunBands(const Split& split, BandBody body, const void* context) {
  if (split.count <= 0) {
    return;
  }
  const int threads = tInsideBand ? 1 : ThreadCount();
  const std::int64_t bands = BandsFor(split, threads);
  if (bands > 1 && ThePool().Run(bands, threads, split.workAreaBytes, split.count, body, context)) {
    return;
  }
  body(context, 0, split.count, nullptr);
}

}  // namespace umbrix_primitives
