// Drops in the component library tree: the order and place of moved and copied groups and
// components, drops that must change nothing, files that cannot be written, and whole
// files reordered.
#include <gtest/gtest.h>

#include <set>

#include "circuit/electrical_types.h"
#include "core/state_registry.h"
#include "libedit/library_drop.h"
#include "libedit/library_groups.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Holds two in-memory files: First with groups A (containing A1), B and C, and Second with X, Y
// and Z. Ids are handed out per file from 0 in order of creation, so A, B, C and A1 are 0, 1, 2
// and 3, while X is 0 again. The expected strings below rely on these numbers.
class LibraryDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    auto& libs = ComponentLibraries().g_componentLibraries;
    // Room for four files keeps the vector from reallocating when the second file, or a test's
    // third, is appended. A reallocation would leave references to files, and the library pointers
    // inside tree items, dangling.
    libs.reserve(4);
    for (const char* path : {"/tmp/first.cmp", "/tmp/second.cmp"}) {
      ComponentLibraryFile& lib = libs.emplace_back();
      lib.stamp.path = path;
      lib.stamp.writable = 1;
      lib.groupRoot = std::make_unique<ComponentGroup>();
      lib.groupRoot->name = "Component";
    }
    a = AddGroup(First(), *First().groupRoot, "A");
    b = AddGroup(First(), *First().groupRoot, "B");
    c = AddGroup(First(), *First().groupRoot, "C");
    sub = AddGroup(First(), *a, "A1");
    x = AddGroup(Second(), *Second().groupRoot, "X");
    AddGroup(Second(), *Second().groupRoot, "Y");
    AddGroup(Second(), *Second().groupRoot, "Z");
    Part(First(), "R1", a->id);
    Part(First(), "R2", a->id);
    Part(First(), "Q1", sub->id);
    Part(First(), "U1", b->id);
    Part(Second(), "D1", x->id);
  }
  void TearDown() override { ResetAllState(); }
  static ComponentLibraryFile& First() { return ComponentLibraries().g_componentLibraries[0]; }
  static ComponentLibraryFile& Second() { return ComponentLibraries().g_componentLibraries[1]; }
  static ComponentDefinition& Part(ComponentLibraryFile& lib, const char* name, int group) {
    ComponentDefinition& d = lib.definitions.emplace_back();
    d.type = kTypeResistor;
    d.name = name;
    d.groupId = static_cast<std::int16_t>(group);
    return d;
  }
  // Gives null when no part has the name, so tests use it both to reach a part and to check that
  // it has left a file. They look a part up again after a drop instead of keeping the pointer,
  // since drops insert and remove definitions.
  static ComponentDefinition* Named(ComponentLibraryFile& lib, const std::string& name) {
    for (ComponentDefinition& d : lib.definitions)
      if (d.name == name) return &d;
    return nullptr;
  }
  // A tree item names either a group or a part, and the other pointer stays null. A whole file is
  // passed as the item of its root group.
  static LibraryTreeItem G(ComponentLibraryFile& lib, ComponentGroup* g) { return {&lib, g, nullptr}; }
  static LibraryTreeItem P(ComponentLibraryFile& lib, const char* name) { return {&lib, nullptr, Named(lib, name)}; }
  static std::string Children(const ComponentGroup& g) {
    std::string s;
    for (const auto& child : g.children) s += child->name + " ";
    return s;
  }
  // Writes name:groupId in the order of the definitions, so one string checks both the sequence of
  // the parts and the group each belongs to.
  static std::string Parts(const ComponentLibraryFile& lib) {
    std::string s;
    for (const ComponentDefinition& d : lib.definitions) s += d.name + ":" + std::to_string(d.groupId) + " ";
    return s;
  }

  test::RecordingUi ui;
  ComponentGroup *a = nullptr, *b = nullptr, *c = nullptr, *sub = nullptr, *x = nullptr;
};

TEST_F(LibraryDropTest, SiblingGroupsMoveAndCopyToTheTargetsPlace) {
  struct Case {
    const char* source;
    const char* target;
    bool copy;
    const char* order;
  };
  const Case cases[] = {{"A", "C", false, "B C A "}, {"C", "A", false, "C A B "}, {"A", "C", true, "A B A C "}};
  for (const Case& k : cases) {
    // Each case needs the untouched order A B C, so the fixture is rebuilt and the groups are
    // looked up by name again; pointers from the previous round are gone.
    SetUp();
    auto find = [&](const char* name) {
      for (auto& g : First().groupRoot->children)
        if (g->name == name) return g.get();
      return static_cast<ComponentGroup*>(nullptr);
    };
    // The moved group ends at the index the target had. A on C leaves B C and then goes to index
    // 2, giving B C A; C on A goes to index 0. A copy leaves the source standing, so it lands just
    // before C: A B A C.
    const LibraryDropResult r = DropLibraryItem(G(First(), find(k.source)), G(First(), find(k.target)), k.copy, false);
    EXPECT_TRUE(r.changed) << k.source << " on " << k.target;
    EXPECT_EQ(Children(*First().groupRoot), k.order) << k.source << " on " << k.target << " copy " << k.copy;
    ASSERT_NE(r.group, nullptr);
    EXPECT_EQ(r.definition, nullptr);
  }
}

TEST_F(LibraryDropTest, ACopiedGroupKeepsItsPartsUnderNewIds) {
  const std::size_t before = First().definitions.size();
  const LibraryDropResult r = DropLibraryItem(G(First(), a), G(First(), c), true, false);
  ASSERT_TRUE(r.changed);
  ASSERT_NE(r.group, a);
  std::set<int> ids;
  // Walks the whole tree, root included. Inserting an id that is already in the set returns false,
  // which reports a duplicate anywhere in the file.
  std::function<void(const ComponentGroup&)> collect = [&](const ComponentGroup& g) {
    EXPECT_TRUE(ids.insert(g.id).second) << "id " << g.id << " used twice";
    for (const auto& child : g.children) collect(*child);
  };
  collect(*First().groupRoot);
  EXPECT_EQ(First().definitions.size(), before + 3);  // R1, R2 and Q1 of the subgroup
  ASSERT_EQ(r.group->children.size(), 1u);
  // Counts parts that carry the id of the copied group or of its copied subgroup: R1 and R2 in the
  // first, Q1 in the second. Parts still pointing at the source's ids would leave the count short.
  int inCopy = 0;
  for (const ComponentDefinition& d : First().definitions)
    inCopy += d.groupId == r.group->id || d.groupId == r.group->children.front()->id;
  EXPECT_EQ(inCopy, 3);
}

TEST_F(LibraryDropTest, GroupsGoIntoGroupsAsFirstChildAndNeverIntoThemselves) {
  // A1 lies inside A, so moving A there would cut the branch loose from the root. Both ways of
  // dropping, into and after, are refused.
  EXPECT_FALSE(DropLibraryItem(G(First(), a), G(First(), sub), false, true).changed);
  EXPECT_FALSE(DropLibraryItem(G(First(), a), G(First(), sub), false, false).changed);
  EXPECT_EQ(Children(*First().groupRoot), "A B C ");
  EXPECT_TRUE(DropLibraryItem(G(First(), c), G(First(), a), false, true).changed);
  EXPECT_EQ(Children(*a), "C A1 ");
  // Nothing goes after a file's own root.
  EXPECT_FALSE(DropLibraryItem(G(First(), b), G(First(), First().groupRoot.get()), false, false).changed);
}

TEST_F(LibraryDropTest, AGroupCopiedToAnotherFileGetsUnusedIdsAndItsParts) {
  const LibraryDropResult r = DropLibraryItem(G(First(), a), G(Second(), Second().groupRoot.get()), true, true);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(Second().groupRoot->children.front().get(), r.group);
  EXPECT_EQ(Children(*Second().groupRoot), "A X Y Z ");
  EXPECT_GT(r.group->id, 2);  // X, Y and Z hold 0..2
  EXPECT_NE(r.group->children.front()->id, r.group->id);
  EXPECT_NE(Named(Second(), "R1"), nullptr);
  // Ids are unique just within one file. Q1 carried A1's id in First, so on arrival it must be
  // given the id its subgroup received in Second.
  EXPECT_EQ(Named(Second(), "Q1")->groupId, r.group->children.front()->id);
  EXPECT_NE(Named(First(), "R1"), nullptr);  // a copy keeps the source
}

TEST_F(LibraryDropTest, AGroupMovedAfterAnotherFilesRootLeavesItsFile) {
  // Dropping after the root of another file acts like dropping into it: A becomes the first child.
  // The same drop on the group's own root is refused in the test above.
  const LibraryDropResult r = DropLibraryItem(G(First(), a), G(Second(), Second().groupRoot.get()), false, false);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(Children(*Second().groupRoot), "A X Y Z ");
  EXPECT_EQ(Children(*First().groupRoot), "B C ");
  EXPECT_EQ(Named(First(), "R1"), nullptr);
  EXPECT_EQ(Named(First(), "Q1"), nullptr);
  EXPECT_NE(Named(Second(), "Q1"), nullptr);
  // The parts of A and of its subgroup A1 went along, which leaves U1 of group B alone in the
  // file.
  EXPECT_EQ(Parts(First()), "U1:1 ");
}

TEST_F(LibraryDropTest, AFileDroppedOnAnotherFilesRootTakesItsPlace) {
  ComponentLibraryFile& third = ComponentLibraries().g_componentLibraries.emplace_back();
  third.stamp.path = "/tmp/third.cmp";
  third.groupRoot = std::make_unique<ComponentGroup>();
  // The root pointers are taken before the drop because files change index in it. The group object
  // is held by a unique_ptr that travels with its file, so the pointer still identifies the file
  // afterwards.
  ComponentGroup* thirdRoot = third.groupRoot.get();
  ComponentGroup* firstRoot = First().groupRoot.get();
  const LibraryDropResult r = DropLibraryItem(G(third, thirdRoot), G(First(), firstRoot), false, false);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.group, thirdRoot);
  auto& libs = ComponentLibraries().g_componentLibraries;
  EXPECT_EQ(libs[0].stamp.path, "/tmp/third.cmp");
  EXPECT_EQ(libs[1].stamp.path, "/tmp/first.cmp");
  EXPECT_EQ(libs[2].stamp.path, "/tmp/second.cmp");
  // Back to the end: the file takes the last file's index.
  EXPECT_TRUE(DropLibraryItem(G(libs[0], thirdRoot), G(libs[2], libs[2].groupRoot.get()), false, false).changed);
  EXPECT_EQ(libs[2].stamp.path, "/tmp/third.cmp");
  EXPECT_EQ(libs[0].stamp.path, "/tmp/first.cmp");
}

TEST_F(LibraryDropTest, PartsMoveBeforePartsAndIntoButNeverAfterFirstLevelGroups) {
  // Onto a part: just before it, in its group.
  LibraryDropResult r = DropLibraryItem(P(First(), "U1"), P(First(), "R2"), false, false);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.definition, Named(First(), "U1"));
  // U1 came from group B (id 1). Dropped on R2 it takes R2's group 0 as well as the place just
  // before it.
  EXPECT_EQ(Parts(First()), "R1:0 U1:0 R2:0 Q1:3 ");
  // Beside a first-level group's button ("after"): nothing; over it ("into"): into it.
  EXPECT_FALSE(DropLibraryItem(P(First(), "U1"), G(First(), c), false, false).changed);
  EXPECT_TRUE(DropLibraryItem(P(First(), "U1"), G(First(), c), false, true).changed);
  // Dropping into a group sets the group id to 2 and also moves the part to the front of the
  // file's definitions.
  EXPECT_EQ(Parts(First()), "U1:2 R1:0 R2:0 Q1:3 ");
  // After a second-level group: into its parent. Onto a root: nothing.
  EXPECT_TRUE(DropLibraryItem(P(First(), "R1"), G(First(), sub), false, false).changed);
  // A1 is a child of A, so "after A1" means A, the group R1 already had; the drop still counts as
  // a change.
  EXPECT_EQ(Named(First(), "R1")->groupId, a->id);
  EXPECT_FALSE(DropLibraryItem(P(First(), "R1"), G(First(), First().groupRoot.get()), false, true).changed);
  EXPECT_FALSE(DropLibraryItem(P(First(), "R1"), P(First(), "R1"), false, false).changed);
}

TEST_F(LibraryDropTest, PartsMovedToAnotherFileLeaveTheirOwn) {
  LibraryDropResult r = DropLibraryItem(P(First(), "R1"), P(Second(), "D1"), false, false);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(Named(First(), "R1"), nullptr);
  EXPECT_EQ(Parts(Second()), "R1:0 D1:0 ");
  EXPECT_EQ(r.definition, Named(Second(), "R1"));
  r = DropLibraryItem(P(First(), "R2"), G(Second(), x), true, true);
  ASSERT_TRUE(r.changed);
  EXPECT_NE(Named(First(), "R2"), nullptr);
  // A copy into a group also goes to the front of the definitions, and R2 remains in First because
  // copy was asked for.
  EXPECT_EQ(Parts(Second()), "R2:0 R1:0 D1:0 ");
}

TEST_F(LibraryDropTest, FilesThatCannotBeWrittenGiveCopiesAndTakeNothing) {
  Second().stamp.writable = 0;
  // Out of a read-only file: a copy even without Ctrl.
  LibraryDropResult r = DropLibraryItem(P(Second(), "D1"), P(First(), "R1"), false, false);
  ASSERT_TRUE(r.changed);
  EXPECT_NE(Named(Second(), "D1"), nullptr);
  EXPECT_NE(Named(First(), "D1"), nullptr);
  // Into it: nothing, whether onto a part or a group.
  EXPECT_FALSE(DropLibraryItem(P(First(), "R2"), P(Second(), "D1"), false, false).changed);
  EXPECT_FALSE(DropLibraryItem(G(First(), b), G(Second(), x), false, true).changed);
  EXPECT_EQ(Parts(Second()), "D1:0 ");
  // A refused move must not have taken the part out of its source first.
  EXPECT_NE(Named(First(), "R2"), nullptr);
}

}  // namespace
}  // namespace qv
