/*
 * Checks the look-ups from node numbers to names and back on a small hand-made name table.
 */
#include <gtest/gtest.h>

#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "core/state_registry.h"

namespace qv {
namespace {

class NodeNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // Each entry holds name, node, scope and page, and the tests refer to entries by index. Their
    // order matters too: OUT and ALIAS both name node 2 on page 0, and the later one is the last
    // entry.
    CompilerNodes().g_nodeNames = {
        {"0", 0, 1, 0},     {"IN", 1, 1, 0},     {"OUT", 2, 1, 0},   {"X1.MID", 3, 2, 0},
        {"VCC", 3, 1, 0},   {"OUT", 2, 1, 1},    {"X1.A.B", 4, 2, 0}, {"ALIAS", 2, 1, 0}};
    // Indexed by scope: scope 2 has the path X1 and its length 2, which turns X1.A.B into A.B.
    CompilerNodes().scopePaths = {{-1, "", 0}, {-1, "", 0}, {-1, "X1", 2}};
  }
  void TearDown() override { ResetAllState(); }
};

TEST_F(NodeNames, NameTextStripsScopesOrTakesTheLastPart) {
  EXPECT_EQ(NodeNameText(3, 2, true), "MID");
  EXPECT_EQ(NodeNameText(6, 2, true), "A.B");
  EXPECT_EQ(NodeNameText(6, 2, false), "B");
  EXPECT_EQ(NodeNameText(1, 1, true), "IN");
  EXPECT_EQ(NodeNameText(0, 2, true), "0");
  EXPECT_EQ(NodeNameText(99, 1, true), "");
}

TEST_F(NodeNames, LastOrFirstEntryOfANode) {
  EXPECT_EQ(GetNodeName(2, 1, 0, false), "ALIAS");
  EXPECT_EQ(GetNodeName(3, 1, 0, false), "VCC");
  EXPECT_EQ(GetNodeName(3, 2, 0, true), "MID");
  EXPECT_EQ(GetNodeName(3, 5, 0, false), "VCC");  // no entry of that scope: any on the page
  EXPECT_EQ(GetNodeName(7, 1, 0, false), "");
  EXPECT_EQ(GetNodeName(2, 1, 3, false), "");
}

TEST_F(NodeNames, FindEntriesByName) {
  // The name 0 is found even from scope 3 and page 7, where no entry lies, and page -1 sets no
  // page. MID is found as X1.MID from scope 2 but not from scope 1.
  struct Case {
    const char* name;
    int scope, page, entry;
  } cases[] = {{"0", 3, 7, 0},   {"out", 1, 0, 2},  {"OUT", 1, 1, 5}, {"OUT", 0, -1, 2},
               {"MID", 2, 0, 3}, {"mid", 1, 0, -1}, {"NONE", 1, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(FindNodeEntry(c.name, c.scope, c.page), c.entry) << c.name;
  EXPECT_EQ(GetNodeNumber("vcc", 1, 0), 3);
  EXPECT_EQ(GetNodeNumber("vcc", 1, 4), -1);
  // With the compiler's index, a miss is final and a hit on another page is searched on.
  CompilerNodes().nameIndex = [](std::string_view n) { return n == "OUT" ? 2 : -1; };
  EXPECT_EQ(FindNodeEntry("OUT", 1, 1), 5);
  // The table does hold IN as entry 1; the index's -1 is taken without a scan.
  EXPECT_EQ(FindNodeEntry("IN", 1, 0), -1);
}

}  // namespace
}  // namespace qv
