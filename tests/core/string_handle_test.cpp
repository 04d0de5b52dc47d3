/*
 * Exercises two kinds of text holder: a handle whose text is a heap copy or one shared empty
 * string, and small strings that keep short text inline and longer text on the heap. The handle
 * tests share a fixture that frees the handle and resets the global state after each test. The
 * small-string test runs once per type, taking its limits from the size of the inline array.
 */
#include "core/string_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/mem_alloc.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class StringHandleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeStringHandle(handle);
    ResetAllState();
  }
  StringHandle handle;
  test::RecordingUi ui;  // MemAlloc's "FreeUp" status text goes here
};

TEST_F(StringHandleTest, EmptyTextIsTheSharedEmptyString) {
  EXPECT_EQ(AssignStringHandle(handle, ""), g_sharedEmptyString);
  EXPECT_EQ(AssignStringHandle(handle, g_sharedEmptyString), g_sharedEmptyString);
  EXPECT_EQ(HeapBlockSize(handle.text), 2u);
  EXPECT_EQ(FreeStringHandle(handle), nullptr);
  EXPECT_EQ(handle.text, nullptr);
  EXPECT_EQ(ResetStringHandle(handle), g_sharedEmptyString);
}

TEST_F(StringHandleTest, AssignCopiesAndAcceptsItsOwnText) {
  AssignStringHandle(handle, "R1");
  EXPECT_STREQ(handle.c_str(), "R1");
  EXPECT_EQ(HeapBlockSize(handle.text), 3u);
  // The source "1" lies inside the block being replaced, so it must be read before that block is
  // released.
  AssignStringHandle(handle, handle.text + 1);  // source inside the old block
  EXPECT_STREQ(handle.c_str(), "1");
}

template <typename T>
class SmallStringTest : public ::testing::Test {};
using SmallStringTypes = ::testing::Types<SmallString, SmallString12>;
TYPED_TEST_SUITE(SmallStringTest, SmallStringTypes);

TYPED_TEST(SmallStringTest, InlineUpToCapacityThenHeap) {
  TypeParam s;
  const std::size_t inlineMax = sizeof(s.inlineText) - 1;  // 7 or 11
  std::string fits(inlineMax, 'a'), longer(inlineMax + 1, 'b');
  EXPECT_STREQ(s.c_str(), "");
  s.Set(fits.c_str());
  EXPECT_FALSE(s.IsHeap());
  EXPECT_EQ(s.text, s.inlineText);
  EXPECT_EQ(s.c_str(), fits);
  s.Set(longer.c_str());
  EXPECT_TRUE(s.IsHeap());
  EXPECT_STREQ(s.inlineText, "");
  EXPECT_EQ(s.c_str(), longer);
  // Cutting 3 off a heap text of 8 or 12 characters leaves 5 or 9, which fits inline again, so the
  // text must be copied out of the heap block before that is freed.
  s.Set(s.c_str() + 3);  // a part of its own heap text
  EXPECT_EQ(s.c_str(), longer.substr(3));
  s.Set("x");  // a short text after a long one frees the heap copy
  EXPECT_FALSE(s.IsHeap());
  EXPECT_STREQ(s.c_str(), "x");
  s.Set(nullptr);
  // After a null the raw pointer is null while c_str() still gives an empty text, so readers
  // should go through c_str().
  EXPECT_EQ(s.text, nullptr);
  EXPECT_STREQ(s.c_str(), "");
  s.Format("%s-%d", "Q", 12);
  EXPECT_STREQ(s.c_str(), "Q-12");
  std::string big(80, 'z');
  s.Format("%s", big.c_str());
  EXPECT_EQ(s.c_str(), big);
  s.Free();
  EXPECT_EQ(s.text, nullptr);
}

}  // namespace
}  // namespace qv
