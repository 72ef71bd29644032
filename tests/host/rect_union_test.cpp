/*
 * Checks UnionLRect against a table of rectangles. An empty destination takes the source outright,
 * an empty source leaves the destination as it was, and otherwise the destination grows to the
 * bounding box of both.
 */
#include <gtest/gtest.h>

#include "platform/host/rect_union.h"

namespace {

struct UnionCase {
  const char* name;
  PF_LRect src, dst, expected;
};

bool Same(const PF_LRect& a, const PF_LRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(UnionLRect, Table) {
  // The cases treat a rectangle as empty when left >= right or top >= bottom. For example,
  // {-5,2,3,9} with {0,-4,8,6} gives {-5,-4,8,9}.
  const UnionCase cases[] = {
      {"empty dst takes src", {1, 2, 5, 6}, {0, 0, 0, 0}, {1, 2, 5, 6}},
      {"dst with left > right takes src", {1, 2, 5, 6}, {9, 0, 3, 10}, {1, 2, 5, 6}},
      {"dst with top == bottom takes src", {1, 2, 5, 6}, {0, 4, 10, 4}, {1, 2, 5, 6}},
      {"empty dst takes even an empty src", {7, 7, 7, 9}, {0, 0, 0, 0}, {7, 7, 7, 9}},
      {"disjoint rects give the bounding box", {10, 20, 12, 25}, {0, 0, 4, 3}, {0, 0, 12, 25}},
      {"overlap grows each side once", {-5, 2, 3, 9}, {0, -4, 8, 6}, {-5, -4, 8, 9}},
      {"src inside dst changes nothing", {2, 2, 3, 3}, {0, 0, 8, 8}, {0, 0, 8, 8}},
      {"src with left == right changes nothing", {-100, -100, -100, 100}, {0, 0, 8, 8}, {0, 0, 8, 8}},
      {"src with top > bottom changes nothing", {-100, 100, 100, -100}, {0, 0, 8, 8}, {0, 0, 8, 8}},
  };
  for (const auto& c : cases) {
    PF_LRect dst = c.dst;
    UnionLRect(&c.src, &dst);
    EXPECT_TRUE(Same(dst, c.expected)) << c.name << ": got " << dst.left << "," << dst.top << "," << dst.right
                                       << "," << dst.bottom;
  }
}

}  // namespace
