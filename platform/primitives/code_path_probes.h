// Test seam that shows which vector code the point-wise primitives really
// ran: the code path of their latest row, and how many rows were streamed.
#pragma once

#include <cstdint>

namespace primitives_testing {

// Starts the recording below; rows are not watched until then.
void WatchRows();

// The Highway target (HWY_AVX2, HWY_SCALAR, ...) on which the latest row of
// a point-wise kernel ran; 0 once taken, until the next such row.
int64_t TakeRowCodePath();

// Rows written with streaming stores since the program started.
long long StreamedRows();

}  // namespace primitives_testing
