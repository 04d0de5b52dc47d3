// The part value labels a run leaves on the schematic: which parts show a current (one of
// a series pair), powers and conditions, hidden switches, and offsets that survive a
// rebuild and the circuit file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>

#include "circuit/electrical_types.h"
#include "editor/part_value_labels.h"
#include "tests/editor/editor_fixture.h"

namespace qv::test {
namespace {

std::string Plain(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

class PartValueLabelsTest : public ::testing::Test {
 protected:
  Drawing d;
  std::map<std::string, double> currents;
  std::map<std::string, std::array<double, 4>> powers;  // pd, pg, ps, condition
  std::vector<PartValueLabel> labels;

  CircuitElement& Resistor(const std::string& name, int x, int y, int nodeA, int nodeB) {
    CircuitElement& e = d.Part(*d.lib.resistor, x, y);
    SetAttributeValue(d.doc.circuit, e, kAttrPart, name);
    SetAttributeValue(d.doc.circuit, e, kAttrValue, "1K");
    e.pinNodes[0] = nodeA;
    e.pinNodes[1] = nodeB;
    return e;
  }
  // Currents by "name" or "name.terminal", powers and condition by name.
  class MapReader : public PartValueReader {
   public:
    explicit MapReader(const PartValueLabelsTest& t) : t_(t) {}
    bool HasDevice(const CircuitElement&) const override { return true; }
    bool TerminalCurrent(const CircuitElement& part, char terminal, double& re, double& im) const override {
      std::string key = GetAttributeValue(&part, kAttrPart);
      if (terminal) key += std::string(".") + terminal;
      const auto it = t_.currents.find(key);
      if (it == t_.currents.end()) return false;
      re = it->second;
      im = 0;
      return true;
    }
    bool Powers(const CircuitElement& part, double p[3], int& condition) const override {
      const auto it = t_.powers.find(GetAttributeValue(&part, kAttrPart));
      if (it == t_.powers.end()) return false;
      for (int i = 0; i < 3; ++i) p[i] = it->second[static_cast<std::size_t>(i)];
      condition = static_cast<int>(it->second[3]);
      return true;
    }

   private:
    const PartValueLabelsTest& t_;
  };
  MapReader Reader() const { return MapReader(*this); }
  std::vector<const PartValueLabel*> CurrentLabels() const {
    std::vector<const PartValueLabel*> list;
    for (const PartValueLabel& l : labels)
      if (l.flags & kLabelCurrent) list.push_back(&l);
    return list;
  }
  std::string Text(const PartValueLabel& l, PartValueDisplay display = {true, true, true}) const {
    return ValueLabelText(l, display, Plain);
  }
};

TEST_F(PartValueLabelsTest, OnlyOnePartOfASeriesPairShowsTheCurrent) {
  // R1 and R2 meet alone at node 2 (a series pair); node 3 joins R2, R3 and R4.
  Resistor("R1", 0, 0, 1, 2);
  Resistor("R2", 10, 0, 2, 3);
  Resistor("R3", 20, 0, 3, 4);
  Resistor("R4", 20, 10, 3, 0);
  currents = {{"R1", -2e-3}, {"R2", 2e-3}, {"R3", 1e-3}, {"R4", 1e-3}};
  BuildValueLabels(d.doc, Reader(), labels);
  const std::vector<const PartValueLabel*> list = CurrentLabels();
  ASSERT_EQ(list.size(), 4u);
  const bool suppressed[] = {false, true, false, false};
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ((list[i]->flags & kLabelSuppressed) != 0, suppressed[i]) << i;
  // A current shows without its sign; a suppressed one shows nothing.
  EXPECT_EQ(Text(*list[0]), "0.002");
  EXPECT_EQ(Text(*list[1]), "");
  // The label sits at the part's name text: part position x 8 plus the text's offset.
  const AttributeRecord* name = FindAttribute(list[0]->part, kAttrPart);
  EXPECT_EQ(list[0]->anchor, (GridPoint{std::max(name->offsetX, 1), std::max(name->offsetY, 1)}));
}

TEST_F(PartValueLabelsTest, PowersAndConditionsFollowTheSwitchesAndThePartsOwnSettings) {
  CircuitElement& r1 = Resistor("R1", 0, 0, 1, 2);
  CircuitElement& r2 = Resistor("R2", 10, 0, 2, 0);
  powers = {{"R1", {1e-3, 0, 0, 0}}, {"R2", {0, 0, 0, 0}}};
  r2.showPower = 0;
  BuildValueLabels(d.doc, Reader(), labels);
  ASSERT_EQ(labels.size(), 2u) << "no currents given: one power label per part";
  EXPECT_EQ(labels[0].part, &r1);
  EXPECT_EQ(labels[0].flags, kLabelPowerStored | kLabelPowerGenerated | kLabelPowerDissipated);
  EXPECT_EQ(Text(labels[0]), "pd=0.001");
  EXPECT_EQ(Text(labels[0], {true, false, true}), "") << "Power off";
  EXPECT_TRUE(labels[1].flags & kLabelPowerHidden) << "the record stays so that its offset survives";
  EXPECT_EQ(Text(labels[1]), "");

  // All three powers, in the order generated, dissipated, stored.
  powers["R1"] = {2, 3, 4, 0};
  BuildValueLabels(d.doc, Reader(), labels);
  EXPECT_EQ(Text(labels[0]), "pg=3\r\npd=2\r\nps=4");
}

TEST_F(PartValueLabelsTest, ATransistorShowsItsPinCurrentsAndItsCondition) {
  const int npn = FindElectricalTypeByName("NPN");
  ASSERT_GE(npn, 0);
  auto def = Fixture::MakeComponent(npn, "Test NPN", nullptr, {{0, 0}, {-2, 2}, {0, 4}});
  CircuitElement& q = d.Part(*def, 10, 10);
  SetAttributeValue(d.doc.circuit, q, kAttrPart, "Q1");
  SetAttributeValue(d.doc.circuit, q, kAttrModel, "N1");
  q.pinNodes = {1, 2, 0};
  currents = {{"Q1.B", 1e-5}, {"Q1.C", 1e-3}, {"Q1.E", -1.01e-3}};
  struct Case {
    int condition;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{1, "pd=0.5\r\nSAT"}, {3, "pd=0.5\r\nOFF"}, {0, "pd=0.5"}, {8, "pd=0.5"}}) {
    powers["Q1"] = {0.5, 0, 0, static_cast<double>(c.condition)};
    BuildValueLabels(d.doc, Reader(), labels);
    ASSERT_EQ(labels.size(), 4u);
    // Base at pin 1, collector at pin 0, emitter at pin 2 (fine units).
    EXPECT_EQ(labels[0].anchor, (GridPoint{8 * 8, 12 * 8}));
    EXPECT_EQ(Text(labels[0]), "1e-05");
    EXPECT_EQ(labels[1].anchor, (GridPoint{10 * 8, 10 * 8}));
    EXPECT_EQ(Text(labels[2]), "0.00101");
    EXPECT_EQ(Text(labels[3]), c.text) << c.condition;
  }
  q.showCondition = 0;
  powers["Q1"] = {0.5, 0, 0, 1};
  BuildValueLabels(d.doc, Reader(), labels);
  EXPECT_EQ(Text(labels[3]), "pd=0.5");
}

TEST_F(PartValueLabelsTest, ADraggedLabelKeepsItsOffsetAcrossRebuildsAndTheFile) {
  Resistor("R1", 0, 0, 1, 2);
  Resistor("R2", 10, 0, 2, 3);
  currents = {{"R1", 1e-3}, {"R2", 1e-3}};
  powers = {{"R1", {1, 0, 0, 0}}, {"R2", {1, 0, 0, 0}}};
  BuildValueLabels(d.doc, Reader(), labels);
  ASSERT_EQ(labels.size(), 4u);
  labels[1].offset = {24, -16};
  currents["R1"] = 3e-3;
  BuildValueLabels(d.doc, Reader(), labels);
  EXPECT_EQ(labels[1].offset, (GridPoint{24, -16}));
  EXPECT_EQ(labels[0].offset, (GridPoint{0, 0}));

  // The section line names the part, so a reopened circuit finds it again.
  const std::vector<std::string> lines = ConditionOffsetLines(labels);
  ASSERT_EQ(lines.size(), 1u);
  std::vector<PartValueLabel> read;
  EXPECT_TRUE(ReadConditionOffsetLine(d.doc, lines[0], read));
  EXPECT_FALSE(ReadConditionOffsetLine(d.doc, "R9,7,0,0,1,1", read)) << "no such part";
  EXPECT_FALSE(ReadConditionOffsetLine(d.doc, "R1,7,0", read)) << "too few numbers";
  ASSERT_EQ(read.size(), 1u);
  BuildValueLabels(d.doc, Reader(), read);
  EXPECT_EQ(read[1].offset, (GridPoint{24, -16}));
}

}  // namespace
}  // namespace qv::test
