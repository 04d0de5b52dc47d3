// The optimizer on SPICE texts run the way the program runs them: every trial a full
// analysis, results against closed forms; Apply as one undo step with "_OPTn" model copies;
// a failing run restoring the circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "analysis/limits_fields.h"
#include "analysis/numeric_output.h"
#include "app/optimizer_apply.h"
#include "app/optimizer_run.h"
#include "app/optimizer_targets.h"
#include "app/run_entry.h"
#include "core/run_keyboard.h"
#include "core/text_buffer.h"
#include "core/undo_list.h"
#include "sweep/stepping_entry.h"
#include "tests/app/program_run.h"
#include "tests/app/text_document_fixture.h"

namespace qv {
namespace {

constexpr double kHalfPowerDb = -3.0102999566398120;  // 10 log10(1/2)

class OptimizerRunTest : public test::TextDocumentTest {
 protected:
  OptimizerBlock& Block(int kind) { return Analysis().optimizer.blocks[static_cast<std::size_t>(kind)]; }
  void Find(int kind, int row, const char* parameter, const char* low, const char* high) {
    FindRow& r = Block(kind).GrowFind(row);
    r.parameter = parameter;
    r.lowText = low;
    r.highText = high;
  }
  void That(int kind, int row, ThatType type, const char* function, const char* to = "") {
    ThatRow& r = Block(kind).GrowThat(row);
    r.type = type;
    r.function = function;
    r.toText = to;
  }
  std::string Text() { return doc->PageText(0)->Text(); }
};

const char kRunRcLowPass[] =
    "RC low-pass\r\n"
    "V1 IN 0 AC 1\r\n"
    "R1 IN OUT 5K\r\n"
    "C1 OUT 0 100N\r\n"
    ".AC DEC 20 100 10K\r\n"
    ".PRINT AC DB(V(OUT))\r\n"
    ".OPTIONS NUMDGT=10\r\n"
    ".END\r\n";

TEST_F(OptimizerRunTest, TheResistorOfAOneKilohertzCornerIsTheClosedForm) {
  doc->PageText(0)->SetText(kRunRcLowPass);
  Find(1, 0, "R1", "100", "10K");
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", "-3.0102999566398");
  const OptimizationSummary s = RunOptimization(*doc, 1);
  ASSERT_EQ(s.result, kMsgOk) << Messages();
  const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_NEAR(Block(1).findRows[0].optimizedValue, closedForm, 1e-6 * closedForm);
  EXPECT_NEAR(Block(1).thatRows[0].optimizedValue, kHalfPowerDb, 1e-9);
  EXPECT_LT(Analysis().optimizer.rmsError, 1e-9);
  EXPECT_FALSE(s.passLimitReached);
  EXPECT_EQ(Text(), kRunRcLowPass);  // the trials left the circuit as it was
  EXPECT_EQ(Block(1).thatRows[0].pointX, 1e3);
  // The trials ran at the one frequency the target needs (the last trial's numeric output
  // has one row); the circuit's own sweep is left as it was.
  const auto rows = test::ValueTableRows(test::ReadFileText(NumericOutputFileName(Analysis().CircuitPath(), 1)));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], 1e3);
  EXPECT_NE(Analysis().limits.acSweepMethod, kSweepList);
}

// Transient and DC runs as objectives: the C that puts an RC step's half point at 1 ms
// (C = 1 ms / (1 kOhm ln 2)) and the lower resistor of a divider that gives 2 V of 5 V
// (R2 = 1 kOhm x 2/3). Trials step their values in, so targets the circuit text has no
// number for are found too: a MOSFET's width for 2 mA at VGS 3 (KP/2 W/L (VGS - VTO)^2,
// W = 10u) and a pulse source's high level that puts an RC step's output at 1.5 V after
// one time constant (V2 (1 - 1/e) = 1.5).
TEST_F(OptimizerRunTest, TransientAndDcRunsAreObjectivesToo) {
  struct Case {
    int kind;
    const char* circuit;
    const char* find;
    const char* low;
    const char* high;
    const char* function;
    const char* to;
    double expected;
  };
  const Case cases[] = {
      {0,
       "RC step\r\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\r\nR1 IN OUT 1K\r\nC1 OUT 0 1U\r\n"
       ".TRAN 10U 5M 0 5U\r\n.PRINT TRAN V(OUT)\r\n.END\r\n",
       "C1", "100N", "5U", "X_LEVEL(V(OUT),1,1,0.5)", "1M", 1e-3 / (1e3 * std::log(2.0))},
      {2,
       "divider\r\nV1 IN 0 DC 0\r\nR1 IN OUT 1K\r\nR2 OUT 0 1K\r\n"
       ".DC V1 0 5 1\r\n.PRINT DC V(OUT)\r\n.END\r\n",
       "R2", "10", "10K", "Y_LEVEL(V(OUT),1,1,5)", "2", 1e3 * 2.0 / 3.0},
      {2,
       "width\r\nVD D 0 DC 5\r\nVG G 0 DC 2\r\nM1 D G 0 0 NM W=1U L=1U\r\n"
       ".MODEL NM NMOS(LEVEL=1 KP=100U VTO=1 LAMBDA=0)\r\n.DC VG 2 3 1\r\n.PRINT DC I(VD)\r\n.END\r\n",
       "M1(value.w)", "1U", "100U", "Y_LEVEL(I(VD),1,1,3)", "-2M", 10e-6},
      {0,
       "RC step\r\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\r\nR1 IN OUT 1K\r\nC1 OUT 0 1U\r\n"
       ".TRAN 10U 3M 0 2U\r\n.PRINT TRAN V(OUT)\r\n.END\r\n",
       "V1(pulse.v2)", "0.5", "5", "Y_LEVEL(V(OUT),1,1,1M)", "1.5", 1.5 / (1.0 - std::exp(-1.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.find);
    doc->PageText(0)->SetText(c.circuit);
    Block(c.kind) = OptimizerBlock();
    Find(c.kind, 0, c.find, c.low, c.high);
    That(c.kind, 0, kThatEquates, c.function, c.to);
    const OptimizationSummary s = RunOptimization(*doc, c.kind);
    ASSERT_EQ(s.result, kMsgOk) << Messages();
    EXPECT_NEAR(Block(c.kind).findRows[0].optimizedValue, c.expected, 0.01 * c.expected);
    EXPECT_EQ(Text(), c.circuit);
  }
}

// The optimization borrows the kind's stepping entries and Monte Carlo switch and gives
// them back: the user's entry (which would move the corner if it ran with the trials) and
// switch are as they were, and the result is the corner of the circuit's own C. The That
// and constraint texts are normalised where they stand.
TEST_F(OptimizerRunTest, TheUsersSteppingSetUpComesBackUnused) {
  doc->PageText(0)->SetText(kRunRcLowPass);
  ASSERT_EQ(RunAnalysis(*doc, 1, false), kMsgOk) << Messages();
  EndAnalysis(*doc, false);
  SteppingEntry& user = Analysis().stepping.entries[1][0];
  user.name = "C1";
  user.fromText = "200N";
  user.flags = kStepComponent | kStepList | kStepEnabled;
  Analysis().monteCarloOptions[1] = 0x1002;
  Find(1, 0, "R1", "100", "10K");
  That(1, 0, kThatEquates, "  Y_LEVEL(DB(V(OUT)),1,1,   1K) ", "-3.0102999566398");
  Block(1).constraints[0] = " Y_LEVEL(DB(V(OUT)),1,1,1K)  >  -10 ";
  const OptimizationSummary s = RunOptimization(*doc, 1);
  ASSERT_EQ(s.result, kMsgOk) << Messages();
  const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_NEAR(Block(1).findRows[0].optimizedValue, closedForm, 1e-6 * closedForm);
  EXPECT_EQ(user.name, "C1");
  EXPECT_EQ(user.fromText, "200N");
  EXPECT_EQ(user.flags, kStepComponent | kStepList | kStepEnabled);
  EXPECT_EQ(Analysis().stepping.entries[1][1].flags, kStepNewFlags);
  EXPECT_EQ(Analysis().monteCarloOptions[1], 0x1002);
  EXPECT_EQ(Block(1).thatRows[0].function, "Y_LEVEL(DB(V(OUT)),1,1, 1K)");
  EXPECT_EQ(Block(1).constraints[0], "Y_LEVEL(DB(V(OUT)),1,1,1K) > -10");
}

// A constraint that evaluates to 0 rejects the point: the -3 dB target lies where the
// constraint fails, so the search ends at the constraint's edge, -2 dB at 1 kHz
// (R = sqrt(10^0.2 - 1) / (2 pi 1 kHz 100 nF) = 1217 ohm), from the side where it holds.
TEST_F(OptimizerRunTest, AConstraintKeepsTheSearchWhereItHolds) {
  doc->PageText(0)->SetText(kRunRcLowPass);
  Find(1, 0, "R1", "100", "2K");
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", "-3.0102999566398");
  Block(1).constraints[0] = "Y_LEVEL(DB(V(OUT)),1,1,1K) > -2";
  const OptimizationSummary s = RunOptimization(*doc, 1);
  ASSERT_EQ(s.result, kMsgOk) << Messages();
  const double edge = std::sqrt(std::pow(10.0, 0.2) - 1.0) / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_LE(Block(1).findRows[0].optimizedValue, edge);
  EXPECT_NEAR(Block(1).findRows[0].optimizedValue, edge, 0.01 * edge);
  EXPECT_GT(Block(1).thatRows[0].optimizedValue, -2.0);
}

// Stepping Powell searches from every grid point of the first rows (Low to High by Step)
// and keeps the best end result; a row whose step never reaches High has one grid value.
TEST_F(OptimizerRunTest, SteppingPowellSearchesFromEveryGridPoint) {
  doc->PageText(0)->SetText(kRunRcLowPass);
  Find(1, 0, "R1", "500", "2500");
  Block(1).findRows[0].stepText = "1000";  // 500, 1500, 2500
  Find(1, 1, "C1", "100N", "100N");        // Low equals High, step 0: one grid value
  Block(1).findRows[1].stepText = "0";
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", "-3.0102999566398");
  Block(1).method = kSteppingPowell;
  const OptimizationSummary s = RunOptimization(*doc, 1);
  ASSERT_EQ(s.result, kMsgOk) << Messages();
  EXPECT_EQ(s.searches, 3);
  const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_NEAR(Block(1).findRows[0].optimizedValue, closedForm, 1e-4 * closedForm);
  EXPECT_DOUBLE_EQ(Block(1).findRows[1].optimizedValue, 100e-9);
  EXPECT_EQ(Text(), kRunRcLowPass);
}

// Series RLC band-pass, output across R: |H| = R / sqrt(R^2 + (wL - 1/(wC))^2). Two Equates
// rows fix L and C: unity gain at 2 kHz (the resonance) and the closed-form gain at 4 kHz.
TEST_F(OptimizerRunTest, ATwoParameterFitFindsTheResonantLAndC) {
  const double r = 100.0, l = 10e-3, f0 = 2e3;
  const double c = 1.0 / ((2 * std::numbers::pi * f0) * (2 * std::numbers::pi * f0) * l);
  const double w = 2 * std::numbers::pi * 4e3;
  const double gainDb = 20 * std::log10(r / std::hypot(r, w * l - 1 / (w * c)));
  doc->PageText(0)->SetText(
      "RLC band-pass\r\n"
      "V1 IN 0 AC 1\r\n"
      "L1 IN A 3M\r\n"
      "C1 A OUT 2U\r\n"
      "R1 OUT 0 100\r\n"
      ".AC DEC 50 100 100K\r\n"
      ".PRINT AC DB(V(OUT))\r\n"
      ".END\r\n");
  Find(1, 0, "L1", "1M", "30M");
  Find(1, 1, "C1", "100N", "3U");
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,2K)", "0");
  char to[40];
  std::snprintf(to, sizeof to, "%.15g", gainDb);
  That(1, 1, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,4K)", to);
  OptimizerSettingsState().percentTolText = "1e-4";  // mean deviation below 1e-6 dB
  const OptimizationSummary s = RunOptimization(*doc, 1);
  ResetOptimizerSettings();
  ASSERT_EQ(s.result, kMsgOk) << Messages();
  EXPECT_NEAR(Block(1).findRows[0].optimizedValue, l, 0.002 * l);
  EXPECT_NEAR(Block(1).findRows[1].optimizedValue, c, 0.002 * c);
}

const char kModelCircuit[] =
    "Model copies\r\n"
    ".define GAIN 2\r\n"
    "V1 IN 0 AC 1\r\n"
    "R1 IN OUT RM 1K\r\n"
    "R2 OUT 0 RM 1K\r\n"
    ".MODEL RM RES(R=1)\r\n"
    ".AC DEC 5 100 10K\r\n"
    ".PRINT AC V(OUT)\r\n"
    ".END\r\n";

TEST_F(OptimizerRunTest, ApplyMakesOptCopiesOneUndoStepEach) {
  doc->mainView = doc;  // undo steps are made for documents shown in a view
  doc->PageText(0)->SetText(kModelCircuit);
  Find(1, 0, "RES RM(R)", "", "");
  Find(1, 1, "PARAM GAIN", "", "");
  Find(1, 2, "R2", "", "");
  Find(1, 3, "*R1", "", "");
  Block(1).findRows[0].currentValue = 1.23456;
  Block(1).findRows[1].currentValue = 5;
  Block(1).findRows[2].currentValue = 2200;
  Block(1).findRows[3].currentValue = 7;
  Analysis().optimizer.format.SetSpec("3");
  EXPECT_EQ(ApplyOptimizedValues(*doc, 1), 3);
  const std::string once = Text();
  EXPECT_NE(once.find(".MODEL RM_OPT1 RES(R=1.235)\r\n.define GAIN 5.000\r\n.END"), std::string::npos) << once;
  EXPECT_NE(once.find("*define GAIN 2\r\n"), std::string::npos) << once;
  EXPECT_NE(once.find("R1 IN OUT RM_OPT1 1K\r\nR2 OUT 0 RM_OPT1 2.200K\r\n"), std::string::npos) << once;
  EXPECT_EQ(Block(1).findRows[0].parameter, "RES RM_OPT1( R)");  // no blank before "(" or ")" only
  EXPECT_EQ(Block(1).findRows[3].parameter, "*R1");  // not applied, not rebuilt

  Block(1).findRows[0].currentValue = 0.5;
  EXPECT_EQ(ApplyOptimizedValues(*doc, 1), 3);  // the define row finds the line the first Apply added
  const std::string twice = Text();
  EXPECT_NE(twice.find(".MODEL RM_OPT2 RES(R=500.000m)\r\n"), std::string::npos) << twice;
  EXPECT_NE(twice.find(".MODEL RM_OPT1 RES(R=1.235)\r\n"), std::string::npos) << twice;
  EXPECT_NE(twice.find("R1 IN OUT RM_OPT2 1K"), std::string::npos) << twice;
  EXPECT_EQ(Block(1).findRows[0].parameter, "RES RM_OPT2( R)");

  ASSERT_TRUE(UndoLastStep(*doc));
  EXPECT_EQ(Text(), once);
  ASSERT_TRUE(UndoLastStep(*doc));
  EXPECT_EQ(Text(), kModelCircuit);
}

TEST_F(OptimizerRunTest, AFailingRunStopsTheOptimizationAndRestoresTheCircuit) {
  doc->PageText(0)->SetText(kRunRcLowPass);
  // Half of the upper bound is a resistance whose AC solution underflows: the first run fails.
  Find(1, 0, "R1", "1", "2e300");
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", "-3");
  const OptimizationSummary s = RunOptimization(*doc, 1);
  EXPECT_EQ(s.result, kMsgAlreadyReported);
  EXPECT_EQ(s.runs, 1);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, kMsgOptimizerRunFailed);
  EXPECT_EQ(Text(), kRunRcLowPass);
  EXPECT_EQ(Analysis().optimizer.optimizing, 0);
  EXPECT_EQ(RunKeyboard().g_runStopRequested, 0);
}

// Esc during the search stops it: the circuit is restored and the rows keep the best point.
TEST_F(OptimizerRunTest, EscapeStopsTheSearchAndRestoresTheCircuit) {
  doc->PageText(0)->SetText(kRunRcLowPass);
  Find(1, 0, "R1", "100", "10K");
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", "-3.0102999566398");
  for (int i = 0; i < 60; ++i) ui.keysToPress.push_back(0);
  ui.keysToPress.push_back(kKeyEscape);
  const OptimizationSummary s = RunOptimization(*doc, 1);
  EXPECT_EQ(s.result, kMsgStoppedByUser);
  EXPECT_GT(s.runs, 1);
  EXPECT_LT(s.runs, 51);  // the whole search takes 51 runs
  EXPECT_EQ(Text(), kRunRcLowPass);
  EXPECT_EQ(Analysis().optimizer.optimizing, 0);
  EXPECT_EQ(RunKeyboard().g_runStopRequested, 0);
  EXPECT_GE(Block(1).findRows[0].currentValue, 100.0);
}

TEST_F(OptimizerRunTest, BadSetUpsAreReportedBeforeAnyRun) {
  struct Case {
    const char* parameter;
    const char* low;
    const char* to;
    MessageId expected;
  };
  const Case cases[] = {
      {"R9", "1", "-3", kMsgOptimizerTargetNotFound},
      {"R1", "abc", "-3", kMsgOptimizerIllegalNumber},
      {"R1", "1", "xyz", kMsgOptimizerIllegalNumber},
      {"*R1", "1", "-3", kMsgOptimizerNothingToDo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    doc->PageText(0)->SetText(kRunRcLowPass);
    Block(1) = OptimizerBlock();
    Find(1, 0, c.parameter, c.low, "10K");
    That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", c.to);
    const OptimizationSummary s = RunOptimization(*doc, 1);
    EXPECT_EQ(s.result, kMsgAlreadyReported);
    EXPECT_EQ(s.runs, 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().messageId, c.expected);
  }
  // Empty bounds become the widest range and stay in the row, even when the start fails.
  Block(1) = OptimizerBlock();
  Find(1, 0, "R1", "", "");
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", "xyz");
  RunOptimization(*doc, 1);
  EXPECT_EQ(Block(1).findRows[0].lowText, "1e-12");
  EXPECT_EQ(Block(1).findRows[0].highText, "1e12");
  // A That function on a curve the circuit does not plot is the compiler's message, and the
  // optimization ends after the first run.
  Block(1) = OptimizerBlock();
  Find(1, 0, "R1", "100", "10K");
  That(1, 0, kThatEquates, "PEAK(V(IN),1,1)", "1");
  const std::size_t before = ui.messages.size();
  const OptimizationSummary unplotted = RunOptimization(*doc, 1);
  EXPECT_EQ(unplotted.result, kMsgAlreadyReported);
  EXPECT_EQ(unplotted.runs, 1);
  ASSERT_EQ(ui.messages.size(), before + 1) << Messages();
  EXPECT_EQ(ui.messages.back().messageId, 10435);
  EXPECT_EQ(Text(), kRunRcLowPass);
  // Low above High: every trial lies outside the range and nothing is measured.
  Block(1) = OptimizerBlock();
  Find(1, 0, "R1", "10K", "100");
  That(1, 0, kThatEquates, "Y_LEVEL(DB(V(OUT)),1,1,1K)", "-3");
  EXPECT_EQ(RunOptimization(*doc, 1).result, kMsgAlreadyReported);
  EXPECT_EQ(ui.messages.back().messageId, kMsgOptimizerNoTrialInRange);
  // A Stepping Powell grid of a million points would run a million searches.
  Block(1) = OptimizerBlock();
  Block(1).method = kSteppingPowell;
  Find(1, 0, "R1", "1", "1e6");
  Block(1).findRows[0].stepText = "1";
  That(1, 0, kThatMinimizes, "Y_LEVEL(DB(V(OUT)),1,1,1K)");
  EXPECT_EQ(RunOptimization(*doc, 1).runs, 0);
  EXPECT_EQ(ui.messages.back().messageId, kMsgOptimizerGridTooLarge);
  // The search holds 20 variables: a file may name more rows, the optimization refuses them.
  Block(1) = OptimizerBlock();
  for (int i = 0; i <= kMaxOptimizerVariables; ++i) Find(1, i, "R1", "1", "10K");
  That(1, 0, kThatMinimizes, "Y_LEVEL(DB(V(OUT)),1,1,1K)");
  EXPECT_EQ(RunOptimization(*doc, 1).runs, 0);
  EXPECT_EQ(ui.messages.back().messageId, kMsgOptimizerTooManyRows);
}

TEST(OptimizerTargets, RowTextsNameTheirTargets) {
  struct Case {
    const char* text;
    OptimizerTargetKind kind;
    const char* name;
    const char* parameter;
  };
  const Case cases[] = {
      {"R1", OptimizerTargetKind::kPartValue, "R1", ""},
      {"  DEC R1(Value)", OptimizerTargetKind::kPartValue, "R1", "Value"},
      {"Q1(BF)", OptimizerTargetKind::kPartModelParameter, "Q1", "BF"},
      {"V1(ac.magval)", OptimizerTargetKind::kSourceValue, "V1", "ac.magval"},
      {"NPN QX(VAF)", OptimizerTargetKind::kModelParameter, "QX", "VAF"},
      {"PARAM gain", OptimizerTargetKind::kDefine, "gain", ""},
      {"*R1", OptimizerTargetKind::kNone, "", ""},
      {"R1(", OptimizerTargetKind::kNone, "R1", ""},
      {"", OptimizerTargetKind::kNone, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const OptimizerTarget t = ParseOptimizerTarget(c.text);
    EXPECT_EQ(t.kind, c.kind);
    if (c.kind == OptimizerTargetKind::kNone) continue;
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.parameter, c.parameter);
  }
  EXPECT_EQ(JoinOptimizerTokens(ParseOptimizerTarget("NPN  QX ( VAF )").tokens), "NPN QX( VAF)");
  // A parameter not given in the model is added; one given is replaced in place.
  std::string text = ".MODEL QX NPN(BF=100\n+ VAF=50)\nQ1 C B E QX\n.END\n", missing;
  ASSERT_EQ(SetTargetValueInText(text, ParseOptimizerTarget("NPN QX(VAF)"), "75", missing), kMsgOk);
  ASSERT_EQ(SetTargetValueInText(text, ParseOptimizerTarget("Q1(IS)"), "1e-15", missing), kMsgOk);
  EXPECT_EQ(text, ".MODEL QX NPN(IS=1e-15 BF=100\n+ VAF=75)\nQ1 C B E QX\n.END\n");
  // Source values after their keyword (a DC value may stand alone, a phase is added), and
  // "value.NAME" items of a part line.
  struct SourceCase {
    const char* line;
    const char* row;
    const char* expected;  // empty: not found
  };
  const SourceCase sources[] = {
      {"V1 IN 0 DC 1 AC 2 SIN(0 1 1K)", "V1(dc.value)", "V1 IN 0 DC 9 AC 2 SIN(0 1 1K)"},
      {"V1 IN 0 1 AC 2", "V1(DC.VALUE)", "V1 IN 0 9 AC 2"},
      {"I1 IN 0 DC 1 AC 2", "I1(ac.magval)", "I1 IN 0 DC 1 AC 9"},
      {"V1 IN 0 AC 2 45", "V1(ac.phaseval)", "V1 IN 0 AC 2 9"},
      {"V1 IN 0 AC 2", "V1(ac.phaseval)", "V1 IN 0 AC 2 9"},
      {"V1 IN 0 DC 1", "V1(ac.magval)", "V1 IN 0 DC 1 AC 9"},
      {"V1 IN 0 DC 1", "V1(ac.phaseval)", "V1 IN 0 DC 1 AC 0 9"},
      {"V1 IN 0 AC", "V1(ac.magval)", ""},
      {"M1 D G S B NM L=1U W=10U", "M1(value.W)", "M1 D G S B NM L=1U W=9"},
      {"T1 A 0 B 0 Z0=50 TD=1N", "T1(Value.TD)", "T1 A 0 B 0 Z0=50 TD=9"},
      {"M1 D G S B NM L=1U", "M1(value.W)", ""},
      // A transient-function argument rebuilds the value text (arguments missing before it
      // are 0); a line without that function is left alone.
      {"V1 IN 0 PULSE(0 1 0 1N 1N 300N 1U)", "V1(pulse.v2)", "V1 IN 0 Pulse 0 9 0 1N 1N 300N 1U"},
      {"V1 IN 0 DC 1 AC 2 45 SIN(0 1 1K)", "V1(SIN.FREQ)", "V1 IN 0 DC 1 AC 2 45 Sin 0 1 9"},
      {"I1 IN 0 5 PULSE 0 1", "I1(pulse.pw)", "I1 IN 0 DC 5 Pulse 0 1 0 0 0 9"},
      {"V1 IN 0 SIN(0 1 1K)", "V1(pulse.v2)", ""},
      {"V1 IN 0 DC 1", "V1(exp.tc1)", ""},
  };
  for (const SourceCase& c : sources) {
    SCOPED_TRACE(c.line);
    std::string source = std::string(c.line) + "\n";
    const MessageId r = SetTargetValueInText(source, ParseOptimizerTarget(c.row), "9", missing);
    if (*c.expected) EXPECT_EQ(source, std::string(c.expected) + "\n");
    else EXPECT_EQ(r, kMsgOptimizerTargetNotFound);
  }
}

// The value text of a source from its parts: DC, AC (a phase alone gets magnitude 0), the
// function's arguments up to the last one given (empty ones before it 0), a PWL's points,
// a Define value as its text alone.
TEST(OptimizerTargets, FormatSourceValueRebuildsTheValueText) {
  struct Case {
    SourceValueText source;
    const char* expected;
  };
  const Case cases[] = {
      {{"1", "", "", SourceFunctionKind::kNone, {}, ""}, "DC 1"},
      {{"", "", "45", SourceFunctionKind::kNone, {}, ""}, "AC 0 45"},
      {{"1", "2", "", SourceFunctionKind::kSin, {"0", "1", "1K"}, ""}, "DC 1 AC 2 Sin 0 1 1K"},
      {{"", "", "", SourceFunctionKind::kPulse, {"0", "", "1N", "", ""}, ""}, "Pulse 0 0 1N"},
      {{"", "", "", SourceFunctionKind::kPwl, {}, "(0,0) (1m,5)"}, "PWL (0,0) (1m,5)"},
      {{"{V0}", "1", "", SourceFunctionKind::kDefine, {"9"}, ""}, "{V0}"},
      {{"", "", "", SourceFunctionKind::kNone, {}, ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSourceValue(c.source), c.expected);
}

}  // namespace
}  // namespace qv
