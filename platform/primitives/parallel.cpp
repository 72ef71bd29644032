// The worker pool behind RunBands. Workers sleep on a condition variable
// between calls; bands are handed out under the pool's lock, so a worker
// that wakes late only ever joins the call that is current.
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
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = Job{body, context, count, bands, helpers, 0, 0};
    ++generation_;
    wake_.notify_all();
    RunBandsOf(/*worker=*/-1, lock);
    finished_.wait(lock, [this] { return job_.done == job_.bands; });
    job_ = Job{};
    return true;
  }

 private:
  struct Job {
    BandBody body = nullptr;
    const void* context = nullptr;
    std::int64_t count = 0;
    std::int64_t bands = 0;
    int helpers = 0;  // workers 0 .. helpers-1 take part
    std::int64_t next = 0;
    std::int64_t done = 0;
  };

  // Workers and their areas, made on the calling thread before the call is
  // published, so that a worker never allocates.
  bool Provide(int helpers, std::size_t areaBytes) {
    try {
      while (static_cast<int>(workers_.size()) < helpers) {
        areas_.emplace_back();
        const int index = static_cast<int>(workers_.size());
        workers_.emplace_back([this, index] { WorkerLoop(index); });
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

  // Takes bands of the current call until none is left; worker -1 is the
  // calling thread. Entered and left with the lock held.
  void RunBandsOf(int worker, std::unique_lock<std::mutex>& lock) {
    const std::uint64_t generation = generation_;
    const Job job = job_;
    while (generation_ == generation && job_.next < job_.bands) {
      const std::int64_t band = job_.next++;
      // Read only now: no area changes while a call has bands out.
      void* area = worker < 0 ? nullptr : areas_[static_cast<std::size_t>(worker)].data;
      lock.unlock();
      const std::int64_t begin = band * job.count / job.bands;
      const std::int64_t end = (band + 1) * job.count / job.bands;
      tInsideBand = true;
      job.body(job.context, begin, end, area);
      tInsideBand = false;
      lock.lock();
      if (++job_.done == job_.bands) {
        finished_.notify_one();
      }
    }
  }

  void WorkerLoop(int index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) {
        return;
      }
      seen = generation_;
      if (index < job_.helpers) {
        RunBandsOf(index, lock);
      }
    }
  }

  std::mutex holder_;  // held by the one call that uses the workers
  std::mutex mutex_;   // guards everything below
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
  std::vector<WorkArea> areas_;
  Job job_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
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
