#include "solver/element_handles.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// The array grows (and may move) while handles are added: every handle keeps its value in
// order, the walk ends at end(), and the step marks find the handle after a step whether
// the step ends on the array's first capacity or not.
TEST(ElementHandles, TheHandlesKeepTheirOrderWhileTheArrayGrows) {
  for (int total : {1, 511, 512, 513, 1024, 1025, 3001, 100000}) {
    ElementHandleList list;
    std::vector<double> values(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
      ElementHandle* h = list.NewNode();
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->value, nullptr);
      h->value = &values[static_cast<std::size_t>(i)];
      if (i == 511) list.MarkStep(0);  // the last handle of the first capacity
    }
    list.MarkStep(1);
    int walked = 0;
    for (ElementHandle* h = list.head(); h != list.end(); ++h, ++walked) {
      ASSERT_LT(walked, total) << total;
      EXPECT_EQ(h->value, &values[static_cast<std::size_t>(walked)]);
    }
    EXPECT_EQ(walked, total);
    EXPECT_EQ(list.count(), total);
    EXPECT_EQ(list.tail() + 1, list.end());
    EXPECT_EQ(list.tail()->value, &values.back());
    EXPECT_EQ(list.CursorAfter(1), list.end());
    if (total > 512) {
      EXPECT_EQ(list.CursorAfter(0), list.head() + 512) << total;
      const ElementHandle* second = list.StepValues(1);
      ASSERT_NE(second, nullptr);
      for (int i = 512; i < total; ++i) EXPECT_EQ(second[i - 512].value, &values[static_cast<std::size_t>(i)]);
    } else if (total < 512) {
      EXPECT_EQ(list.StepValues(0), nullptr) << "a step with no handles";
      EXPECT_EQ(list.StepValues(1), list.head());
    }
  }
}

// A step never marked and a step before any handle stand at the head; a cleared list has
// no handles and a new serial, and takes new ones from the start.
TEST(ElementHandles, StepsAndClearing) {
  ElementHandleList list;
  double a = 0, b = 0;
  EXPECT_EQ(list.head(), nullptr);
  EXPECT_EQ(list.tail(), nullptr);
  EXPECT_EQ(list.head(), list.end());
  list.MarkStep(0);
  for (int i = 0; i < 600; ++i) list.NewNode()->value = &a;
  list.MarkStep(2);
  EXPECT_EQ(list.CursorAfter(0), list.head());
  EXPECT_EQ(list.CursorAfter(1), list.head()) << "a step left unmarked ends where none began";
  EXPECT_EQ(list.CursorAfter(2), list.end());
  EXPECT_EQ(list.CursorAfter(7), list.head()) << "a step past the marks";
  EXPECT_EQ(list.StepValues(1), nullptr);
  const std::uint64_t serial = list.serial();
  list.Clear();
  EXPECT_NE(list.serial(), serial);
  EXPECT_EQ(list.head(), nullptr);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.CursorAfter(2), nullptr);
  list.NewNode()->value = &b;
  EXPECT_EQ(list.head()->value, &b);
  EXPECT_EQ(list.head() + 1, list.end());
}

}  // namespace
}  // namespace qv
