// The analysis statement writers and the write-back on a text: what each writer puts
// down for the settings and dialects, and which lines the write-back removes and where it
// puts the new statements.
#include <gtest/gtest.h>

#include <string>

#include "analysis/limits_data.h"
#include "core/state_registry.h"
#include "core/text_buffer.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/statement_analysis_write.h"
#include "sweep/stepping_entry.h"

namespace qv {
namespace {

class AnalysisWritersTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  AnalysisLimitsData limits;
  SteppingTable stepping;
};

TEST_F(AnalysisWritersTest, TransientAcAndNoise) {
  AnalysisKindLimits& tran = limits.kinds[kLimitsTransient];
  tran.fields[kTranTimeRange] = "1m";
  tran.fields[kTranPointCount] = "51";
  tran.optionFlags = kOptionOperatingPoint;
  EXPECT_EQ(FormatTranStatement(tran), ".TRAN 2e-05 1m 0");
  tran.fields[kTranPointCount] = "5";
  tran.fields[kTranMaxTimeStep] = "1u";
  tran.optionFlags = 0;
  EXPECT_EQ(FormatTranStatement(tran), ".TRAN 0.0001 1m 0 1u UIC");

  AnalysisKindLimits& ac = limits.kinds[kLimitsAc];
  ac.fields[kAcFrequencyRange] = "1MEG,1";
  ac.fields[kAcPointCount] = "61";
  limits.acSweepMethod = kSweepLog;
  EXPECT_EQ(FormatAcStatement(limits), ".AC DEC 10 1 1MEG");
  limits.acSweepMethod = kSweepLinear;
  EXPECT_EQ(FormatAcStatement(limits), ".AC LIN 60 1 1MEG");
  ac.fields[kAcFrequencyRange] = "1MEG";  // no start: 11 points
  EXPECT_EQ(FormatAcStatement(limits), ".AC LIN 11 0 1MEG");

  ac.fields[kAcNoiseOutput] = "OUT,2";
  ac.fields[kAcNoiseInput] = "V1";
  EXPECT_EQ(FormatNoiseStatement(limits, kDialectPSpice), ".NOISE V([OUT],2) V1 10");
  EXPECT_EQ(FormatNoiseStatement(limits, kDialectSpice3), ".NOISE V(OUT,2) V1 10");
}

TEST_F(AnalysisWritersTest, DcSweepsPerDialect) {
  AnalysisKindLimits& dc = limits.kinds[kLimitsDc];
  dc.fields[kDcName1] = "V1";
  dc.fields[kDcRange1] = "5,0,0.5";
  limits.dcSweep1Method = kSweepLinear;
  EXPECT_EQ(FormatDcStatement(limits, kDialectPSpice), ".DC LIN V1 0 5 0.5");
  EXPECT_EQ(FormatDcStatement(limits, kDialectSpice3), ".DC V1 0 5 0.5");
  // A list sweep in SPICE 2G is a linear sweep over the list's span in 50 steps.
  dc.fields[kDcRange1] = "3,1,7";
  limits.dcSweep1Method = kSweepList;
  EXPECT_EQ(FormatDcStatement(limits, kDialectSpice2G), ".DC V1 1 7 0.12");
  EXPECT_EQ(FormatDcStatement(limits, kDialectPSpice), ".DC V1 LIST 3 1 7");
  // Logarithmic: the factor per step as points per decade.
  dc.fields[kDcRange1] = "100,1,1.584893192461113";
  limits.dcSweep1Method = kSweepLog;
  dc.fields[kDcName2] = "TEMP";
  dc.fields[kDcRange2] = "50,0";  // no step: 2% of the span
  limits.dcSweep2Method = kSweepLinear;
  EXPECT_EQ(FormatDcStatement(limits, kDialectPSpice), ".DC DEC V1 1 100 5 LIN TEMP 0 50 1");
}

TEST_F(AnalysisWritersTest, TemperatureStepWatchAndOutputs) {
  EXPECT_EQ(FormatTempStatement(true, "27,50,,75"), ".TEMP 27 50 75");
  EXPECT_EQ(FormatTempStatement(false, "40"), ".TEMP 40");
  EXPECT_EQ(FormatTempStatement(false, "100,0"), ".TEMP 0 100");
  EXPECT_EQ(FormatTempStatement(false, "100,0,25"), ".TEMP 0 25 50 75 100");
  EXPECT_EQ(FormatTempStatement(false, "0,100,25"), ".TEMP 0 25 50 75 100");
  EXPECT_EQ(FormatTempStatement(false, "100,0,30"), ".TEMP 0 30 60 90 100");
  EXPECT_EQ(FormatTempStatement(false, "100,0,-50"), ".TEMP 0 50 100");
  EXPECT_EQ(FormatTempStatement(false, "100,0,0"), ".TEMP 0 100");  // no step: the bounds
  EXPECT_EQ(FormatTempStatement(false, ""), ".TEMP 27");

  SteppingEntry entry;
  EXPECT_EQ(FormatStepStatement(entry), "");  // not in use
  entry.flags = kStepEnabled | kStepLinear | kStepComponent;
  entry.name = "R1";
  entry.parameter = "Value";
  entry.fromText = "1K";
  entry.toText = "3K";
  entry.stepText = "1K";
  EXPECT_EQ(FormatStepStatement(entry), ".STEP LIN R1 1K 3K 1000");
  entry.parameter = "TC1";
  entry.stepText.clear();  // 2% of the span
  EXPECT_EQ(FormatStepStatement(entry), ".STEP LIN R1 1K 3K 40 ;$QVE TC1");
  entry.flags = kStepEnabled | kStepLog | kStepModel;
  entry.name = "NPN QN";
  entry.parameter = "BF";
  entry.stepText = "10";
  EXPECT_EQ(FormatStepStatement(entry), ".STEP DEC NPN QN(BF) 1K 3K 1");
  entry.flags = kStepEnabled | kStepList | kStepSymbolic;
  entry.name = "RX";
  entry.fromText = "1,2, 3";
  EXPECT_EQ(FormatStepStatement(entry), ".STEP PARAM RX LIST 1 2 3");
  entry.flags = kStepEnabled | kStepLinear;  // the temperature
  entry.fromText = "0";
  entry.toText = "50";
  entry.stepText = "25";
  EXPECT_EQ(FormatStepStatement(entry), ".STEP LIN TEMP 0 50 25");

  EXPECT_EQ(FormatWatchStatement(limits, kLimitsDc), "");
  limits.kinds[kLimitsDc].watchExpressions = {"V(1)", "I(R1)*2"};
  EXPECT_EQ(FormatWatchStatement(limits, kLimitsDc), ".WATCH DC V(1) I(R1)*2");

  AnalysisWriteContext context;
  context.dialect = kDialectPSpice;
  EXPECT_EQ(FormatOutputVariable(true, "DB(V(OUT))", ".PRINT AC ", context, false), ".PRINT AC VDB([OUT])");
  EXPECT_EQ(FormatOutputVariable(false, "MAG(I(R1))+PH(V(2,3))", "", context, false), "(IM(R1)+VP(2,3))");
  EXPECT_EQ(TranslateExpressionForDialect("ATN(T)*LOG(V(X1.N))", kDialectPSpice, false), "ATAN(TIME)*LOG10(V(X1.N))");
  EXPECT_EQ(TranslateExpressionForDialect("log10(v(002))", kDialectSpice2G, false), "LOG10(V(2))");
  EXPECT_EQ(TranslateExpressionForDialect("LOG10(V(2))", kDialectSpice3, false), "LOG(V(2))");
}

TEST_F(AnalysisWritersTest, PrintAndPlotGroupsWithTheirRange) {
  AnalysisKindLimits& tran = limits.kinds[kLimitsTransient];
  ASSERT_EQ(limits.SetLimitsRowCount(kLimitsTransient, 3), kMsgOk);
  tran.rows[0].yExpression = "V(1)";
  tran.rows[0].plotGroup = '1';
  tran.rows[0].yRange = "5,-1";
  tran.rows[1].yExpression = "V(2)";
  tran.rows[1].plotGroup = '1';
  tran.rows[1].options |= kRowNumericOutput;
  tran.rows[2].yExpression = "V(1)-V(2)";
  tran.rows[2].options |= kRowNumericOutput;
  AnalysisWriteContext context;
  context.dialect = kDialectSpice3;
  int lines = 0;
  // The range of the last row of the group, in parentheses as the reader takes it.
  EXPECT_EQ(FormatPrintPlotStatement(limits, kLimitsTransient, context, false, lines, '1'), ".PLOT TRAN V(1) V(2)");
  tran.rows[1].yRange = "5,-1";
  EXPECT_EQ(FormatPrintPlotStatement(limits, kLimitsTransient, context, false, lines, '1'),
            ".PLOT TRAN V(1) V(2) (-1,5)");
  EXPECT_EQ(FormatPrintPlotStatement(limits, kLimitsTransient, context, true, lines, '1'), ".PRINT TRAN V(2)");
  EXPECT_EQ(FormatPrintPlotStatement(limits, kLimitsTransient, context, true, lines, '0'), ".PRINT TRAN (V(1)-V(2))");
  EXPECT_EQ(FormatPrintPlotStatement(limits, kLimitsTransient, context, true, lines, '2'), "");
  // A line that would grow past the width continues on a "+" line.
  context.lineWidth = 18;
  EXPECT_EQ(FormatPrintPlotStatement(limits, kLimitsTransient, context, false, lines, '1'),
            ".PLOT TRAN V(1)\r\n+ V(2) (-1,5)");
  EXPECT_EQ(lines, 1);
}

// A .TRAN over two lines loses both and the new one stands before .END; the comment line
// inside it stays; statements inside a definition and of other kinds stay; a .PRINT of a
// thousand lines goes completely; the watch list, being empty, gives no .WATCH.
TEST_F(AnalysisWritersTest, WriteBackReplacesEveryLineOfTheStatements) {
  std::string longPrint = ".PRINT TRAN V(1)";
  for (int i = 0; i < 1000; ++i) longPrint += "\r\n+ V(1)";
  TextBuffer text;
  text.SetText("title\r\nV1 1 0 DC 1\r\n.TRAN 1U\r\n* kept comment\r\n+ 1M\r\n.SUBCKT S A\r\n.TRAN 1 2\r\n"
               ".ENDS\r\n.AC DEC 10 1 1K\r\n.WATCH TRAN V(1)\r\n.WATCH AC V(1)\r\n" + longPrint +
               "\r\n* tail\r\n.END\r\n");
  AnalysisKindLimits& tran = limits.kinds[kLimitsTransient];
  tran.fields[kTranTimeRange] = "1M";
  tran.fields[kTranPointCount] = "11";
  tran.fields[kTranTemperature] = "27";
  tran.optionFlags = kOptionOperatingPoint;
  AnalysisWriteContext context;
  context.dialect = kDialectPSpice;
  ASSERT_EQ(WriteBackAnalysisLimits(text, limits, &stepping, kLimitsTransient, context), kMsgOk);
  EXPECT_EQ(text.Text(),
            "title\r\nV1 1 0 DC 1\r\n* kept comment\r\n.SUBCKT S A\r\n.TRAN 1 2\r\n.ENDS\r\n.AC DEC 10 1 1K\r\n"
            ".WATCH AC V(1)\r\n* tail\r\n.TRAN 0.0001 1M 0\r\n.TEMP 27\r\n.END\r\n");
  // SPICE3 keeps the temperature in .OPTIONS: an existing TEMP= takes the value.
  text.SetText("title\r\n.OPTIONS RELTOL=1m TEMP=10\r\n.END\r\n");
  context.dialect = kDialectSpice3;
  ASSERT_EQ(WriteBackAnalysisLimits(text, limits, &stepping, kLimitsTransient, context), kMsgOk);
  EXPECT_EQ(text.Text(), "title\r\n.OPTIONS RELTOL=1m TEMP=27\r\n.TRAN 0.0001 1M 0\r\n.END\r\n");
}

}  // namespace
}  // namespace qv
