// The Probe menus' rules without windows: the expressions a curve's axes get from the
// items and the clicked target, what the items enable and check, the Power dialog's
// entries. The plotted values are checked through the main window (tests/app/ui).
#include <gtest/gtest.h>

#include <cfenv>

#include "analysis/limits_fields.h"
#include "plot/g2d_doc.h"
#include "plot/probe_commands.h"
#include "plot/probe_curves.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class ProbeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int kind = 0; kind < 3; ++kind) Probe().settings[static_cast<std::size_t>(kind)] = DefaultProbeSettings(kind);
    Probe().curves.clear();
    Probe().fileSaveKind = {0, 0, 0};
    doc.probeMode = 1;
  }
  void TearDown() override { SetUp(); }
  static ProbeCurve Part(const char* name, char first = ' ', char second = ' ') {
    ProbeCurve curve;
    curve.partName = name;
    curve.pinLetters[0] = first;
    curve.pinLetters[1] = second;
    return curve;
  }
  CG2DDoc doc;
};

TEST_F(ProbeCommandsTest, AxisExpressionsOfTheItemsAndTargets) {
  ProbeCurve node;
  node.node = 3;
  node.nodeName = "OUT";
  ProbeCurve unnamed;
  unnamed.node = 7;
  ProbeCurve pair = node;
  pair.secondNode = 4;
  pair.secondNodeName = "IN";
  struct Case {
    int kind;
    char letter;
    int function;
    ProbeCurve curve;
    const char* expected;
  };
  const Case cases[] = {
      {kLimitsTransient, 'V', 0, node, "V(OUT)"},
      {kLimitsTransient, 'V', 0, unnamed, "V(7)"},
      {kLimitsTransient, 'V', 0, pair, "V(OUT,IN)"},
      {kLimitsTransient, 'I', 0, Part("R1"), "I(R1)"},
      {kLimitsTransient, 'T', 0, node, "T"},
      // A transistor clicked between two pins: VBE, VCB, IC; -IB for a pin taken negative.
      {kLimitsTransient, 'V', 0, Part("Q1", 'B', 'E'), "VBE(Q1)"},
      {kLimitsTransient, 'V', 0, Part("Q1", 'C', 'B'), "VCB(Q1)"},
      {kLimitsTransient, 'I', 0, Part("Q1", 'C', 'B'), "IC(Q1)"},
      {kLimitsTransient, 'I', 0, Part("T1", 'A', '-'), "-IA(T1)"},
      {kLimitsTransient, 'V', 0, Part("T1", 'A', '+'), "VA(T1)"},
      {kLimitsTransient, 'Q', 0, Part("Q1", 'B', 'E'), "QBE(Q1)"},
      {kLimitsTransient, 'P', 0, Part("Q1", 'B', 'E'), "P(Q1)"},
      // AC wraps the variable in the item's function; noise needs no target.
      {kLimitsAc, 'V', 16039, node, "DB(V(OUT))"},
      {kLimitsAc, 'V', 16040, node, "PH(V(OUT))"},
      {kLimitsAc, 'I', 16043, Part("R1"), "IM(I(R1))"},
      {kLimitsAc, '2', 16038, ProbeCurve{}, "MAG(onoise)"},
      {kLimitsAc, 'F', 16038, node, "F"},
      {kLimitsTransient, 'V', 0, ProbeCurve{}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProbeAxisExpression(c.kind, c.letter, c.function, c.curve), c.expected) << c.expected;
}

TEST_F(ProbeCommandsTest, ItemLettersAndTheHorizontalAxis) {
  EXPECT_EQ(ProbeItemLetter(kLimitsTransient, 16019), 'T');
  EXPECT_EQ(ProbeItemLetter(kLimitsTransient, 16028), 'L');  // X item Inductance
  EXPECT_EQ(ProbeItemLetter(kLimitsAc, 16035), '1');
  EXPECT_EQ(ProbeItemLetter(kLimitsAc, 16049), '2');
  EXPECT_EQ(ProbeItemLetter(kLimitsDc, 16062), 'P');
  ProbeCurve node;
  node.node = 2;
  node.nodeName = "OUT";
  EXPECT_EQ(ProbeXExpression(doc, kLimitsTransient, node), "T");
  EXPECT_EQ(ProbeXExpression(doc, kLimitsAc, node), "F");
  // X item Voltage: the clicked node's voltage on both axes of a transient curve.
  OnProbeCommand(doc, kLimitsTransient, 16020);
  EXPECT_EQ(ProbeXExpression(doc, kLimitsTransient, node), "V(OUT)");
  EXPECT_EQ(ProbeModePaneText(kLimitsTransient), "Voltage vs. Voltage");
  // DC: the first input when it is a source, with the X item's letter.
  doc.limits.kinds[kLimitsDc].fields[kDcName1] = "I1";
  EXPECT_EQ(ProbeXExpression(doc, kLimitsDc, node), "V(I1)");
  OnProbeCommand(doc, kLimitsDc, 16061);
  EXPECT_EQ(ProbeXExpression(doc, kLimitsDc, node), "I(I1)");
  doc.limits.kinds[kLimitsDc].fields[kDcName1] = "TEMP";
  EXPECT_EQ(ProbeXExpression(doc, kLimitsDc, node), "DCINPUT1");
}

TEST_F(ProbeCommandsTest, MenusOfEachKind) {
  const std::vector<ProbeMenuEntry> ac = ProbeAxisMenu(kLimitsAc, true);
  ASSERT_EQ(ac.size(), 6u + 1 + 6 + 1 + 2);
  EXPECT_EQ(ac[0].text, "Voltage");
  EXPECT_EQ(ac[7].text, "Magnitude");
  EXPECT_EQ(ac[8].text, "Magnitude(dB)");
  EXPECT_EQ(ac.back().id, kProbeYLog);
  const std::vector<ProbeMenuEntry> transientX = ProbeAxisMenu(kLimitsTransient, false);
  EXPECT_EQ(transientX.front().id, 16020);
  EXPECT_EQ(transientX[11].text, "Time");
  EXPECT_EQ(ProbeAxisMenu(kLimitsDc, true).size(), 3u + 1 + 2);
  int groups = 0;
  for (const ProbeMenuEntry& e : ProbeMenu()) groups += e.id >= kProbePlotGroupFirst && e.id < kProbePlotGroupFirst + 9;
  EXPECT_EQ(groups, 9);
}

TEST_F(ProbeCommandsTest, ItemStates) {
  auto state = [&](int kind, int id, bool run = false) { return ProbeCommandStateOf(&doc, kind, id, run, false); };
  EXPECT_TRUE(state(0, kProbeTransientVoltage).checked);
  EXPECT_TRUE(state(0, kProbeTransientVoltage).enabled);
  EXPECT_FALSE(state(0, kProbeTransientVoltage, true).enabled) << "nothing while a run is under way";
  EXPECT_FALSE(state(0, kProbeDeleteAllCommand).enabled);
  EXPECT_FALSE(state(0, kProbeSeparateCommand).enabled) << "no digital parts";
  // A V and I only file: energy to H field and the powers are off.
  Probe().fileSaveKind = {1, 1, 1};
  EXPECT_FALSE(state(0, 16010).enabled);
  EXPECT_FALSE(state(0, 16018).enabled);
  EXPECT_TRUE(state(0, 16019).enabled);
  EXPECT_FALSE(state(1, 16034).enabled);
  EXPECT_FALSE(state(2, 16062).enabled);
  Probe().fileSaveKind = {2, 2, 2};
  EXPECT_TRUE(state(0, 16010).enabled);
  // Many Curves: a plot group with a curve keeps its X axis.
  ProbeCurve curve;
  curve.yExpression = "V(OUT)";
  Probe().curves.push_back(curve);
  EXPECT_FALSE(state(0, 16020).enabled);
  EXPECT_TRUE(state(0, kProbeDeleteAllCommand).enabled);
  OnProbeCommand(doc, 0, kProbePlotGroupFirst + 1);
  EXPECT_TRUE(state(0, 16020).enabled) << "group 2 has no curve";
  EXPECT_TRUE(state(0, kProbePlotGroupFirst + 1).checked);
  // AC: noise and the other variables do not share the curves.
  EXPECT_FALSE(state(1, 16035).enabled);
  EXPECT_TRUE(state(1, kProbeAcCurrent).enabled);
  Probe().curves[0].yExpression = "DB(inoise)";
  EXPECT_TRUE(state(1, 16035).enabled);
  EXPECT_FALSE(state(1, kProbeAcCurrent).enabled);
  // Outside probe mode nothing is enabled.
  doc.probeMode = 0;
  EXPECT_FALSE(state(0, kProbeNewRunCommand).enabled);
}

TEST_F(ProbeCommandsTest, CommandsStoreTheChoices) {
  OnProbeCommand(doc, kLimitsAc, 16041);  // Group Delay
  EXPECT_EQ(Probe().settings[1].yFunction, 16041);
  OnProbeCommand(doc, kLimitsAc, 16033);
  EXPECT_EQ(Probe().settings[1].yItem, 16033);
  OnProbeCommand(doc, kLimitsAc, 16008);  // not an item of AC
  EXPECT_EQ(Probe().settings[1].yItem, 16033);
  OnProbeCommand(doc, kLimitsTransient, kProbeYLog);
  EXPECT_EQ(Probe().settings[0].yScale, 1);
  OnProbeCommand(doc, kLimitsTransient, kProbeToggleVoltageCurrent);
  EXPECT_EQ(Probe().settings[0].yItem, kProbeTransientCurrent);
  OnProbeCommand(doc, kLimitsTransient, kProbeToggleVoltageCurrent);
  EXPECT_EQ(Probe().settings[0].yItem, kProbeTransientVoltage);
  OnProbeCommand(doc, kLimitsTransient, kProbeOneCurve);
  EXPECT_EQ(Probe().settings[0].traceMode, kProbeOneCurve);
  // Many Curves again: the X item follows the first curve of the plot group.
  ProbeCurve curve;
  curve.plotGroup = 1;
  curve.xItem = 16020;
  Probe().curves.push_back(curve);
  OnProbeCommand(doc, kLimitsTransient, kProbeManyCurves);
  EXPECT_EQ(Probe().settings[0].xItem, 16020);
}

// Only AC's noise items make a probe that needs no target, whichever axis carries them.
TEST_F(ProbeCommandsTest, NoiseProbesAreTheAcNoiseItems) {
  const struct {
    int kind, xItem, yItem;
    bool noise;
  } cases[] = {
      {kLimitsAc, 16050, kProbeAcVoltage, false},  {kLimitsAc, 16050, kProbeAcInputNoise, true},
      {kLimitsAc, 16050, kProbeAcOutputNoise, true}, {kLimitsAc, kProbeXInputNoise, kProbeAcVoltage, true},
      {kLimitsAc, kProbeXOutputNoise, kProbeAcCurrent, true}, {kLimitsAc, 16050, 16037, false},
      {kLimitsTransient, 16031, kProbeTransientVoltage, false}, {kLimitsDc, 16060, kProbeDcVoltage, false},
  };
  for (const auto& c : cases) {
    SetUp();
    Probe().settings[static_cast<std::size_t>(c.kind)].xItem = c.xItem;
    Probe().settings[static_cast<std::size_t>(c.kind)].yItem = c.yItem;
    EXPECT_EQ(IsNoiseProbe(c.kind), c.noise) << c.kind << " " << c.xItem << " " << c.yItem;
  }
  // The AC settings' noise items do not make the other kinds' probes noise probes.
  Probe().settings[1].yItem = kProbeAcOutputNoise;
  EXPECT_FALSE(IsNoiseProbe(kLimitsTransient));
}

TEST_F(ProbeCommandsTest, ATypedCurveTextIsJudgedWhateverTheToolkitLeftRaised) {
  // The Properties sheet checks a typed X or Y text in the window thread, where the
  // toolkit's drawing may have left floating-point flags raised (FE_INVALID on X).
  test::RecordingUi ui;  // the refused texts report their errors
  for (int flags : {0, FE_INVALID, FE_INVALID | FE_INEXACT, FE_DIVBYZERO | FE_OVERFLOW}) {
    SCOPED_TRACE(flags);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags) std::feraiseexcept(flags);
    EXPECT_EQ(CheckProbeExpression(doc, kLimitsTransient, "1000*T"), kMsgOk);
    EXPECT_EQ(CheckProbeExpression(doc, kLimitsTransient, "2*(T+1E-3)/4"), kMsgOk);
    // Its own faults still count: a text that does not compile, a folded division by zero.
    EXPECT_NE(CheckProbeExpression(doc, kLimitsTransient, "1000*(T"), kMsgOk);
    EXPECT_NE(CheckProbeExpression(doc, kLimitsTransient, "T+1/0"), kMsgOk);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), flags & ~FE_INEXACT);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(ProbeCommandsTest, PowerDialogEntries) {
  EXPECT_EQ(ProbePowerDialogAxis(kLimitsTransient), -1);
  OnProbeCommand(doc, kLimitsTransient, 16010);  // Y Energy
  EXPECT_EQ(ProbePowerDialogAxis(kLimitsTransient), 1);
  EXPECT_EQ(ProbePowerCaption(kLimitsTransient, 1), "Energy Vertical");
  EXPECT_EQ(ProbePowerEntries(kLimitsTransient, 1, "C1", true),
            (std::vector<std::string>{"ES(C1)", "ED(C1)", "EG(C1)"}));
  EXPECT_EQ(ProbePowerEntries(kLimitsTransient, 1, "", false), (std::vector<std::string>{"EST", "EDT", "EGT"}));
  OnProbeCommand(doc, kLimitsDc, 16062);  // X Power
  EXPECT_EQ(ProbePowerDialogAxis(kLimitsDc), 0);
  EXPECT_EQ(ProbePowerCaption(kLimitsDc, 0), "Power Horizontal");
  // DC stores nothing.
  EXPECT_EQ(ProbePowerEntries(kLimitsDc, 0, "C1", true), (std::vector<std::string>{"PD(C1)", "PG(C1)"}));
  EXPECT_EQ(ProbePowerEntries(kLimitsDc, 0, "", false), (std::vector<std::string>{"PDT", "PGT"}));
}

}  // namespace
}  // namespace qv
