#pragma once

#include "platform/host/host_interface.h"

// dst grows to the bounding box of both. An empty dst (left >= right or
// top >= bottom) takes src; an empty src leaves dst unchanged.
void UnionLRect(const PF_LRect* src, PF_LRect* dst);
