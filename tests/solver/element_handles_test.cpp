#include "solver/element_handles.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// Handles lie in blocks of 1024; the walk must cross from block to block, end at the last
// handle, and the step marks must find the handle after a step that ends on a block's edge.
TEST(ElementHandles, TheWalkCrossesBlocksAndEndsAtTheTail) {
  for (int total : {1, 1023, 1024, 1025, 2048, 3001}) {
    ElementHandleList list;
    std::vector<double> values(static_cast<std::size_t>(total));
    std::vector<ElementHandle*> made;
    for (int i = 0; i < total; ++i) {
      ElementHandle* h = list.NewNode();
      ASSERT_NE(h, nullptr);
      h->value = &values[static_cast<std::size_t>(i)];
      made.push_back(h);
      if (i == 1023) list.MarkStep(0);  // the last handle of the first block
    }
    list.MarkStep(1);
    int walked = 0;
    for (ElementHandle* h = list.head(); h; h = h->next, ++walked) {
      ASSERT_LT(walked, total) << total;
      EXPECT_EQ(h, made[static_cast<std::size_t>(walked)]);
      EXPECT_EQ(h->value, &values[static_cast<std::size_t>(walked)]);
    }
    EXPECT_EQ(walked, total);
    EXPECT_EQ(list.count(), total);
    EXPECT_EQ(list.tail(), made.back());
    EXPECT_EQ(list.tail()->next, nullptr);
    EXPECT_EQ(list.CursorAfter(1), nullptr);
    if (total > 1024) {
      EXPECT_EQ(list.CursorAfter(0), made[1024]) << total;
      double* const* second = list.StepValues(1);
      ASSERT_NE(second, nullptr);
      for (int i = 1024; i < total; ++i) EXPECT_EQ(second[i - 1024], &values[static_cast<std::size_t>(i)]);
    }
  }
}

// A handle made before the next block exists ends the walk until that block's first
// handle is made; then it leads there.
TEST(ElementHandles, AHandleMadeLaterJoinsTheWalk) {
  ElementHandleList list;
  double a = 0, b = 0;
  for (int i = 0; i < 1024; ++i) list.NewNode()->value = &a;
  ElementHandle* last = list.tail();
  EXPECT_EQ(last->next, nullptr);
  ElementHandle* next = list.NewNode();
  next->value = &b;
  EXPECT_EQ(last->next, next);
  EXPECT_EQ(next->next, nullptr);
  list.Clear();
  EXPECT_EQ(list.head(), nullptr);
  EXPECT_EQ(list.count(), 0);
  list.NewNode()->value = &b;
  EXPECT_EQ(list.head()->next, nullptr);
}

}  // namespace
}  // namespace qv
