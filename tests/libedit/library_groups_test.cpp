/*
 * Edits the groups and parts of a library directly through the functions under the drop code, then
 * checks order, ids, return codes, the saved file and the exported parts list. Groups form a tree
 * below groupRoot, while parts sit in one flat list and point to their group by id. An edit
 * therefore has to keep two orders right, that of the children and that of the definitions. Most
 * checks compare a whole order as one string.
 */
#include <gtest/gtest.h>

#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "core/state_registry.h"
#include "libedit/component_pins.h"
#include "libedit/library_groups.h"
#include "libedit/parts_list.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// One library with groups A, B and C, whose ids are 0, 1 and 2. R10, R2 and Q1 belong to A and
// cost 0.5 with power 0.1 each; U1 belongs to B with cost 2 and power 0. The names are
// deliberately out of natural order for the sorting tests.
class LibraryGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ComponentLibraryFile& lib = ComponentLibraries().g_componentLibraries.emplace_back();
    lib.stamp.path = (home.path() / "mine.cmp").string();
    lib.stamp.writable = 1;
    lib.groupRoot = std::make_unique<ComponentGroup>();
    lib.groupRoot->name = "Component";
    a = AddGroup(lib, *lib.groupRoot, "A");
    b = AddGroup(lib, *lib.groupRoot, "B");
    c = AddGroup(lib, *lib.groupRoot, "C");
    for (const char* name : {"R10", "R2", "Q1"}) Add(name, a->id, 0.5, 0.1);
    Add("U1", b->id, 2, 0);
  }
  ComponentLibraryFile& Lib() { return ComponentLibraries().g_componentLibraries.front(); }
  ComponentDefinition& Add(const char* name, int group, double cost, double power) {
    ComponentDefinition& d = Lib().definitions.emplace_back();
    d.type = kTypeResistor;
    d.name = name;
    d.shapeName = "Resistor";
    d.groupId = static_cast<std::int16_t>(group);
    d.cost = cost;
    d.power = power;
    return d;
  }
  std::string Names() {
    std::string s;
    for (const ComponentDefinition& d : Lib().definitions) s += d.name + " ";
    return s;
  }
  std::string Children(const ComponentGroup& g) {
    std::string s;
    for (const auto& child : g.children) s += child->name;
    return s;
  }
  // Throws when the name is absent, so a part lost by an edit fails the test instead of handing
  // back an invalid reference.
  ComponentDefinition& Named(const std::string& name) {
    for (ComponentDefinition& d : Lib().definitions)
      if (d.name == name) return d;
    throw std::runtime_error(name);
  }

  test::TempHome home;
  test::RecordingUi ui;
  ComponentGroup *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(LibraryGroupsTest, NewGroupsGetUnusedIdsAndNestTwelveDeep) {
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(c->id, 2);
  ComponentGroup* g = b;
  // B is already at depth 1, so the loop starts at 2 and its last group stands exactly at the
  // limit. One more level must give null.
  for (int depth = 2; depth <= kMaxGroupDepth; ++depth) g = AddGroup(Lib(), *g, "deeper");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GroupDepth(*g), kMaxGroupDepth);
  EXPECT_EQ(AddGroup(Lib(), *g, "too deep"), nullptr);
  // Ids 0 to 2 are the fixture's groups, so 3 is the first group below B and 4 the one below that;
  // two steps up lead back to B.
  EXPECT_EQ(FindGroupById(*Lib().groupRoot, 4)->parent->parent, b);
}

TEST_F(LibraryGroupsTest, GroupsAndComponentsInUseAreKept) {
  // A still holds parts and the root can't be removed at all, whereas C is empty and goes.
  EXPECT_EQ(RemoveGroup(Lib(), *a), kMsgGroupInUse);
  EXPECT_EQ(RemoveGroup(Lib(), *Lib().groupRoot), kMsgGroupInUse);
  EXPECT_EQ(RemoveGroup(Lib(), *c), kMsgOk);
  EXPECT_EQ(Children(*Lib().groupRoot), "AB");
  Named("Q1").mask |= kMaskInUse;
  EXPECT_EQ(RemoveComponent(Lib(), Named("Q1")), kMsgComponentInUse);
  EXPECT_EQ(RemoveComponent(Lib(), Named("U1")), kMsgOk);
  EXPECT_EQ(Names(), "R10 R2 Q1 ");
}

TEST_F(LibraryGroupsTest, NewPartsTakeTheNextFreeNameBeforeTheCurrentOne) {
  ComponentDefinition* first = AddNewPart(Lib(), &Named("R2"), 0);
  ComponentDefinition* second = AddNewPart(Lib(), &Named("R2"), 0);
  EXPECT_EQ(first->name, "new_1");
  EXPECT_EQ(second->name, "new_2");
  EXPECT_EQ(second->groupId, a->id);
  EXPECT_EQ(second->mask, kMaskShowPart);
  // Each new part is inserted directly before the current one, R2, so the second lands between
  // new_1 and R2.
  EXPECT_EQ(Names(), "R10 new_1 new_2 R2 Q1 U1 ");
}

TEST_F(LibraryGroupsTest, SiblingGroupsMoveToTheTargetsPlace) {
  struct Case {
    const char* moved;
    const char* target;
    bool into;
    const char* order;
  } cases[] = {{"A", "C", false, "BCA"}, {"C", "A", false, "CAB"}, {"A", "A", false, "ABC"}};
  for (const Case& k : cases) {
    SetUp();
    // The fixture creates A, B and C with ids 0, 1 and 2, so the letter's distance from 'A' is the
    // id.
    auto find = [&](const char* n) { return FindGroupById(*Lib().groupRoot, n[0] - 'A'); };
    const bool moved = MoveGroup(*find(k.moved), *find(k.target), k.into);
    EXPECT_EQ(Children(*Lib().groupRoot), k.order) << k.moved << " after " << k.target;
    EXPECT_EQ(moved, std::string(k.moved) != k.target);
  }
  SetUp();
  ComponentGroup* inner = AddGroup(Lib(), *a, "inner");
  EXPECT_FALSE(MoveGroup(*a, *inner, true));  // never into its own subtree
  EXPECT_TRUE(MoveGroup(*c, *a, true));
  EXPECT_EQ(Children(*FindGroupById(*Lib().groupRoot, 0)), "Cinner");
}

TEST_F(LibraryGroupsTest, CopiedGroupsGetFreshIdsAndTheirParts) {
  ComponentGroup* copy = CopyGroupTo(Lib(), *a, Lib(), *c, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Children(*Lib().groupRoot), "ABAC");
  EXPECT_NE(copy->id, a->id);
  EXPECT_EQ(TotalPartCount(Lib(), *copy), 3);
  // The four original parts and the three copied with A make seven; the count for the root
  // includes its subgroups.
  EXPECT_EQ(TotalPartCount(Lib(), *Lib().groupRoot), 7);
}

TEST_F(LibraryGroupsTest, MovesBetweenLibrariesLeaveTheSource) {
  ComponentLibraryFile& other = ComponentLibraries().g_componentLibraries.emplace_back();
  other.groupRoot = std::make_unique<ComponentGroup>();
  ComponentGroup* there = AddGroup(other, *other.groupRoot, "There");
  // Taken after the second library was appended, because growing the list can move the files and
  // leave an earlier reference dangling.
  ComponentLibraryFile& mine = Lib();
  MovePartToGroup(mine, Named("R2"), other, there->id, false);
  EXPECT_EQ(Names(), "R10 Q1 U1 ");
  ASSERT_EQ(other.definitions.size(), 1u);
  EXPECT_EQ(other.definitions.front().groupId, there->id);
  MovePartToGroup(mine, Named("U1"), mine, a->id, false);
  // Even within one library the moved part goes to the front of the definitions, not beside the
  // other parts of A.
  EXPECT_EQ(Names(), "U1 R10 Q1 ");
  EXPECT_EQ(Named("U1").groupId, a->id);
}

TEST_F(LibraryGroupsTest, SortGathersPartsInNaturalOrder) {
  Add("R1", b->id, 0, 0);
  SortChoice local;
  local.localOnly = true;
  SortGroup(Lib(), *a, local);
  // Numbers inside names compare by value, so R2 comes before R10, where plain text order would
  // reverse them. R1 belongs to B and is left where it was.
  EXPECT_EQ(Names(), "Q1 R2 R10 U1 R1 ");  // Q1 stays; R2 and R10 follow it
}

TEST_F(LibraryGroupsTest, EditsSaveAndReloadEqual) {
  ComponentGroup* added = AddGroup(Lib(), *b, "Amplifiers");
  Add("OP2", added->id, 1.25, 0.05);
  MovePartToGroup(Lib(), Named("R10"), Lib(), added->id, false);
  SortGroup(Lib(), *Lib().groupRoot, SortChoice{});
  ASSERT_EQ(RemoveComponent(Lib(), Named("Q1")), kMsgOk);
  ASSERT_EQ(RemoveGroup(Lib(), *c), kMsgOk);
  ASSERT_EQ(WriteComponentLibrary(Lib(), kComponentLibraryVersion), kMsgOk);

  // Reads into a separate object and takes the expected names and group ids from the edited
  // library in memory, so this checks that saving loses nothing rather than what each edit did.
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, Lib().stamp.path, false), kMsgOk);
  std::vector<std::string> names;
  for (const ComponentDefinition& d : read.definitions) names.push_back(d.name + "@" + std::to_string(d.groupId));
  std::vector<std::string> expected;
  for (const ComponentDefinition& d : Lib().definitions) expected.push_back(d.name + "@" + std::to_string(d.groupId));
  EXPECT_EQ(names, expected);
  EXPECT_EQ(Children(*read.groupRoot), "AB");
  EXPECT_EQ(Children(*read.groupRoot->children[1]), "Amplifiers");
  // Parts refer to groups by id, so the id has to survive the file as well as the name.
  EXPECT_EQ(read.groupRoot->children[1]->children[0]->id, added->id);
}

TEST_F(LibraryGroupsTest, PartsListFormatsAndFileHoldEveryPart) {
  PartsListChoice choice;
  // With no group chosen the list is sorted naturally: the definitions stand as R10, R2, Q1, U1.
  EXPECT_EQ(FormatPartsList(Lib(), nullptr, choice), "\"Name\"\n\"Q1\"\n\"R2\"\n\"R10\"\n\"U1\"\n");
  choice.delimiter = PartsListDelimiter::kSemicolon;
  choice.qualifier = PartsListQualifier::kSingleQuote;
  choice.memo = choice.definition = choice.shape = choice.cost = choice.power = true;
  Named("U1").memo = "amp;lifier";
  const std::string list = FormatPartsList(Lib(), nullptr, choice);
  // Cost and power carry no qualifier, as they are numbers; text columns do, which keeps the
  // semicolon in U1's memo inside its field.
  EXPECT_EQ(list.substr(0, list.find('\n')), "'Name';'Shape';'Definition';Cost;Power;'Memo'");
  EXPECT_NE(list.find("'U1';'Resistor';'Resistor';2;0;'amp;lifier'\n"), std::string::npos) << list;

  // The written file holds every part of the library, its costs and powers as set.
  const std::string path = (home.path() / "parts.txt").string();
  ASSERT_EQ(WritePartsList(path, Lib(), nullptr, choice), kMsgOk);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  double cost = 0, power = 0;
  int rows = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    // Splits on semicolons without regard to quotes. That works because cost and power, fields 3
    // and 4, come before the memo, so the semicolon in U1's memo disturbs later fields alone.
    for (std::string x; std::getline(ss, x, ';');) f.push_back(x);
    cost += std::stod(f[3]);
    power += std::stod(f[4]);
    ++rows;
  }
  EXPECT_EQ(rows, 4);
  EXPECT_DOUBLE_EQ(cost, 3 * 0.5 + 2);
  EXPECT_NEAR(power, 3 * 0.1, 1e-12);
}

TEST_F(LibraryGroupsTest, GroupListingWritesPathsBeforeEachGroupsParts) {
  AddGroup(Lib(), *a, "Sub");
  Add("S1", 3, 0, 0);
  PartsListChoice choice;
  choice.selectedGroupOnly = true;
  choice.qualifier = PartsListQualifier::kNone;
  // Within a group the parts keep the order of the definitions, R10 before R2, unlike the sorted
  // list of the whole library. A nested group is written with its path, A\Sub.
  EXPECT_EQ(FormatPartsList(Lib(), a, choice), "Name\n\nA\nR10\nR2\nQ1\n\nA\\Sub\nS1\n");
}

TEST_F(LibraryGroupsTest, SetCostAndPowerKeepsSetValuesWhenAsked) {
  Named("Q1").cost = 0;
  // With the last argument true, a cost that is already set stays. Just Q1, set to 0 above, takes
  // the 9.0, hence the result 1.
  EXPECT_EQ(SetCostAndPower(kTypeResistor, 9.0, std::nullopt, true), 1);
  EXPECT_EQ(Named("Q1").cost, 9.0);
  EXPECT_EQ(Named("R2").cost, 0.5);
  // An empty optional leaves that value alone, so U1 keeps its cost of 2. Without the keep flag
  // the power of all four resistors is overwritten.
  EXPECT_EQ(SetCostAndPower(kTypeResistor, std::nullopt, 0.25, false), 4);
  EXPECT_EQ(Named("U1").power, 0.25);
  EXPECT_EQ(Named("U1").cost, 2);
}

}  // namespace
}  // namespace qv
