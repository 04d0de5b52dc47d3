// The pending digital changes: ticks scheduled long ahead with a change each (a clock's
// edges) that fill up with the changes of a chain when their time comes keep every change
// in the order it came, and once the first tick has grown its storage, the ticks after it
// take the storage of the ticks already taken instead of asking the heap at each step.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "digital/event_queue.h"
#include "tests/support/heap_request_counter.h"

namespace qv {
namespace {

TEST(PendingChanges, TicksFilledWhenTheirTimeComesKeepTheOrderAndReuseStorage) {
  ResetAllState();
  constexpr int kTicks = 200, kChanges = 500;
  for (int k = 0; k < kTicks; ++k)
    ASSERT_EQ(QueueChange(10 * (k + 1), QueuedChange{.node = 1, .primitive = 1, .value = 1}, false), kMsgOk);
  long before = 0;
  int misplaced = 0;
  for (int k = 0; k < kTicks; ++k) {
    if (k == 1) before = test::g_heapRequests.load();
    const int tick = 10 * (k + 1);
    for (int c = 0; c < kChanges; ++c)
      ASSERT_EQ(QueueChange(tick, QueuedChange{.node = 2 + c, .primitive = 2 + c, .value = 0}, false), kMsgOk);
    ChangeBuckets& pending = PendingChanges();
    auto first = pending.begin();
    ASSERT_EQ(ChangeBuckets::Tick(first), tick);
    const ChangeBucket& bucket = pending.Bucket(first);
    ASSERT_EQ(bucket.size(), static_cast<std::size_t>(kChanges + 1));
    misplaced += bucket[0].node != 1;
    for (int c = 0; c < kChanges; ++c) misplaced += bucket[static_cast<std::size_t>(c + 1)].node != 2 + c;
    RemoveBucket(first);
  }
  EXPECT_EQ(misplaced, 0);
  EXPECT_TRUE(PendingChanges().empty());
  // A tick growing its own storage would ask about ten times (1, 2, 4 ... 512 changes);
  // only the tick map's list of emptied chunks grows, a few times in all.
  EXPECT_LT(test::g_heapRequests.load() - before, kTicks / 20);
  ResetAllState();
}

}  // namespace
}  // namespace qv
