// The worker pool behind RunBands. Each worker sleeps on its own condition
// variable between calls, and a call wakes only the workers it can use.
// Bands are handed out by a ticket that carries the call's generation, not
// under the lock, so the caller and the workers never queue for it while
// they work, and a worker that wakes late only ever joins the current call.
//
// The module is a guest in its host's process, so the pool also survives
// what the host does around it: a fork (the child gets a fresh, empty
// pool), a call after the module's exit-time clean-up (it runs on the
// calling thread), threads the system refuses (the call runs on those that
// exist) and a band that throws (the call rethrows once all its bands end).
#include "platform/primitives/parallel.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "platform/primitives/thread_faults.h"

namespace umbrix_primitives {
namespace {

constexpr std::int64_t kBandsPerThread = 4;
constexpr std::size_t kAreaAlign = 64;
constexpr int kMaxWorkers = kMaxThreads - 1;  // the calling thread is the other one

std::atomic<int> gOverride{0};
std::atomic<bool> gRefuseThreads{false};
thread_local bool tInsideBand = false;

// Marks the thread as running a band for the band's whole life, unwinding included.
struct InsideBand {
  InsideBand() : outer(tInsideBand) { tInsideBand = true; }
  ~InsideBand() { tInsideBand = outer; }
  const bool outer;
  InsideBand(const InsideBand&) = delete;
  InsideBand& operator=(const InsideBand&) = delete;
};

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

class Pool;

struct Worker {
  Pool* pool = nullptr;
  int slot = 0;
  pthread_t thread{};
  void* area = nullptr;  // changed only while no call has bands out
  std::size_t areaBytes = 0;
  std::condition_variable wake;
  std::uint64_t called = 0;  // the last call that wants this worker; under the pool's mutex
};

class Pool {
 public:
  // False when another call holds the pool, the pool is closed, or no
  // worker can be had; the caller then runs everything itself.
  bool Run(std::int64_t bands, int threads, std::size_t areaBytes, std::int64_t count, BandBody body,
           const void* context) {
    std::unique_lock<std::mutex> held(holder_, std::try_to_lock);
    if (!held.owns_lock() || closed_) {
      return false;
    }
    const int helpers = Provide(static_cast<int>(std::min<std::int64_t>(threads, bands)) - 1, areaBytes);
    if (helpers <= 0) {
      return false;
    }
    const Job job{body, context, count, bands};
    std::uint32_t generation = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
      generation = static_cast<std::uint32_t>(++generation_);
      for (int i = 0; i < helpers; ++i) {
        workers_[static_cast<std::size_t>(i)].called = generation_;
      }
      done_.store(0, std::memory_order_relaxed);
      failed_.store(false, std::memory_order_relaxed);
      ticket_.store(std::uint64_t{generation} << 32, std::memory_order_release);
    }
    // Woken outside the lock, so that none of them wakes only to wait for it.
    for (int i = 0; i < helpers; ++i) {
      workers_[static_cast<std::size_t>(i)].wake.notify_one();
    }
    RunBandsOf(/*slot=*/-1, generation, job);
    std::exception_ptr failure;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      finished_.wait(lock, [this, bands] { return done_.load(std::memory_order_acquire) == bands; });
      failure = std::move(failure_);
      failure_ = nullptr;
    }
    if (failure) {
      std::rethrow_exception(failure);
    }
    return true;
  }

  // At unload or exit: waits for the call in progress, joins the workers and
  // frees their areas. Later calls run on their calling thread.
  void Close() {
    std::lock_guard<std::mutex> held(holder_);
    if (closed_) {
      return;
    }
    closed_ = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    for (int i = 0; i < started_; ++i) {
      workers_[static_cast<std::size_t>(i)].wake.notify_one();
    }
    for (int i = 0; i < started_; ++i) {
      pthread_join(workers_[static_cast<std::size_t>(i)].thread, nullptr);
    }
    FreeAreas();
    started_ = 0;
  }

  // Around a fork: no call is half-published while the process is copied.
  void HoldForFork() {
    holder_.lock();
    mutex_.lock();
  }
  void ReleaseAfterFork() {
    mutex_.unlock();
    holder_.unlock();
  }

  // In the child of a fork, whose only thread is the one that forked: the
  // workers are not there, so the pool starts again with none, its locks
  // and condition variables new. What the old one allocated is freed.
  static Pool* StartAfreshInChild(Pool* old, void* storage) {
    const bool closed = old->closed_;
    old->FreeAreas();
    Pool* fresh = new (storage) Pool;
    fresh->closed_ = closed;
    return fresh;
  }

 private:
  struct Job {
    BandBody body = nullptr;
    const void* context = nullptr;
    std::int64_t count = 0;
    std::int64_t bands = 0;
  };

  // Workers able to take part, up to `wanted`, with their areas; made on the
  // calling thread before the call is published, so that a worker never
  // allocates. Refused threads or areas leave fewer, and nothing grows.
  int Provide(int wanted, std::size_t areaBytes) {
    while (started_ < wanted && !gRefuseThreads.load(std::memory_order_relaxed)) {
      Worker& worker = workers_[static_cast<std::size_t>(started_)];
      worker.pool = this;
      worker.slot = started_;
      if (pthread_create(&worker.thread, nullptr, &Pool::WorkerMain, &worker) != 0) {
        break;
      }
      ++started_;
    }
    const int usable = std::min(started_, wanted);
    if (areaBytes == 0) {
      return usable;
    }
    const std::size_t rounded = (areaBytes + kAreaAlign - 1) / kAreaAlign * kAreaAlign;
    for (int i = 0; i < usable; ++i) {
      Worker& worker = workers_[static_cast<std::size_t>(i)];
      if (worker.areaBytes >= rounded) {
        continue;
      }
      void* grown = std::aligned_alloc(kAreaAlign, rounded);
      if (grown == nullptr) {
        return i;
      }
      std::free(worker.area);
      worker.area = grown;
      worker.areaBytes = rounded;
    }
    return usable;
  }

  void FreeAreas() {
    for (Worker& worker : workers_) {
      std::free(worker.area);
      worker.area = nullptr;
      worker.areaBytes = 0;
    }
  }

  // Takes bands of call `generation` until none is left; slot -1 is the
  // calling thread, slots from 0 the workers. Bands are claimed from a
  // ticket that carries the call's generation beside the next band, so a
  // worker that wakes late can only find the current call's bands, or none.
  // A band that throws is recorded; the call's later bands are then skipped.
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
      if (!failed_.load(std::memory_order_relaxed)) {
        // Read only now: no area changes while a call has bands out.
        void* area = slot < 0 ? nullptr : workers_[static_cast<std::size_t>(slot)].area;
        const std::int64_t begin = band * job.count / job.bands;
        const std::int64_t end = (band + 1) * job.count / job.bands;
        try {
          const InsideBand inside;
          job.body(job.context, begin, end, area);
        } catch (...) {
          std::lock_guard<std::mutex> lock(mutex_);
          if (!failure_) {
            failure_ = std::current_exception();
          }
          failed_.store(true, std::memory_order_relaxed);
        }
      }
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == job.bands) {
        // Under the lock, so the caller cannot miss it between its test and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_one();
      }
      ticket = ticket_.load(std::memory_order_acquire);
    }
  }

  static void* WorkerMain(void* worker) {
    Worker& me = *static_cast<Worker*>(worker);
    me.pool->WorkerLoop(me);
    return nullptr;
  }

  void WorkerLoop(Worker& me) {
    std::uint64_t seen = 0;
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        me.wake.wait(lock, [&] { return stopping_ || me.called != seen; });
        if (stopping_) {
          return;
        }
        seen = me.called;
        job = job_;  // of a later call than `seen` when this worker woke late: it then finds no bands
      }
      RunBandsOf(me.slot, static_cast<std::uint32_t>(seen), job);
    }
  }

  std::mutex holder_;  // held by the one call that uses the workers, and by Close
  std::mutex mutex_;   // guards job_, generation_, stopping_, failure_ and each worker's `called`
  std::condition_variable finished_;
  std::array<Worker, kMaxWorkers> workers_;
  int started_ = 0;     // workers running, slots 0 .. started_-1; changed by the holder only
  bool closed_ = false;  // under holder_
  Job job_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;           // the current call's first exception
  std::atomic<bool> failed_{false};      // set with failure_, read without the lock
  std::atomic<std::uint64_t> ticket_{0};  // generation << 32 | next band
  std::atomic<std::int64_t> done_{0};     // bands of the current call ended
};

// The pool is never destroyed, only closed: a late call from a host's own
// exit-time clean-up still finds its locks, and a forked child builds a
// fresh one in the same place.
alignas(Pool) unsigned char gPoolStorage[sizeof(Pool)];
Pool* gPool = nullptr;

void PrepareFork() { gPool->HoldForFork(); }
void ParentAfterFork() { gPool->ReleaseAfterFork(); }
void ChildAfterFork() { gPool = Pool::StartAfreshInChild(gPool, gPoolStorage); }

// Made when the module loads, closed when it unloads or the process exits,
// which is when no thread of ours may outlive it.
struct PoolLifetime {
  PoolLifetime() {
    gPool = new (gPoolStorage) Pool;
    // Refused only when memory is short; forks are then unguarded.
    pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork);
  }
  ~PoolLifetime() { gPool->Close(); }
  PoolLifetime(const PoolLifetime&) = delete;
  PoolLifetime& operator=(const PoolLifetime&) = delete;
} gPoolLifetime;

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
  if (bands > 1 && gPool != nullptr && gPool->Run(bands, threads, split.workAreaBytes, split.count, body, context)) {
    return;
  }
  body(context, 0, split.count, nullptr);
}

}  // namespace umbrix_primitives

namespace primitives_testing {

void RefuseNewThreads(bool refuse) {
  umbrix_primitives::gRefuseThreads.store(refuse, std::memory_order_relaxed);
}

}  // namespace primitives_testing
