/*
 * Checks the linked list that allocates its own nodes and the document lists that share its global
 * insert mode. Nodes are made by the list, linked at the head or tail, then unlinked, removed or
 * truncated, and the fixture compares the forward and backward links with the count along the way.
 * The document tests link existing objects instead and check what happens to foreign, covered and
 * deleted documents.
 */
#include "core/pooled_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document_list.h"
#include "core/mem_alloc.h"
#include "core/state_registry.h"

namespace qv {
namespace {

// The header must stay the first member: the casts between PooledListNode and Item rely on both
// having the same address.
struct Item {
  PooledListNode header;
  int value;
};

// Values in the order of destruction, which lets a test tell a node that was merely unlinked from
// one that was destroyed.
std::vector<int> g_destroyed;
void RecordDestroy(PooledListNode* node) { g_destroyed.push_back(reinterpret_cast<Item*>(node)->value); }

class PooledListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_destroyed.clear();
    list.Init();
    // Set before the first allocation, because the list makes raw nodes of this size and Item is
    // larger than its header.
    list.nodeSize = sizeof(Item);
    list.destroy = &RecordDestroy;
  }
  void TearDown() override {
    list.Clear();
    ResetAllState();
  }
  Item* Add(int value) {
    auto* item = reinterpret_cast<Item*>(list.NewNode(7));
    item->value = value;
    return item;
  }
  // Collects the values from head to tail and again from tail to head, so a link repaired in just
  // one direction shows up here.
  std::vector<int> Values() const {
    std::vector<int> v;
    for (PooledListNode* n = list.head; n; n = n->next) v.push_back(reinterpret_cast<Item*>(n)->value);
    std::vector<int> back;
    for (PooledListNode* n = list.tail; n; n = n->prev) back.insert(back.begin(), reinterpret_cast<Item*>(n)->value);
    EXPECT_EQ(v, back) << "forward and backward links disagree";
    EXPECT_EQ(static_cast<int>(v.size()), list.count);
    return v;
  }
  PooledList list;
};

TEST_F(PooledListTest, InsertModeDecidesHeadOrTail) {
  // Mode 1 puts new nodes at the head and mode 2 at the tail.
  PooledListGlobals().g_listInsertMode = 1;
  Add(1), Add(2), Add(3);
  EXPECT_EQ(Values(), (std::vector<int>{3, 2, 1}));
  // AllocNode makes a node without linking it; the caller links it afterwards.
  PooledListNode* appended = list.AllocNode(7);
  reinterpret_cast<Item*>(appended)->value = 4;
  list.Append(appended);  // Append ignores the mode
  EXPECT_EQ(Values(), (std::vector<int>{3, 2, 1, 4}));
  list.Clear();
  PooledListGlobals().g_listInsertMode = 2;
  Add(1), Add(2), Add(3);
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3}));
}

TEST_F(PooledListTest, InsertUnlinkAndRemove) {
  Item* a = Add(1);
  Item* c = Add(3);
  auto* b = reinterpret_cast<Item*>(list.AllocNode(7));
  b->value = 2;
  EXPECT_EQ(b->header.kind, 7);
  list.InsertBefore(&c->header, &b->header);
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3}));
  auto* z = reinterpret_cast<Item*>(list.AllocNode(7));
  z->value = 0;
  // With no reference node, InsertBefore links at the head and InsertAfter, below, at the tail.
  list.InsertBefore(nullptr, &z->header);
  auto* d = reinterpret_cast<Item*>(list.AllocNode(7));
  d->value = 4;
  list.InsertAfter(nullptr, &d->header);
  EXPECT_EQ(Values(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Both Unlink and Remove return the node that followed. After Unlink the node is still alive, so
  // it can be linked in again.
  EXPECT_EQ(list.Unlink(&a->header), &b->header);
  EXPECT_TRUE(g_destroyed.empty());  // Unlink does not destroy
  list.InsertAfter(&d->header, &a->header);
  EXPECT_EQ(Values(), (std::vector<int>{0, 2, 3, 4, 1}));
  EXPECT_EQ(list.Remove(&c->header), &d->header);
  EXPECT_EQ(g_destroyed, (std::vector<int>{3}));
  EXPECT_EQ(Values(), (std::vector<int>{0, 2, 4, 1}));
  EXPECT_EQ(list.Remove(nullptr), nullptr);
  list.InsertAfter(nullptr, nullptr);
  EXPECT_EQ(list.count, 4);
}

TEST_F(PooledListTest, TruncateFrom) {
  Add(1);
  PooledListNode* second = &Add(2)->header;
  Add(3);
  // The given node goes too, along with everything after it, and the tail moves back to the node
  // before it.
  list.TruncateFrom(second->next);
  EXPECT_EQ(Values(), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.tail, second);
  list.TruncateFrom(list.head);
  EXPECT_EQ(Values(), std::vector<int>{});
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  // The second node of three: it and the third go, the first stays as head and tail.
  Add(1), Add(2), Add(3);
  list.TruncateFrom(list.head->next);
  EXPECT_EQ(Values(), (std::vector<int>{1}));
  EXPECT_EQ(list.head, list.tail);
}

TEST_F(PooledListTest, ClearDestroysEveryLiveNodeOnce) {
  std::vector<Item*> items;
  for (int i = 1; i <= 101; ++i) items.push_back(Add(i));
  // A removed node is destroyed at once, so Clear must not destroy it a second time: 101 nodes
  // less one leaves 100.
  list.Remove(&items[49]->header);  // node 50
  g_destroyed.clear();
  list.Clear();
  EXPECT_EQ(g_destroyed.size(), 100u);
  EXPECT_EQ(std::count(g_destroyed.begin(), g_destroyed.end(), 50), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
}

TEST_F(PooledListTest, AllocationFailureGivesNull) {
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(list.NewNode(1), nullptr);
  // A failed allocation must leave the list as it was. Passing 0 afterwards ends the forced
  // failures.
  EXPECT_EQ(list.count, 0);
  FailNextHeapRequestsForTest(0);
  EXPECT_NE(list.NewNode(1), nullptr);
}


TEST(DocumentListTest, AddRemoveAndForeignDocuments) {
  DocumentList list;
  CDoc a, b, c;
  PooledListGlobals().g_listInsertMode = 2;
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.Remove(&c), nullptr);  // not in the list: nothing changes
  EXPECT_EQ(list.count, 2);
  // Returns the document that followed, here b. Removing a again finds nothing and leaves the
  // count alone.
  EXPECT_EQ(list.Remove(&a), &b);
  EXPECT_EQ(list.head, &b);
  EXPECT_EQ(list.Remove(&a), nullptr);
  EXPECT_EQ(list.count, 1);
  PooledListGlobals().g_listInsertMode = 1;
  list.Add(&c);
  EXPECT_EQ(list.head, &c);
  EXPECT_EQ(list.tail, &b);
  // This test has no fixture, so it resets the shared insert mode itself.
  ResetAllState();
}

// A plot document with a view that may be covered.
class WindowedPlotDoc : public CPlotListDoc {
 public:
  explicit WindowedPlotDoc(bool open, MessageId recompute = 0) : view(open), result(recompute) {}
  bool HasView() const override { return view; }
  bool IsViewVisible() const override { return view && visible; }
  MessageId Recompute() override {
    ++recomputes;
    return result;
  }
  bool view, visible = true;
  MessageId result;
  int recomputes = 0;
};

TEST(DocumentListTest, PlotRefresh) {
  // Three different cases: a is visible and returns a message, b has a covered view, and c has no
  // view and a message that must not come out.
  WindowedPlotDoc a(true, 15002), b(true), c(false, 13781);
  b.visible = false;
  PlotDocumentList plots;
  plots.Add(&a), plots.Add(&b), plots.Add(&c);
  EXPECT_EQ(plots.Refresh(true), 15002);
  EXPECT_EQ(b.recomputes, 0);  // covered: left alone
  EXPECT_EQ(c.recomputes, 0);  // no view
  // With false covered views are recomputed as well. The 0 from b must not hide the message from
  // a.
  EXPECT_EQ(plots.Refresh(false), 15002);
  EXPECT_EQ(b.recomputes, 1);
  plots.Remove(&a), plots.Remove(&b), plots.Remove(&c);
}

TEST(DocumentListTest, DeletedDocumentLeavesTheGlobalList) {
  auto* doc = new CDoc;
  g_documentList.Add(doc);
  // Counted after the add, so the test holds even if other documents are in the global list.
  const int before = g_documentList.count;
  delete doc;
  EXPECT_EQ(g_documentList.count, before - 1);
  // The pointer is just compared here; the document it pointed to is gone.
  EXPECT_FALSE(g_documentList.Contains(doc));
}

}  // namespace
}  // namespace qv
