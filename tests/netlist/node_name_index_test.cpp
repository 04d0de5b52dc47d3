#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/reader/node_name_index.h"
#include "netlist/statements/text_node.h"
#include "tests/netlist/expand_fixture.h"
#include "tests/netlist/hand_scopes.h"

namespace qv::test {
namespace {

// Run with every hash bit (rows told apart by their hashes) and with none (every name's
// hash collides with every other's, so each answer rests on comparing the names), and with
// every prefixed name kept by scope (0), names up to 5 characters kept whole (X1.N whole,
// X1.X2.N by scope), and the program's length (all of these whole).
class NodeNameIndexTest : public ::testing::TestWithParam<std::tuple<std::uint64_t, std::size_t>> {
 protected:
  void SetUp() override {
    // X1.A extends X1; Y9 is called from X1.X2 but its path does not extend the caller's.
    scopes_.rows = {{"", -1}, {"", -1}, {"X1", 1}, {"X1.X2", 2}, {"X1.A", 2}, {"Y9", 3}};
    Add("0", 1);
  }
  // A new entry named as the text reader names it: scope 1 and global names whole, others
  // by scope and local name.
  int Add(const std::string& local, int scope) {
    const std::string whole = scope == 1 ? local : scopes_.rows[static_cast<std::size_t>(scope)].first + "." + local;
    table_.push_back(NodeNameEntry{whole, static_cast<int>(table_.size()), static_cast<std::int16_t>(scope), 0});
    const int entry = static_cast<int>(table_.size()) - 1;
    if (scope == 1) index_.Assign(scopes_.Source(), entry, table_);
    else index_.AssignInScope(scopes_.Source(), scope, local, entry, table_);
    return entry;
  }
  int InScope(int scope, std::string_view name) { return index_.FindInScope(scopes_.Source(), scope, name, table_); }
  int Whole(std::string_view name) const { return index_.Find(name, table_); }

  HandScopes scopes_;
  std::vector<NodeNameEntry> table_;
  NodeNameIndex index_{std::get<0>(GetParam()), std::get<1>(GetParam())};
};

TEST_P(NodeNameIndexTest, NamesAreFoundByScopeAndLocalNameAndByWholeName) {
  const int top = Add("N", 1);
  const int x1 = Add("N", 2);
  const int x2 = Add("N", 3);
  const int dotted = Add("A.B", 2);  // a node name with a point: X1.A.B
  const int y9 = Add("N", 5);
  const int global = Add("$G_VDD", 1);
  struct Case {
    int scope;
    const char* name;
    int entry;
  };
  const Case cases[] = {
      {1, "N", top},         {2, "N", x1},          {3, "N", x2},       {5, "N", y9},
      {2, "A.B", dotted},    {4, "B", dotted},      {2, "X2.N", x2},    {1, "X1.X2.N", x2},
      {1, "$G_VDD", global}, {1, "0", 0},           {2, "M", -1},       {3, "NN", -1},
      {3, "", -1},           {2, "X2", -1},         {4, "N", -1},       {9, "N", top},
      {1, "X1", -1},         {1, "X1.X2.N.", -1},   {1, "Y9.N", y9},    {1, "X1.X2.Y9.N", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InScope(c.scope, c.name), c.entry) << c.scope << " " << c.name;
    if (c.scope == 1) {
      EXPECT_EQ(Whole(c.name), c.entry) << c.name;
    }
  }
  EXPECT_EQ(Whole("X1.N"), x1);
  EXPECT_EQ(Whole("X1.A.B"), dotted);
  EXPECT_EQ(Whole("X1.A.N"), -1);
}

TEST_P(NodeNameIndexTest, TheLastEntryOfANameAnswersWhicheverFormMadeIt) {
  const int first = Add("N", 3);
  const int again = Add("X2.N", 2);  // the same whole name from the caller's scope
  EXPECT_NE(first, again);
  EXPECT_EQ(InScope(3, "N"), again);
  EXPECT_EQ(Whole("X1.X2.N"), again);
  // Entered whole first (a top-level name with a point), then by scope: one name.
  const int flat = Add("X1.M", 1);
  EXPECT_EQ(InScope(2, "M"), flat);
  const int scoped = Add("M", 2);
  EXPECT_EQ(InScope(2, "M"), scoped);
  EXPECT_EQ(Whole("X1.M"), scoped);
}

TEST_P(NodeNameIndexTest, EntriesCutFromTheTableAreNotAnswered) {
  const int kept = Add("N", 2);
  Add("N", 3);
  Add("K", 1);
  table_.resize(static_cast<std::size_t>(kept) + 1);
  EXPECT_EQ(InScope(2, "N"), kept);
  EXPECT_EQ(InScope(3, "N"), -1);
  EXPECT_EQ(Whole("X1.X2.N"), -1);
  EXPECT_EQ(Whole("K"), -1);
  // Indexed again from the table's names and scopes, as after a compile cut it back.
  index_.Clear();
  for (int entry = 0; entry < static_cast<int>(table_.size()); ++entry) index_.Assign(scopes_.Source(), entry, table_);
  EXPECT_EQ(InScope(2, "N"), kept);
  EXPECT_EQ(Whole("X1.N"), kept);
}

constexpr std::uint64_t kAllBits = ~std::uint64_t{0};
INSTANTIATE_TEST_SUITE_P(HashBitsAndLengths, NodeNameIndexTest,
                         ::testing::Values(std::make_tuple(kAllBits, std::size_t{0}), std::make_tuple(std::uint64_t{0}, std::size_t{0}),
                                           std::make_tuple(std::uint64_t{0}, std::size_t{5}),
                                           std::make_tuple(kAllBits, NodeNameIndex::kWholeNameLength)));

// The text reader's node look-ups in a chain of calls thousands of levels deep, its scope
// rows made as the subcircuit expansion makes them: each level declares its pins A and B
// on the caller's nodes and names an inner node of its own, and a part's pins find them
// by local name, in any case.
class TextNodeChainTest : public ExpandFixture {
 protected:
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  }
};

TEST_F(TextNodeChainTest, DeepScopesFindTheirNodes) {
  constexpr int kLevels = 3000;
  CircuitModel model;
  int a = -1, b = -1;
  ASSERT_EQ(LookupTextNode("in", a, 1, -1, false, false), kMsgOk);
  ASSERT_EQ(LookupTextNode("0", b, 1, -1, false, false), kMsgOk);
  int vdd = -1;
  ASSERT_EQ(LookupTextNode("$G_VDD", vdd, 1, -1, false, false), kMsgOk);
  const auto& table = CompilerNodes().g_nodeNames;
  const auto nodeOf = [&](int entry) { return table[static_cast<std::size_t>(entry)].node; };
  std::vector<int> inner;
  std::string path;
  int caller = 1;
  for (int level = 0; level < kLevels; ++level) {
    CircuitElement& call = model.elements.emplace_back();
    const int scope = circuit_->AddCalledScope(call, caller, kScopeSubcircuit);
    path += path.empty() ? "X1" : ".X1";
    SetScopePath(*circuit_, scope, caller, "X1");
    int pinA = -1, pinB = -1, n = -1;
    ASSERT_EQ(LookupTextNode("A", pinA, scope, nodeOf(a), true, false), kMsgOk);
    ASSERT_EQ(LookupTextNode("B", pinB, scope, nodeOf(b), true, false), kMsgOk);
    ASSERT_EQ(LookupTextNode("n", n, scope, -1, false, false), kMsgOk);
    int again = -1;
    ASSERT_EQ(LookupTextNode("a", again, scope, -1, false, false), kMsgOk);
    ASSERT_EQ(again, pinA) << level;
    ASSERT_EQ(LookupTextNode("N", again, scope, -1, false, false), kMsgOk);
    ASSERT_EQ(again, n) << level;
    ASSERT_EQ(LookupTextNode("$G_VDD", again, scope, -1, false, false), kMsgOk);
    ASSERT_EQ(again, vdd) << level;
    EXPECT_EQ(NodeEntryName(table[static_cast<std::size_t>(n)]), path + ".N");
    inner.push_back(n);
    a = pinA;
    b = pinB;
    caller = scope;
  }
  // The whole names (V(X1.X1...N) in an output statement) find the same entries.
  std::string whole;
  for (int level = 0; level < kLevels; ++level) {
    whole += level == 0 ? "X1" : ".X1";
    if (level % 500 != 0 && level != kLevels - 1) continue;
    EXPECT_EQ(FindTextNodeEntry(whole + ".N"), inner[static_cast<std::size_t>(level)]) << level;
    EXPECT_EQ(FindTextNodeEntryInScope(circuit_.get(), 1, whole + ".N"), inner[static_cast<std::size_t>(level)]) << level;
    EXPECT_EQ(FindTextNodeEntry(whole + ".M"), -1) << level;
  }
  // The pins are the caller's nodes all the way down.
  EXPECT_EQ(nodeOf(a), nodeOf(FindTextNodeEntry("IN")));
  EXPECT_EQ(nodeOf(b), 0);
}

// Deep in a hierarchy an entry keeps only its local name; every reader of the whole name
// (the output, the circuit's look-ups, the translators) gets the name it had written out:
// node names equal to part names, names with a point, at depths on both sides of the
// length from which names are kept by scope.
TEST_F(TextNodeChainTest, DeepEntriesKeepTheirLocalNameAndReadWhole) {
  constexpr int kLevels = 40;
  CircuitModel model;
  int in = -1;
  ASSERT_EQ(LookupTextNode("in", in, 1, -1, false, false), kMsgOk);
  const auto& table = CompilerNodes().g_nodeNames;
  std::vector<int> r1(kLevels), np(kLevels);
  std::vector<std::string> paths;
  std::string path;
  int caller = 1;
  for (int level = 0; level < kLevels; ++level) {
    CircuitElement& call = model.elements.emplace_back();
    const int scope = circuit_->AddCalledScope(call, caller, kScopeSubcircuit);
    const std::string tail = level % 2 ? "X2" : "X1";
    path += (path.empty() ? "" : ".") + tail;
    paths.push_back(path);
    SetScopePath(*circuit_, scope, caller, tail);
    ASSERT_EQ(ScopePathText(*circuit_, scope), path);
    ASSERT_EQ(LookupTextNode("r1", r1[static_cast<std::size_t>(level)], scope, -1, false, false), kMsgOk);
    ASSERT_EQ(LookupTextNode("n.p", np[static_cast<std::size_t>(level)], scope, -1, false, false), kMsgOk);
    caller = scope;
  }
  for (int level = 0; level < kLevels; ++level) {
    const std::string& at = paths[static_cast<std::size_t>(level)];
    const NodeNameEntry& r = table[static_cast<std::size_t>(r1[static_cast<std::size_t>(level)])];
    const NodeNameEntry& n = table[static_cast<std::size_t>(np[static_cast<std::size_t>(level)])];
    // Names longer than the whole-name length keep only their local name.
    EXPECT_EQ(r.local, at.size() + 3 > NodeNameIndex::kWholeNameLength) << level;
    EXPECT_EQ(r.local ? r.text : at + ".R1", r.text) << level;
    EXPECT_EQ(NodeEntryName(r), at + ".R1") << level;
    EXPECT_EQ(NodeEntryName(n), at + ".N.P") << level;
    EXPECT_EQ(NodeEntryNameLength(n), at.size() + 4) << level;
    EXPECT_TRUE(NodeEntryNameIs(n, at + ".N.P")) << level;
    EXPECT_TRUE(NodeEntryNameIs(n, Lower(at) + ".n.p", true)) << level;
    EXPECT_FALSE(NodeEntryNameIs(n, Lower(at) + ".n.p")) << level;
    EXPECT_FALSE(NodeEntryNameIs(n, at + ".N.Q")) << level;
    if (level > 0) {
      // The same length and ending, another path: X2 and X1 swapped at the top.
      std::string swapped = at;
      swapped[1] = '2';
      swapped[4] = '1';
      EXPECT_FALSE(NodeEntryNameIs(n, swapped + ".N.P")) << level;
      EXPECT_EQ(FindTextNodeEntry(swapped + ".N.P"), -1) << level;
    }
    // The whole name finds the entry in the reader's index and in the circuit's look-up.
    EXPECT_EQ(FindTextNodeEntry(at + ".R1"), r1[static_cast<std::size_t>(level)]) << level;
    EXPECT_EQ(FindNodeEntry(at + ".N.P", 1, -1), np[static_cast<std::size_t>(level)]) << level;
    EXPECT_EQ(FindNodeEntry("N.P", level + 2, -1), np[static_cast<std::size_t>(level)]) << level;
    EXPECT_EQ(GetNodeNumber(at + ".R1", 1, -1), r.node) << level;
    // Names as the output prints them: in the entry's own scope, at the top, the last part.
    EXPECT_EQ(NodeNameText(np[static_cast<std::size_t>(level)], level + 2, true), "N.P") << level;
    EXPECT_EQ(NodeNameText(np[static_cast<std::size_t>(level)], 1, true), at + ".N.P") << level;
    EXPECT_EQ(NodeNameText(np[static_cast<std::size_t>(level)], 2, true), level == 0 ? "N.P" : at.substr(3) + ".N.P") << level;
    EXPECT_EQ(NodeNameText(np[static_cast<std::size_t>(level)], 1, false), "P") << level;
    EXPECT_EQ(GetNodeName(r.node, level + 2, 0, false), "R1") << level;
  }
}

}  // namespace
}  // namespace qv::test
