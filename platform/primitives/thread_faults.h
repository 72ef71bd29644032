// Test seam over the worker pool's thread creation, so that a process that
// may start no more threads can be driven.
#pragma once

namespace primitives_testing {

// While set, the pool starts no new worker, as if the system refused every
// thread; workers already running go on taking part.
void RefuseNewThreads(bool refuse);

}  // namespace primitives_testing
