// Difference curves: short mismatch pulses leave a digital difference curve, and the
// mismatches left are written to the numeric output, at most 20 lines per accepted point.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/numeric_output.h"
#include "circuit/cct_doc.h"
#include "core/digital_text.h"
#include "core/state_registry.h"
#include "expr/compiler.h"
#include "expr/run_data.h"
#include "plot/difference_errors.h"
#include "plot/g2d_doc.h"
#include "tests/support/temp_home.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

class DifferenceErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The analysis state and the numeric output are shared by the whole program, so each test
    // starts from a reset and TearDown resets again.
    ResetAllState();
    CurrentAnalysis().g_analysisKind = 0;
    circuit_.SetPathName((home_.path() / "diff.cir").string());
    doc_.circuit = &circuit_;
    doc_.analysisKind = 0;
  }
  void TearDown() override {
    CloseNumericOutputFile();
    ResetAllState();
  }
  // The panel is owned through a unique_ptr, so the returned reference stays valid when more
  // panels are added. The expression is compiled straight into the panel, and tests add panels
  // before Begin.
  PlotPanel& AddPanel(const char* y, bool digital) {
    doc_.panels.push_back(std::make_unique<PlotPanel>());
    PlotPanel& panel = *doc_.panels.back();
    panel.xText = "T";
    panel.yText = y;
    panel.digital = digital ? 1 : 0;
    CompileContext context;
    InitCompileContext(context, y, &panel.yExpression, 0x11, 0x7C840);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a reference.
    EXPECT_EQ(CompileExpression(context), kMsgOk) << y;
    return panel;
  }
  void Begin() {
    ASSERT_EQ(doc_.BeginRuns(0), kMsgOk);
    doc_.StartBranch(BranchRecord{});
    ASSERT_EQ(CreateNumericOutputFile(doc_.CircuitPath(), 0), kMsgOk);
  }
  void AddPoint(PlotPanel& panel, double x, double y) {
    // Advancing first makes lastPoint the index of the new slot, which the two writes below then
    // fill.
    ASSERT_EQ(doc_.AdvanceBranchIndex(panel), 1);
    doc_.SetPointValue(panel.xColumn, panel.lastPoint, &x);
    doc_.SetPointValue(panel.yColumn, panel.lastPoint, &y);
  }
  // 0x1F8 leaves the low three bits clear, so the state index survives the OR and can be read back
  // with & 7.
  static double State(char c) { return static_cast<double>(DigitalStateIndex(c) | 0x1F8); }
  std::vector<std::string> ErrorLines() {
    // Closing first brings buffered lines to disk before the file is read, so tests call this
    // after their last report.
    CloseNumericOutputFile();
    std::ifstream in(NumericOutputFileName(doc_.CircuitPath(), 0), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.find("generated an error.") != std::string::npos) lines.push_back(line);
    return lines;
  }

  // Members are destroyed in reverse order: doc_ goes before the circuit it points to, and home_
  // goes last.
  test::TempHome home_;
  CCTDoc circuit_;
  CG2DDoc doc_;
};

TEST_F(DifferenceErrorTest, AMismatchPulseShorterThanTheWindowLeavesTheCurveUnreported) {
  PlotPanel& panel = AddPanel("DIFD('1,'0,1N)", true);
  Begin();
  const std::vector<std::pair<double, char>> points = {
      {0, '0'}, {10e-9, '1'}, {10.5e-9, '0'}, {20e-9, '1'}, {25e-9, '1'}};
  for (const auto& [t, state] : points) {
    AddPoint(panel, t, State(state));
    // Reporting after every point follows a running analysis, where the pulse at 10 ns is stored
    // before the point that ends it arrives.
    ReportDifferenceErrors(doc_);
  }
  ReportDifferenceErrors(doc_, true);  // the branch ends
  // The 0.5 ns pulse at 10 ns is gone; the lasting mismatch from 20 ns stays.
  const std::vector<std::pair<double, char>> kept = {{0, '0'}, {10.5e-9, '0'}, {20e-9, '1'}, {25e-9, '1'}};
  // ASSERT, since the loop below reads by index. Removing the pulse leaves four of the five
  // points, and the one at 10.5 ns moves down to index 1.
  ASSERT_EQ(doc_.BranchPointCount(0, 0), static_cast<int>(kept.size()));
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(doc_.BranchPointValue(0, 0, kAxisX, static_cast<int>(i)), kept[i].first) << i;
    EXPECT_EQ(DigitalStateChar(static_cast<int>(doc_.BranchPointValue(0, 0, kAxisY, static_cast<int>(i))) & 7),
              kept[i].second) << i;
  }
  EXPECT_EQ(DifferenceCurves().glitchFound, 1);
  const std::vector<std::string> lines = ErrorLines();
  // The mismatch from 20 ns gets a line for each of its stored points, at 20 ns and at 25 ns.
  ASSERT_EQ(lines.size(), 2u);
  // The file is read in binary mode, so a line may still end in a carriage return, which is cut
  // off before comparing.
  EXPECT_EQ(lines[0].substr(0, lines[0].find_last_not_of("\r") + 1),
            "diff.cir At T = 2e-08, DIFD('1,'0,1N) generated an error.");
  EXPECT_NE(lines[1].find("At T = 2.5e-08,"), std::string::npos);
}

TEST_F(DifferenceErrorTest, AtMostTwentyLinesPerPointAndTheRestLater) {
  PlotPanel& panel = AddPanel("DIFA(1,2,0.5)", false);
  Begin();
  // Points 5, 11, 17, 23 and 29 are zero and match; the other 25 count as mismatches.
  for (int i = 0; i < 30; ++i) AddPoint(panel, i, i % 6 == 5 ? 0 : 1);  // 25 mismatches
  ReportDifferenceErrors(doc_);
  // Four groups of five, 0-4, 6-10, 12-16 and 18-22, use up the twenty lines, so the marker stops
  // at 22 and the next call resumes behind it.
  EXPECT_EQ(doc_.Panel(0).differenceReported, 22);  // the twentieth mismatch
  ReportDifferenceErrors(doc_);
  // The second call writes 24 to 28 and also passes the matching point 29, so the marker ends on
  // the last stored point.
  EXPECT_EQ(doc_.Panel(0).differenceReported, 29);
  ReportDifferenceErrors(doc_);  // nothing is written twice
  const std::vector<std::string> lines = ErrorLines();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_NE(lines[0].find("At T = 0,"), std::string::npos);
  EXPECT_NE(lines[19].find("At T = 22,"), std::string::npos);
  EXPECT_NE(lines[24].find("At T = 28,"), std::string::npos);
}

TEST_F(DifferenceErrorTest, CurvesWithoutADifferenceFunctionAreLeftAlone) {
  PlotPanel& panel = AddPanel("1", false);
  Begin();
  // A value of 1 would count as a mismatch on a difference curve, so the empty output shows that
  // the expression decides, even at the end of a branch.
  AddPoint(panel, 0, 1);
  ReportDifferenceErrors(doc_, true);
  EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace qv
