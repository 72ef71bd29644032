/*
 * Merges src into dst in place by taking the smaller left and top and the larger right and bottom;
 * a null pointer on either side makes the call do nothing.
 */
#include "platform/host/rect_union.h"

#include <algorithm>

namespace {
bool IsEmpty(const PF_LRect& r) { return r.left >= r.right || r.top >= r.bottom; }
}  // namespace

void UnionLRect(const PF_LRect* src, PF_LRect* dst) {
  if (!src || !dst) return;
  if (IsEmpty(*dst)) {
    *dst = *src;
  } else if (!IsEmpty(*src)) {
    // For example, dst {0, 0, 10, 10} and src {5, -2, 20, 8} give {0, -2, 20, 10}.
    dst->left = std::min(dst->left, src->left);
    dst->top = std::min(dst->top, src->top);
    dst->right = std::max(dst->right, src->right);
    dst->bottom = std::max(dst->bottom, src->bottom);
  }
}
