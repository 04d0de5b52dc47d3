// The binary component library: the current version round-trips byte for byte, the
// exchange versions store what they know, and failures are reported, never silent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "core/file_base.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Searches the type table instead of fixing a number, so the macro below follows the table. The
// result is -1 if no type has names of its own, which the round-trip test rules out before it
// writes anything.
int FirstOwnPinType() {
  for (int t = 0; t < kElectricalTypeCount; ++t)
    if (ElectricalTypeTable[t].pinNameBase == kPinNamesOwn) return t;
  return -1;
}

class ComponentLibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    library.stamp.path = (home.path() / "lib.cmp").string();
    // A write is refused with kMsgAccessDenied while this is 0, so a library built by hand has to
    // set it.
    library.stamp.writable = 1;
    library.groupRoot = std::make_unique<ComponentGroup>();
    library.groupRoot->name = "lib";
    auto child = std::make_unique<ComponentGroup>();
    child->name = "Passive";
    child->id = 3;
    library.groupRoot->children.push_back(std::move(child));

    ComponentDefinition& r = library.definitions.emplace_back();
    r.type = 2;
    r.name = "Resistor";
    r.shapeName = "Resistor";
    r.memo = "a memo";
    r.groupId = 3;
    r.mask = 0x1841;
    // A negative value shows that the sign survives the trip through the file.
    r.labelOffset[1] = -7;
    r.pins.resize(2);
    r.pins[1].x = 4;
    r.pins[1].x2 = 5;
    r.cost = 0.25;
    r.power = 1.5;

    ComponentDefinition& m = library.definitions.emplace_back();
    // The two pins below carry names of their own, so the type has to be one that the table marks
    // with kPinNamesOwn.
    m.type = FirstOwnPinType();
    m.name = "OPAMAC";
    m.shapeName = "AutoMacro";
    m.autoRect[2] = 1200;
    m.pins.resize(2);
    m.pins[0].kind = 'a';
    m.pins[0].name = "IN";
    m.pins[1].kind = 'a';
    m.pins[1].name = "VCC";
    m.pins[1].hasAttachedText = true;
    m.pins[1].attachedText = "VDD";

    ComponentDefinition& n = library.definitions.emplace_back();
    n.type = 136;  // N_PORT
    n.name = "NPort";
    n.shapeName = "Box";
  }

  test::TempHome home;
  test::RecordingUi ui;
  ComponentLibraryFile library;
};

TEST_F(ComponentLibraryFileTest, CurrentVersionRoundTripsByteForByte) {
  ASSERT_GE(FirstOwnPinType(), 0);
  ASSERT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion), 0);
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, library.stamp.path, false), 0);
  ASSERT_EQ(read.definitions.size(), 3u);
  const ComponentDefinition& r = read.definitions.front();
  EXPECT_EQ(r.name, "Resistor");
  EXPECT_EQ(r.memo, "a memo");
  EXPECT_EQ(r.mask, 0x1841);
  EXPECT_EQ(r.labelOffset[1], -7);
  EXPECT_EQ(r.pins[1].x2, 5);
  EXPECT_DOUBLE_EQ(r.cost, 0.25);
  EXPECT_DOUBLE_EQ(r.power, 1.5);
  const ComponentDefinition& m = *std::next(read.definitions.begin());
  EXPECT_EQ(m.autoRect[2], 1200);
  EXPECT_EQ(m.pins[1].name, "VCC");
  EXPECT_TRUE(m.pins[1].hasAttachedText);
  EXPECT_EQ(m.pins[1].attachedText, "VDD");
  EXPECT_EQ(read.groupRoot->children.at(0)->name, "Passive");
  EXPECT_EQ(read.definitions.back().data1, 2);  // an N_PORT without ports has two

  const std::string first = test::ReadBytes(library.stamp.path);
  read.stamp.path = (home.path() / "again.cmp").string();
  read.stamp.writable = 1;
  // Reading turned the stored 0 into 2. Without putting it back, the second file would differ from
  // the first and the byte comparison below would fail.
  read.definitions.back().data1 = 0;  // as it was written
  ASSERT_EQ(WriteComponentLibrary(read, kComponentLibraryVersion), 0);
  EXPECT_EQ(test::ReadBytes(read.stamp.path), first);
}

// Saving for version 6 loses data without failing: the cost of 0.25 comes back as 0 and the N_PORT
// as type 0, yet all three records are still there.
TEST_F(ComponentLibraryFileTest, ExchangeVersionsStoreWhatTheyKnow) {
  ASSERT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion6), 0);
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, library.stamp.path, false), 0);
  ASSERT_EQ(read.definitions.size(), 3u);
  EXPECT_EQ(read.definitions.front().cost, 0);
  EXPECT_EQ(read.definitions.back().type, 0);  // N_PORT is unknown to version 6
}

TEST_F(ComponentLibraryFileTest, FailuresAreReportedNotSilent) {
  library.stamp.writable = 0;
  EXPECT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion), kMsgAccessDenied);
  EXPECT_FALSE(fs::exists(library.stamp.path));

  library.stamp.writable = 1;
  // The write must fail as a whole: storing a cut-down count would give a file whose records no
  // longer line up. The check after it makes sure that no partial file stays behind.
  library.definitions.front().pins.resize(40000);  // more pins than the field holds
  EXPECT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion), kMsgBadFileFormat);
  EXPECT_FALSE(fs::exists(library.stamp.path));

  const fs::path other = home.path() / "other.cmp";
  // The explicit length of 4 keeps the zero byte in the tag; built from the bare literal, the
  // string would end after three characters.
  std::ofstream(other, std::ios::binary) << std::string("SHP\0", 4) << std::string(40, '\0');
  ComponentLibraryFile read;
  // With true the reader shows the message itself and returns kMsgAlreadyReported, which tells the
  // caller not to show it a second time.
  EXPECT_EQ(ReadComponentLibrary(read, other.string(), true), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgNotRecognizedFormat);
}

TEST_F(ComponentLibraryFileTest, TruncatedLibraryLeavesTheLibraryUnchanged) {
  ASSERT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion), 0);
  std::string bytes = test::ReadBytes(library.stamp.path);
  // The cuts fall just before the end, in the middle and near the start, so the reader runs out of
  // data at different stages.
  for (std::size_t cut : {bytes.size() - 3, bytes.size() / 2, std::size_t{30}}) {
    SCOPED_TRACE(cut);
    const fs::path path = home.path() / "cut.cmp";
    std::ofstream(path, std::ios::binary) << bytes.substr(0, cut);
    ComponentLibraryFile read;
    // This entry must survive each failed read, so the reader may not replace the caller's
    // definitions until the whole file has been read.
    read.definitions.emplace_back().name = "kept";
    EXPECT_NE(ReadComponentLibrary(read, path.string(), false), 0);
    ASSERT_EQ(read.definitions.size(), 1u);
    EXPECT_EQ(read.definitions.front().name, "kept");
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(ComponentLibraryFileTest, FileChangedOnDiskIsOverwrittenOnlyAfterYes) {
  ASSERT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion), 0);
  const fs::path path = library.stamp.path;
  struct Case {
    int answer;
    bool overwritten;
  };
  // Answer 7 leaves the other program's text in place and 6 replaces it. Both return 0, since
  // declining is a choice and not an error.
  for (const Case c : {Case{7, false}, Case{6, true}}) {
    SCOPED_TRACE(c.answer);
    std::ofstream(path, std::ios::binary) << "changed by another program";
    // Moves the time on by an hour, because a rewrite right after the save could fall within the
    // resolution of the file time and pass unnoticed.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
    ui.messages.clear();
    ui.buttonsToPress.push_back(c.answer);
    EXPECT_EQ(WriteComponentLibrary(library, kComponentLibraryVersion), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].messageId, kMsgFileChangedOnDisk);
    EXPECT_EQ(test::ReadBytes(path) == "changed by another program", !c.overwritten);
  }
}

}  // namespace
}  // namespace qv
