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
  EXPECT_TRUE(handle.IsNull());
  EXPECT_EQ(ResetStringHandle(handle), g_sharedEmptyString);
}

TEST_F(StringHandleTest, AssignCopiesAndAcceptsItsOwnText) {
  AssignStringHandle(handle, "R1");
  EXPECT_STREQ(handle.c_str(), "R1");
  EXPECT_EQ(HeapBlockSize(handle.text), 3u);
  AssignStringHandle(handle, handle.text + 1);  // source inside the old block
  EXPECT_STREQ(handle.c_str(), "1");
}

TEST_F(StringHandleTest, AppendInsertAndGrow) {
  AppendStringHandle(handle, "abc");  // null handle: fresh block
  AppendCharStringHandle(handle, 'd');
  InsertStringHandle(handle, 1, "XY");
  EXPECT_STREQ(handle.c_str(), "aXYbcd");
  InsertStringHandle(handle, 100, "!");  // past the end appends
  EXPECT_STREQ(handle.c_str(), "aXYbcd!");
  AppendStringHandle(handle, handle.text);  // appending its own text
  EXPECT_STREQ(handle.c_str(), "aXYbcd!aXYbcd!");
  ResetStringHandle(handle);
  AppendStringHandle(handle, "z");  // shared handle: fresh block, never written in place
  EXPECT_STREQ(handle.c_str(), "z");
  EXPECT_STREQ(g_sharedEmptyString, "");
}

TEST_F(StringHandleTest, FailedAppendKeepsTheOldText) {
  AssignStringHandle(handle, "keep me");
  char* before = handle.text;
  FailNextHeapRequestsForTest(2);  // the reallocation and its retry both fail
  EXPECT_EQ(AppendStringHandle(handle, " and more"), nullptr);
  EXPECT_EQ(handle.text, before);
  EXPECT_STREQ(handle.c_str(), "keep me");
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(AppendCharStringHandle(handle, '!'), nullptr);
  EXPECT_STREQ(handle.c_str(), "keep me");
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(InsertStringHandle(handle, 0, ">"), nullptr);
  EXPECT_STREQ(handle.c_str(), "keep me");
  EXPECT_STREQ(AppendStringHandle(handle, "."), "keep me.");  // works again afterwards
}

TEST_F(StringHandleTest, FormatUsesLocalBufferUpTo999Characters) {
  for (std::size_t length : {0u, 5u, 999u, 1000u, 5000u}) {
    std::string expected(length, 'q');
    FormatStringHandle(handle, "%s", expected.c_str());
    EXPECT_EQ(handle.view(), expected) << length;
    if (length == 0) EXPECT_EQ(handle.text, g_sharedEmptyString);
    else EXPECT_EQ(HeapBlockSize(handle.text), length + 1) << length;
  }
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(FormatStringHandle(handle, "%d", 5), nullptr);
  EXPECT_TRUE(handle.IsNull());
}

TEST_F(StringHandleTest, AppendFormat) {
  AssignStringHandle(handle, "V(");
  AppendFormatStringHandle(handle, "%d,%s)", 2, "OUT");
  EXPECT_STREQ(handle.c_str(), "V(2,OUT)");
  std::string longText(1500, 'x');
  AppendFormatStringHandle(handle, "%s", longText.c_str());
  EXPECT_EQ(handle.view(), "V(2,OUT)" + longText);
}

TEST_F(StringHandleTest, ReplaceCaretWithDoubleStar) {
  struct Case {
    const char* input;
    const char* expected;
    bool replaced;
  } cases[] = {
      {"a^2", "a**2", true},
      {"a^b^c", "a**b**c", true},
      {"^a^b", "^a^b", false},
      {"abc", "abc", false},
  };
  for (const Case& c : cases) {
    AssignStringHandle(handle, c.input);
    EXPECT_EQ(ReplaceCharWithText(handle, '^', "**"), c.replaced) << c.input;
    EXPECT_STREQ(handle.c_str(), c.expected) << c.input;
  }
  AssignStringHandle(handle, "a^b");
  EXPECT_FALSE(ReplaceCharWithText(handle, '^', "^^"));  // would never end
}

TEST_F(StringHandleTest, DuplicatesAndCopies) {
  char* d = DuplicateTextN("abcdef", 3);
  EXPECT_STREQ(d, "abc");
  MemFree(d);
  d = DuplicateTextN("ab", -4);
  EXPECT_STREQ(d, "");
  MemFree(d);
  d = DuplicateTextN("ab", 10);
  EXPECT_STREQ(d, "ab");
  MemFree(d);
  char* n = NewStringCopy("xyz");
  EXPECT_STREQ(n, "xyz");
  delete[] n;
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
  s.Set(s.c_str() + 3);  // a part of its own heap text
  EXPECT_EQ(s.c_str(), longer.substr(3));
  s.Set("x");  // a short text after a long one frees the heap copy
  EXPECT_FALSE(s.IsHeap());
  EXPECT_STREQ(s.c_str(), "x");
  s.Set(nullptr);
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
