/*
 * Checks how a node's label is put together from its number, an interface suffix and a value,
 * first with stored values and then with callbacks that supply live ones.
 */
#include <gtest/gtest.h>

#include "circuit/node_label_text.h"

namespace qv {
namespace {

NodeLabelEntry Entry(int node, std::uint8_t kind, std::uint8_t interface, int sequence, double value) {
  NodeLabelEntry e;
  e.node = node;
  e.kind = kind;
  e.interface = interface;
  e.sequence = sequence;
  e.value = value;
  e.secondValue = -1;
  return e;
}

TEST(NodeLabelText, NumbersSuffixesAndStoredValues) {
  const NodeValueSource stored;
  // Number and value are joined by a colon, and the suffix follows the number. A stored digital
  // value is a state code, so 3 prints as 1 and 4 as X; a sequence of -1 drops the value and its
  // colon even when the value is asked for.
  struct Case {
    NodeLabelEntry entry;
    unsigned flags;
    const char* expected;
  } cases[] = {
      {Entry(3, kNodeLabelAnalog, kInterfaceNone, 1, 2.5), kLabelShowNumber, "3"},
      {Entry(3, kNodeLabelAnalog, kInterfaceNone, 1, 2.5), kLabelShowValue, "2.5"},
      {Entry(3, kNodeLabelAnalog, kInterfaceNone, 1, 2.5), kLabelShowNumber | kLabelShowValue, "3:2.5"},
      {Entry(3, kNodeLabelDigital, kInterfaceAtoD, 4, 3), kLabelShowNumber, "3$ATOD"},
      {Entry(3, kNodeLabelDigital, kInterfaceDtoA, 4, 3), kLabelShowNumber | kLabelShowValue, "3$DTOA:1"},
      {Entry(5, kNodeLabelDigital, kInterfaceNone, 2, 4), kLabelShowValue, "X"},
      {Entry(5, kNodeLabelAnalog, kInterfaceNone, -1, 4), kLabelShowNumber | kLabelShowValue, "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNodeLabel(c.entry, c.flags, stored), c.expected);
}

TEST(NodeLabelText, LiveValuesWhileAnAnalysisRuns) {
  NodeValueSource live;
  live.analysisActive = true;
  live.liveSolution = [](int sequence, double& v) {
    // The callback gets the sequence and not the node: the entry has node 2 and sequence 3, so a
    // label of 30 shows which one was passed.
    v = sequence * 10.0;
    return true;
  };
  live.liveDigitalState = [](int, char& c) {
    c = 'Z';
    return true;
  };
  EXPECT_EQ(FormatNodeLabel(Entry(2, kNodeLabelAnalog, 0, 3, 1), kLabelShowValue, live), "30");
  EXPECT_EQ(FormatNodeLabel(Entry(2, kNodeLabelDigital, 0, 3, 1), kLabelShowValue, live), "Z");
  live.dynamicAC = true;  // the stored pair; digital states are the stored ones
  EXPECT_EQ(FormatNodeLabel(Entry(2, kNodeLabelAnalog, 0, 3, 1), kLabelShowValue, live), "1,-1");
  EXPECT_EQ(FormatNodeLabel(Entry(2, kNodeLabelDigital, 0, 3, 1), kLabelShowValue, live), "R");
  // With a formatter set, its text is the whole value, so the second value of -1 isn't added to
  // 7V.
  live.formatValue = [](double v, double, bool) { return std::to_string(static_cast<int>(v)) + "V"; };
  EXPECT_EQ(FormatNodeLabel(Entry(2, kNodeLabelAnalog, 0, 3, 7), kLabelShowValue, live), "7V");
}

}  // namespace
}  // namespace qv
