// The Condition Offsets section kept with a circuit: moved value labels are written as
// "Offset" lines at the section's own place in the file, read back for the parts that
// still exist, and no section is kept when no label is moved.
#include <gtest/gtest.h>

#include "editor/condition_offsets_section.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

TEST(ConditionOffsetsSection, MovedLabelsGoIntoTheSectionAndComeBack) {
  test::Drawing d;
  CircuitElement& r = d.Part(*d.lib.resistor, 10, 10);
  SetAttributeValue(d.doc.circuit, r, kAttrPart, std::string_view("R7"));
  PartValueLabel moved;
  moved.part = &r;
  moved.partName = "R7";
  moved.flags = 4;
  moved.anchor = {80, 96};
  moved.offset = {16, -8};
  PartValueLabel still = moved;
  still.offset = {0, 0};
  StoreConditionOffsets(d.doc, {moved, still});
  ASSERT_EQ(d.doc.keptSections.size(), 1u);
  EXPECT_EQ(d.doc.keptSections[0].name, "Condition Offsets");
  EXPECT_EQ(d.doc.keptSections[0].anchor, "Condition Offsets");
  EXPECT_EQ(d.doc.keptSections[0].lines, (std::vector<std::string>{"Offset=R7,4,80,96,16,-8"}));

  d.doc.keptSections[0].lines.push_back("offset = R9,4,0,0,5,5");  // a part no longer there
  d.doc.keptSections[0].lines.push_back("Other=R7,1,1,1,1,1");
  std::vector<PartValueLabel> read;
  LoadConditionOffsets(d.doc, read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].part, &r);
  EXPECT_EQ(read[0].offset, (GridPoint{16, -8}));
  EXPECT_EQ(read[0].anchor, (GridPoint{80, 96}));

  StoreConditionOffsets(d.doc, {still});
  EXPECT_TRUE(d.doc.keptSections.empty());
}

}  // namespace
}  // namespace qv
