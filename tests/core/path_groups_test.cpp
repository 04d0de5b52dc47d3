// The "Path Groups" section: sets round-trip, lists before the first Title are ignored,
// the initial-path mode by name in any case.
#include "core/path_groups.h"

#include <gtest/gtest.h>

#include "core/key_writers.h"
#include "core/paths.h"
#include "core/section_file.h"
#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The path sets are shared state, so they are reset on both sides of each test.
class PathGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  // Wraps the body in a section of its own. The first ReadSectionLongLine takes the header line,
  // so the serializer starts at the first key, and [Next] gives it a header to stop at.
  void Read(const std::string& body) {
    const auto path = home_.path() / "g.dat";
    test::WriteBytes(path, "[Path Groups]\r\n" + body + "\r\n[Next]\r\n");
    SectionFile in;
    ASSERT_EQ(in.OpenRead(path.string()), kMsgOk);
    in.ReadSectionLongLine();
    EXPECT_EQ(SerializePathGroupsSection(in), kMsgOk);
    in.Close();
  }
  test::TempHome home_;
};

TEST_F(PathGroupsTest, SetsAndTheModeRoundTrip) {
  // One list holds two folders and another is empty; both have to come back unchanged.
  PathGroups().sets = {{"Lab", {"/lab/data", "/lab/lib;/lib2", ""}}, {"Home", {"/h", "/h/lib", "/h/pic"}}};
  PathGroups().initialPathMode = kInitialPathCurrent;
  const auto path = home_.path() / "w.dat";
  SectionFile out;
  ASSERT_EQ(out.Create(path.string()), kMsgOk);
  WriteSectionHeader(out, "Path Groups");
  // The same function writes or reads, depending on how the file was opened.
  EXPECT_EQ(SerializePathGroupsSection(out), kMsgOk);
  WriteSectionHeader(out, "Next");
  ASSERT_EQ(out.Close(), kMsgOk);
  EXPECT_NE(test::ReadBytes(path).find("InitialPath=Current\r\nTitle=\"Lab\"\r\nData=\"/lab/data\"\r\n"), std::string::npos);
  // A copy, because the reset below comes before the sets are read back.
  const std::vector<PreferredPathSet> written = PathGroups().sets;
  ResetAllState();
  SectionFile in;
  ASSERT_EQ(in.OpenRead(path.string()), kMsgOk);
  in.ReadSectionLongLine();
  EXPECT_EQ(SerializePathGroupsSection(in), kMsgOk);
  // The serializer stops with the following header in sectionLine, ready for whatever reads the
  // next section.
  EXPECT_EQ(in.sectionLine, "[Next]");
  in.Close();
  EXPECT_EQ(PathGroups().sets, written);
  EXPECT_EQ(PathGroups().initialPathMode, kInitialPathCurrent);
}

TEST_F(PathGroupsTest, ListsBeforeTheFirstTitleAndUnknownKeysAreIgnored) {
  // The early Data line has no set to go to and must not end up in the set opened later by Title.
  // LAST matches in capitals, while Sideways matches no mode.
  Read("Data=\"/early\"\r\nInitialPath=LAST\r\nTitle=\"One\"\r\nPicture=\"/p\"\r\nColour=3\r\nInitialPath=Sideways");
  ASSERT_EQ(PathGroups().sets.size(), 1u);
  EXPECT_EQ(PathGroups().sets[0].lists[0], "");
  EXPECT_EQ(PathGroups().sets[0].lists[2], "/p");
  EXPECT_EQ(PathGroups().initialPathMode, kInitialPathLast);  // another value leaves the mode
}

TEST_F(PathGroupsTest, DefaultPathsMakeTheFirstSet) {
  InitDefaultPaths(true);
  ASSERT_EQ(PathGroups().sets.size(), 1u);
  EXPECT_EQ(PathGroups().sets[0].name, "QV8");
  EXPECT_EQ(PathGroups().sets[0].lists[0], Paths().userPaths[kPathData]);
  // A second call must not add the default set again.
  InitDefaultPaths(true);
  EXPECT_EQ(PathGroups().sets.size(), 1u);
}

}  // namespace
}  // namespace qv
