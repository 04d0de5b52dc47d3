/*
 * Exercises the heap wrappers and the zeroing array helpers above them, with heap failures
 * injected by count. The fixture supplies a recording user interface and resets global state after
 * each test. Documents linked into g_documentList carry undo steps, the cache that a failed
 * request gives up before its single retry.
 */
#include "core/mem_alloc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/document_list.h"
#include "core/state_registry.h"
#include "core/string_handle.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

struct UndoStep {
  // Must stay the first member: list nodes are cast straight to UndoStep.
  PooledListNode header;
  int number;
};

int g_destroyedSteps = 0;
void CountDestroyedStep(PooledListNode*) { ++g_destroyedSteps; }

// A document with a given number of undo steps, linked into g_documentList.
class TestDoc : public CDoc {
 public:
  explicit TestDoc(int steps) {
    // Set before the first NewNode, so that each node has room for the number behind its header.
    undoList.nodeSize = sizeof(UndoStep);
    undoList.destroy = &CountDestroyedStep;
    for (int i = 0; i < steps; ++i) reinterpret_cast<UndoStep*>(undoList.NewNode(1))->number = i + 1;
    currentUndoStep = undoList.tail;
    g_documentList.Add(this);
  }
};

class MemAllocTest : public ::testing::Test {
 protected:
  void SetUp() override { g_destroyedSteps = 0; }
  void TearDown() override { ResetAllState(); }
  test::RecordingUi ui;
};

TEST_F(MemAllocTest, BlocksKnowTheirSize) {
  void* block = MemAlloc(37);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapBlockSize(block), 37u);
  void* grown = MemRealloc(block, 1000);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(HeapBlockSize(grown), 1000u);
  MemFree(grown);
  MemFree(nullptr);
  MemFree(g_sharedEmptyString);  // never passed to the heap
  EXPECT_EQ(HeapBlockSize(nullptr), 0u);
}

TEST_F(MemAllocTest, OneRetryAfterReleasingDocumentCaches) {
  TestDoc three(3), two(2);
  // Only the first request fails; the documents are then trimmed and the retry finds a working
  // heap.
  FailNextHeapRequestsForTest(1);
  void* block = MemAlloc(16);
  EXPECT_NE(block, nullptr);  // the retry succeeded
  ASSERT_EQ(ui.statusTexts.size(), 1u);
  EXPECT_EQ(ui.statusTexts[0], "FreeUp");
  EXPECT_EQ(three.undoList.count, 1);  // only the first step survives
  EXPECT_EQ(reinterpret_cast<UndoStep*>(three.undoList.head)->number, 1);
  EXPECT_EQ(three.currentUndoStep, three.undoList.head);  // never left dangling
  EXPECT_EQ(two.undoList.count, 0);    // 2 steps or fewer: all gone
  EXPECT_EQ(two.currentUndoStep, nullptr);
  // Two steps go from the document with three and both from the one with two: 2 + 2 = 4.
  EXPECT_EQ(g_destroyedSteps, 4);
  MemFree(block);
}

TEST_F(MemAllocTest, SecondFailureGivesNull) {
  // Two failures are needed, one for the request and one for its retry.
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(MemAlloc(16), nullptr);
  void* block = MemAlloc(8);
  std::memcpy(block, "1234567", 8);
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(MemRealloc(block, 4096), nullptr);
  EXPECT_STREQ(static_cast<char*>(block), "1234567");  // old block untouched
  MemFree(block);
}

TEST_F(MemAllocTest, AllocZeroedArray) {
  int* values = nullptr;
  ASSERT_NE(AllocZeroedArray(values, 4), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], 0);
  EXPECT_EQ(AllocZeroedArray(values, 0), nullptr);  // old block freed, handle null
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(AllocZeroedArray(values, SIZE_MAX / 2, 4), nullptr);  // overflowing product
}

TEST_F(MemAllocTest, ResizeZeroedZeroesAddedBytesAndKeepsBlockOnFailure) {
  unsigned char* bytes = nullptr;
  ASSERT_NE(ResizeZeroed(bytes, 4, 0), nullptr);
  std::memset(bytes, 7, 4);
  // The last argument is the size already in use, so bytes 0 to 3 keep their 7 and only 4 to 7 are
  // cleared.
  ASSERT_NE(ResizeZeroed(bytes, 8, 4), nullptr);
  EXPECT_EQ(bytes[3], 7);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(bytes[i], 0);
  unsigned char* before = bytes;
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(ResizeZeroed(bytes, 64, 8), nullptr);
  EXPECT_EQ(bytes, before);
  MemFree(bytes);
  // A local handle, so the reallocation replaces this pointer and not the global one.
  char* shared = g_sharedEmptyString;
  ASSERT_NE(ReallocHandle(shared, 10), nullptr);  // the shared text counts as none
  EXPECT_NE(shared, g_sharedEmptyString);
  MemFree(shared);
}

}  // namespace
}  // namespace qv
