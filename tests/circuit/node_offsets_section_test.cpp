/*
 * Checks that the offsets of node labels are written to a "[Node Offsets]" section and read back.
 * SerializeNodeOffsetsSection does both, with the direction set by how the SectionFile was opened.
 * Writing needs a numbered model, while reading comes before NumberNodes, which then decides
 * whether a stored offset still belongs to its node. The tests compare raw file text and label
 * entries.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "circuit/node_numbering.h"
#include "circuit/node_offsets_section.h"
#include "core/state_registry.h"
#include "tests/circuit/circuit_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class NodeOffsetsSection : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  std::string PathOf(const char* name) const { return (home.path() / name).string(); }
  std::string ReadAll(const char* name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // opens it.
  void WriteAll(const char* name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }
  test::TempHome home;
  test::RecordingUi ui;
  test::FixtureLibrary lib;
};

TEST_F(NodeOffsetsSection, OffsetsSurviveSavingAndRenumbering) {
  test::Schematic saved;
  saved.Part(*lib.resistor, "R1", 0, 0);
  ASSERT_EQ(NumberNodes(saved.model), kMsgOk);
  saved.model.nodeLabels[2].offsetX = 6;
  saved.model.nodeLabels[2].offsetY = -2;
  {
    SectionFile file;
    ASSERT_EQ(file.Create(PathOf("c.cir")), kMsgOk);
    ASSERT_EQ(SerializeNodeOffsetsSection(file, saved.model), kMsgOk);
    ASSERT_EQ(file.Close(), kMsgOk);
  }
  // The fields are node, page, x, y, offsetX and offsetY: node 2 on page 0 at (4,0), moved by
  // (6,-2).
  EXPECT_EQ(ReadAll("c.cir"), "[Node Offsets]\r\nOffset=2,0,4,0,6,-2\r\n");

  test::Schematic loaded;
  loaded.Part(*lib.resistor, "R0", -20, 0);  // other numbers than when saved
  loaded.Part(*lib.resistor, "R1", 0, 0);
  {
    SectionFile file;
    ASSERT_EQ(file.OpenRead(PathOf("c.cir")), kMsgOk);
    // The section header has to be read first; the serializer then continues with the lines below
    // it.
    ASSERT_EQ(file.ReadSectionLongLine(), 0);
    ASSERT_EQ(SerializeNodeOffsetsSection(file, loaded.model), kMsgOk);
  }
  EXPECT_EQ(loaded.model.nodeLabelCount, 1);
  ASSERT_EQ(NumberNodes(loaded.model), kMsgOk);
  int found = 0;
  // No entry may keep an offset here, so the body runs only when the test is about to fail.
  for (const NodeLabelEntry& e : loaded.model.nodeLabels)
    if (e.sequence && e.offsetX != 0) {
      ++found;
      EXPECT_EQ(GridPoint(e.x, e.y), GridPoint(4, 0));
      EXPECT_EQ(e.offsetY, -2);
    }
  EXPECT_EQ(found, 0);  // saved for node 2; here that point is node 4
  test::Schematic same;
  same.Part(*lib.resistor, "R1", 0, 0);
  {
    SectionFile file;
    ASSERT_EQ(file.OpenRead(PathOf("c.cir")), kMsgOk);
    file.ReadSectionLongLine();
    SerializeNodeOffsetsSection(file, same.model);
  }
  // With R1 alone, (4,0) is node 2 again, as when saved, so the offset stays.
  ASSERT_EQ(NumberNodes(same.model), kMsgOk);
  EXPECT_EQ(same.model.nodeLabels[2].offsetX, 6);
}

TEST_F(NodeOffsetsSection, NothingIsWrittenWithoutOffsets) {
  test::Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  SectionFile file;
  ASSERT_EQ(file.Create(PathOf("e.cir")), kMsgOk);
  ASSERT_EQ(SerializeNodeOffsetsSection(file, s.model), kMsgOk);
  ASSERT_EQ(file.Close(), kMsgOk);
  EXPECT_EQ(ReadAll("e.cir"), "");
}

TEST_F(NodeOffsetsSection, IncompleteLinesAreOverwritten) {
  // Entries fill from slot 1. "1,0,2" has three of six values, so node 3 takes its slot; the key
  // matches in any case, "other" is skipped, node 8 gets slot 2 and "x" is not counted.
  WriteAll("r.cir", "[Node Offsets]\r\nOffset=1,0,2\r\nOFFSET=3,0,4,5,6,7\r\nother=1\r\n"
                    "Offset=8,1,2,3,4,5\r\nOffset=x\r\n[Next]\r\n");
  CircuitModel m;
  SectionFile file;
  ASSERT_EQ(file.OpenRead(PathOf("r.cir")), kMsgOk);
  file.ReadSectionLongLine();
  ASSERT_EQ(SerializeNodeOffsetsSection(file, m), kMsgOk);
  EXPECT_EQ(m.nodeLabelCount, 2);
  EXPECT_EQ(m.nodeLabels[1].node, 3);
  EXPECT_EQ(m.nodeLabels[1].offsetY, 7);
  EXPECT_EQ(m.nodeLabels[2].page, 1);
  // Reading stops at the next header and leaves it in sectionLine for the caller.
  EXPECT_EQ(file.sectionLine, "[Next]");
}

}  // namespace
}  // namespace qv
