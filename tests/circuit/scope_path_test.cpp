// Instance paths put together from each scope's local name and caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/scope_path.h"

namespace qv {
namespace {

struct ScopePathRow {
  std::string local;
  int caller;
};

// 0 and 1 are the global and top scopes; 2 X1 (top), 3 X1.XA, 4 X1.XA.R (a local name
// with a point stays whole), 5 a row whose caller is made after it (not followed), 6 a
// row without a name yet, 7 a row called from the unnamed one.
const std::vector<ScopePathRow> kScopePathRows = {{"'QVLTINC'", -1}, {"", -1}, {"X1", 1},  {"XA", 2},
                                                  {"R.S", 3},        {"XB", 7}, {"", 2},    {"XC", 6}};

std::string PathOf(int scope) {
  std::string out = "<";
  AppendScopePath(
      scope, [](int row) { return std::string_view(kScopePathRows[static_cast<std::size_t>(row)].local); },
      [](int row) { return kScopePathRows[static_cast<std::size_t>(row)].caller; }, out);
  return out;
}

bool PathIs(int scope, std::string_view text, bool ignoreCase) {
  return ScopePathEquals(
      scope, text, ignoreCase, [](int row) { return std::string_view(kScopePathRows[static_cast<std::size_t>(row)].local); },
      [](int row) { return kScopePathRows[static_cast<std::size_t>(row)].caller; });
}

TEST(ScopePaths, CallersNamesJoinedByPoints) {
  EXPECT_EQ(PathOf(0), "<'QVLTINC'");
  EXPECT_EQ(PathOf(1), "<");
  EXPECT_EQ(PathOf(2), "<X1");
  EXPECT_EQ(PathOf(3), "<X1.XA");
  EXPECT_EQ(PathOf(4), "<X1.XA.R.S");
  EXPECT_EQ(PathOf(5), "<XB");
  EXPECT_EQ(PathOf(6), "<");
  EXPECT_EQ(PathOf(7), "<XC");
}

TEST(ScopePaths, ComparedWholeAndOnlyWhole) {
  struct Case {
    int scope;
    const char* text;
    bool ignoreCase;
    bool same;
  };
  const Case cases[] = {
      {3, "X1.XA", false, true},      {3, "x1.xa", true, true},       {3, "x1.xa", false, false},
      {3, "X1XA", false, false},      {3, "Y1.XA", false, false},     {3, "XA", false, false},
      {3, "Z.X1.XA", false, false},   {3, ".X1.XA", false, false},    {3, "X1.XA.", false, false},
      {4, "X1.XA.R.S", false, true},  {4, "X1.XA.R", false, false},   {1, "", false, true},
      {1, "X1", false, false},        {2, "X1", false, true},         {7, "XC", false, true},
      {0, "'QVLTINC'", false, true},  {5, "XB", false, true},         {5, "X1.XB", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathIs(c.scope, c.text, c.ignoreCase), c.same) << c.scope << " " << c.text;
}

}  // namespace
}  // namespace qv
