// Test seam over the plane and block allocators, so that every path that
// fails part-way through an allocation can be driven and proven leak-free.
#pragma once

namespace primitives_testing {

// The n-th following call of ippiMalloc_32f_C1 or ippMalloc (1-based) returns
// null as if memory were short; 0 disarms. One-shot.
void FailAllocationAt(int n);

// Planes and blocks handed out and not yet released.
long LiveAllocations();

}  // namespace primitives_testing
