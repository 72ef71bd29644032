// Memory regions behind planes and blocks. Regions of a quarter megabyte
// and more are kept after their release and handed out again for a request
// of their size: on the machines we run on, first touching fresh pages
// costs many times a whole pass over the plane, and every frame allocates
// and frees the same planes.
#pragma once

#include <cstddef>

namespace umbrix_primitives {

// A region of at least `bytes`, 64-byte aligned; its true size in
// `capacity`. Null when memory is short.
void* ObtainRegion(std::size_t bytes, std::size_t* capacity);

// Gives back a region that ObtainRegion handed out with this capacity.
void ReturnRegion(void* region, std::size_t capacity);

// Bytes of released regions kept for reuse. With the regions in use they
// stay within an eighth above the most bytes that were in use at once.
std::size_t RetainedRegionBytes();

}  // namespace umbrix_primitives
