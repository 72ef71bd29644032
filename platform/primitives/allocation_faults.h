// Test seam over the plane and block allocators, so that every path that
// fails part-way through an allocation can be driven and proven leak-free.
#pragma once

namespace primitives_testing {

// The n-th following call of ippiMalloc_32f_C1 or ippMalloc (1-based) returns
// null as if memory were short; 0 disarms. One-shot.
void FailAllocationAt(int n);

// Planes and blocks handed out and not yet released.
long LiveAllocations();

// Bytes of those planes and blocks (as requested, plane padding included),
// and the most that were live at once since the last ResetPeakBytes, which
// restarts the peak from the bytes live now. Counters, cheap to keep.
long long LiveBytes();
long long PeakBytes();
void ResetPeakBytes();

}  // namespace primitives_testing
