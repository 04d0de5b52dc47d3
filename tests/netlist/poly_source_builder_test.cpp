// SPICE E, F, G and H sources from their VALUE text: controls, POLY coefficients, initial
// values, and the controlling sources of F and H found after the build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/controlled_source_records.h"
#include "netlist/builders/build_sources.h"
#include "netlist/builders/poly_source.h"
#include "tests/netlist/builder_fixture.h"

namespace qv {
namespace {

class PolySourceBuilderTest : public test::BuilderFixture {
 protected:
  // Control nodes in the VALUE texts are looked up by name, and IN is node 3, so IN 2 must come
  // out as the pair 3, 2.
  void SetUp() override {
    BuilderFixture::SetUp();
    AddNodeName("1", 1);
    AddNodeName("2", 2);
    AddNodeName("IN", 3);
  }
  // Builds one part in an otherwise empty circuit and leaves the outcome in result_, which a test
  // has to look at before it uses the record. The pointer holds until the next call, which frees
  // the records.
  PolySource* BuildOne(int type, const std::string& value) {
    FreeSimulationData();
    circuit_.elements.clear();
    ui_.messages.clear();
    AddPart(type, "E1", {5, 6}, value);
    result_ = Build();
    return First<PolySource>(DeviceKind::PolySource);
  }
  // Coefficients are stored from slot 1, so slot 0 is skipped and the end lies at count + 1.
  std::vector<double> Coefficients(const PolySource* s) {
    return std::vector<double>(s->coefficients + 1, s->coefficients + s->coefficientCount + 1);
  }
  MessageId result_ = kMsgOk;
};

struct PolyCase {
  int type;
  const char* value;
  std::vector<std::pair<int, int>> nodes;  // E and G controls
  std::vector<double> coefficients;        // slots 1..count
};

// POLY(2) 1 0 2 0 0 1 1 reads as two node pairs and then the coefficients 0, 1, 1. Without POLY a
// single number is a gain: 1 0 10 is stored as constant term 0 and linear term 10. The suffix M
// means milli and MEG a million, so 1M gives 1e-3 and 2.5MEG gives 2.5e6.
const PolyCase kPolyCases[] = {
    {kTypeEVofV, "POLY(2) 1 0 2 0 0 1 1", {{1, 0}, {2, 0}}, {0, 1, 1}},
    {kTypeEVofV, "1 0 10", {{1, 0}}, {0, 10}},
    {kTypeGIofV, "IN 2 1M", {{3, 2}}, {0, 1e-3}},
    {kTypeEVofV, "POLY(1) (1,0) 0.5 2 3", {{1, 0}}, {0.5, 2, 3}},
    {kTypeEVofV, "POLY(2) (1,0) (IN,2) (1, 2, 3, 4)", {{1, 0}, {3, 2}}, {1, 2, 3, 4}},
    {kTypeGIofV, "POLY(1) 1 0 {2*3} 1E-3 2.5MEG", {{1, 0}}, {6, 1e-3, 2.5e6}},
};

TEST_F(PolySourceBuilderTest, ControlsAndCoefficientsInSlotOrder) {
  for (const PolyCase& c : kPolyCases) {
    SCOPED_TRACE(c.value);
    PolySource* s = BuildOne(c.type, c.value);
    ASSERT_EQ(result_, kMsgOk) << LastText();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->electricalType, c.type);
    EXPECT_EQ(s->p, 5);
    EXPECT_EQ(s->m, 6);
    EXPECT_EQ(s->header.tag, kTagPolySource);
    // Even a plain gain such as 10 goes into the coefficients; the gain field stays 0.
    EXPECT_DOUBLE_EQ(s->gain, 0.0);
    ASSERT_EQ(s->controlCount, static_cast<int>(c.nodes.size()));
    for (int i = 1; i <= s->controlCount; ++i) {
      EXPECT_EQ(s->controls[i].plus, c.nodes[i - 1].first) << i;
      EXPECT_EQ(s->controls[i].minus, c.nodes[i - 1].second) << i;
    }
    EXPECT_EQ(Coefficients(s), c.coefficients);
  }
}

struct PolyErrorCase {
  int type;
  const char* value;
  int message;
  const char* subject;
};

TEST_F(PolySourceBuilderTest, BadValueTextsGiveTheirMessages) {
  // Two nodes and 101 numbers, more than a source takes (10795). The string must live as long as
  // the table, which keeps only its c_str pointer.
  std::string many = "1 0";
  for (int i = 0; i < 101; ++i) many += " 1";
  // The POLY count is refused at 0, at 100 and when it is no number. F and H need one voltage
  // source name per control, so RSENSE and a lone VA for POLY(2) both give 10794. The bare 2*K is
  // refused because an expression needs braces.
  const PolyErrorCase cases[] = {
      {kTypeEVofV, "POLY(0) 1 0 1", 10792, nullptr},
      {kTypeEVofV, "POLY(100) 1 0 1", 10792, nullptr},
      {kTypeEVofV, "POLY(X) 1 0 1", 10792, nullptr},
      {kTypeEVofV, "POLY(2) 1 0 X 0 0 1 1", 10791, "X"},
      {kTypeEVofV, "POLY(2) 1 0", 10793, nullptr},
      {kTypeGIofV, "1 0 2*K", 10798, nullptr},
      {kTypeHVofI, "POLY(2) VA", 10794, nullptr},
      {kTypeFIofI, "RSENSE 1", 10794, nullptr},
      {kTypeEVofV, many.c_str(), 10795, nullptr},
      {kTypeEVofV, "1 0 1 IC 2", 11903, "IC 2"},
  };
  for (const PolyErrorCase& c : cases) {
    SCOPED_TRACE(c.value);
    BuildOne(c.type, c.value);
    EXPECT_EQ(result_, kMsgAlreadyReported);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(LastMessage(), c.message) << LastText();
    if (c.subject) {
      EXPECT_NE(LastText().find(c.subject), std::string::npos) << LastText();
    }
  }
}

TEST_F(PolySourceBuilderTest, BracedCoefficientsAreComputedWithParameters) {
  Param(".PARAM K 4");
  PolySource* s = BuildOne(kTypeGIofV, "1 0 {2*K}");
  ASSERT_EQ(result_, kMsgOk) << LastText();
  EXPECT_EQ(Coefficients(s), (std::vector<double>{0, 8}));
}

// SPICE writes the controls' initial values after the coefficients; they are the controls'
// values in the first iteration of an operating point.
TEST_F(PolySourceBuilderTest, TrailingInitialConditionsGoToTheControls) {
  PolySource* s = BuildOne(kTypeEVofV, "POLY(2) 1 0 2 0 0 1 1 IC=0.5, 2");
  ASSERT_EQ(result_, kMsgOk) << LastText();
  EXPECT_EQ(Coefficients(s), (std::vector<double>{0, 1, 1}));
  EXPECT_DOUBLE_EQ(s->controls[1].initialValue, 0.5);
  EXPECT_DOUBLE_EQ(s->controls[2].initialValue, 2.0);
  // One control takes one initial value, so the 2 after IC=1 is left over and refused.
  s = BuildOne(kTypeEVofV, "POLY(1) 1 0 0 1 IC=1 2");
  EXPECT_EQ(result_, kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), 11903);
}

// Build only stores the controlling names; ResolvePolySourceControls turns them into record
// pointers and so has to come after it.
TEST_F(PolySourceBuilderTest, CurrentControlledSourcesFindTheirVoltageSources) {
  CircuitElement& sense = AddPart(kSpiceVoltageSourceType, "VSENSE", {1, 2}, "0");
  AddPart(kTypeISpice, "VI", {2, 0}, "1M");  // named like a voltage source, a current source
  AddPart(kTypeFIofI, "F1", {3, 0}, "POLY(2) VSENSE VI 0 1 2");
  AddPart(kTypeHVofI, "H1", {4, 0}, "VSENSE 100");
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  const std::vector<PolySource*> sources = All<PolySource>(DeviceKind::PolySource);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_STREQ(sources[0]->controls[1].sourceName, "VSENSE");
  EXPECT_STREQ(sources[0]->controls[2].sourceName, "VI");
  ASSERT_EQ(ResolvePolySourceControls(document_), kMsgOk) << LastText();
  EXPECT_EQ(sources[0]->controls[1].source, sense.device);
  EXPECT_EQ(sources[1]->controls[1].source, sense.device);
  EXPECT_EQ(Coefficients(sources[1]), (std::vector<double>{0, 100}));
  // Drops the names alone; the pointers found through them stay.
  ASSERT_EQ(FreePolySourceControls(document_), kMsgOk);
  EXPECT_EQ(sources[0]->controls[1].sourceName, nullptr);
  EXPECT_EQ(sources[0]->controls[1].source, sense.device);
}

// Neither name can be resolved: VNONE is absent and VX is a resistor. The search stops at the
// first failure, so one message appears, and F2 is reported only after H1 is removed.
TEST_F(PolySourceBuilderTest, AMissingControllingSourceIsReportedAfterTheBuild) {
  AddPart(kTypeHVofI, "H1", {4, 0}, "VNONE 100");
  AddPart(2, "RX", {1, 0}, "1K");
  AddPart(kTypeFIofI, "F2", {4, 0}, "VX 1");
  AddPart(2, "VX", {1, 0}, "1K");  // a resistor is no controlling source
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  EXPECT_EQ(ResolvePolySourceControls(document_), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgSourceNotFound);
  EXPECT_NE(LastText().find("VNONE"), std::string::npos) << LastText();
  EXPECT_EQ(ui_.messages.size(), 1u);
  circuit_.elements.pop_front();
  FreeSimulationData();
  ui_.messages.clear();
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  EXPECT_EQ(ResolvePolySourceControls(document_), kMsgAlreadyReported);
  EXPECT_NE(LastText().find("'VX'"), std::string::npos) << LastText();
}

// Letters, digits and underscores may follow the leading digits, as in 4K7 and 1_A. The sign in
// 1E-3 belongs to the exponent, but 1+2 and 2*K hold an operator and are not plain.
TEST_F(PolySourceBuilderTest, PlainNumbersAndTheirSuffixes) {
  const std::pair<const char*, bool> cases[] = {
      {"1", true},    {"-2.5", true}, {"+1E-3", true}, {"1e+3K", true}, {"4K7", true}, {"2.5MEG", true},
      {"1_A", true},  {"2*K", false}, {"K", false},    {"", false},     {"1+2", false}, {"(1)", false},
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(IsPlainNumber(text), plain) << text;
}

}  // namespace
}  // namespace qv
