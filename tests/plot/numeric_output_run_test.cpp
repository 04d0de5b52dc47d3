// The numeric output file that runs write, checked as text: the header banner and Limits
// block, the operating point tables after an operating point, the branch banners and the
// value tables at evenly spaced points.
#include <filesystem>

#include "analysis/numeric_output_banner.h"
#include "solver/dc_sweep.h"
#include "tests/plot/plot_fixture.h"

namespace qv {
namespace {

int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class NumericOutputRunTest : public test::PlotRunFixture {
 protected:
  // 10 V into a 1k / 3k divider: V(2) = 7.5 at every point.
  void BuildDivider() {
    Solver().g_nodeCount = 2;
    source = AddVoltage(1, 0, kFormDc, {}, 10.0);
    AddResistor(1, 2, 1000.0);
    AddResistor(2, 0, 3000.0);
  }
  SpiceSource* source = nullptr;
};

TEST_F(NumericOutputRunTest, ResistiveTransientWritesTheWholeReport) {
  BuildDivider();
  SetRows(0, {{"T", "V(2)", '1', true}, {"T", "V(1)", ' ', true}});
  Field(0, kTranTimeRange) = "1m";
  Field(0, kTranPointCount) = "6";
  ASSERT_EQ(doc.ExecuteRun(0), 0);
  const std::string stars(80, '*');
  auto framed = [](const std::string& line) { return "*** " + line + std::string(72 - line.size(), ' ') + " ***\n"; };
  const std::string branchStars(53, '*');
  EXPECT_EQ(NumericOutputText(0),
            stars + "\n" + framed("Quasivolt") + framed("") + framed("") + framed("Transient Analysis of rc") + stars +
                "\n"
                "\nLimits\n======\n"
                "Time Range           1m\n"
                "Maximum Time Step    0\n"
                "Number of Points     6\n"
                "Temperature          Linear 27\n"
                "Run Options          Normal\n"
                "State Variables      Zero\n"
                "Operating Point      On\n"
                "Operating Point Only Off\n"
                "\n\n" +
                branchStars + "\n***                Temperature=27                 ***\n" + branchStars +
                "\n\nTemperature=27\n"
                "\n\nDC Operating Point Voltages\n===========================\n"
                "Node         Voltage  Node         Voltage \n"
                "1            10.000   2             7.500  \n"
                // The device reports: parts built by hand have no names; I^2 R and V I.
                "\n\nResistor Devices\n================\n"
                "Instance:                                \n"
                "Power Terms:\n"
                "PD                   6.250m       18.750m\n"
                "\nPin Currents:\n"
                "Ir                   2.500m        2.500m\n\n\n"
                "\nSPICE Source Devices\n====================\n"
                "Instance:                 \n"
                "Power Terms:\n"
                "PG                 25.000m\n"
                "\nPin Currents:\n"
                "ISource            -2.500m\n\n\n"
                // One X column for the two curves over T; the time in ms.
                "       T   V(2)    V(1)\n"
                "     (m)               \n"
                "   0.000  7.500  10.000\n"
                "   0.200  7.500  10.000\n"
                "   0.400  7.500  10.000\n"
                "   0.600  7.500  10.000\n"
                "   0.800  7.500  10.000\n"
                "   1.000  7.500  10.000\n");
}

TEST_F(NumericOutputRunTest, OperatingPointTablesFollowAnOperatingPointOnly) {
  BuildDivider();
  source->parameters[kParamAcMagnitude] = 1.0;
  struct Case {
    int kind;
    int optionFlags;
    bool tables;
  };
  const Case cases[] = {
      {kLimitsTransient, 0x78, true},
      {kLimitsTransient, 0x38, false},  // the operating point is off
      {kLimitsAc, kOptionOperatingPoint, true},
      {kLimitsAc, 0, true},             // an AC run always asks for them
      {kLimitsDc, 0, false},
  };
  DcSweepHookTable().findSource = [](const std::string&) -> double* { return nullptr; };
  for (const Case& c : cases) {
    SetRows(c.kind, {{c.kind == kLimitsDc ? "V(1)" : c.kind == kLimitsAc ? "F" : "T", "V(2)", '1', true}});
    doc.limits.kinds[static_cast<std::size_t>(c.kind)].optionFlags = c.optionFlags;
    if (c.kind == kLimitsDc) {
      doc.limits.dcSweep1Method = kSweepLinear;
      Field(kLimitsDc, kDcName1) = "VIN";  // not found: the run stops after its header
    }
    doc.ExecuteRun(c.kind);
    const std::string text = NumericOutputText(c.kind);
    EXPECT_EQ(text.find("DC Operating Point Voltages") != std::string::npos, c.tables) << c.kind << " " << c.optionFlags;
  }
  DcSweepHookTable().findSource = nullptr;
}

TEST_F(NumericOutputRunTest, NothingIsWrittenWhenOutputIsOffAndTheEmptyFileGoes) {
  BuildDivider();
  SetRows(0, {{"T", "V(2)", '1', true}});
  doc.numericOutput[0].write = false;
  ASSERT_EQ(doc.ExecuteRun(0), 0);
  const std::string name = NumericOutputFileName(doc.CircuitPath(), 0);
  ASSERT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(std::filesystem::file_size(name), 0u);
  doc.DeleteEmptyNumericOutput();
  EXPECT_FALSE(std::filesystem::exists(name));
}

double* g_dcSource[2];

TEST_F(NumericOutputRunTest, LaterBranchesWriteOnlyTheirBanners) {
  Solver().g_nodeCount = 3;
  nodes.nodeNames = {"0", "IN", "OUT", "B"};
  g_dcSource[0] = &AddVoltage(1, 0, kFormDc, {}, 0.0)->parameters[kParamDc];
  g_dcSource[1] = &AddVoltage(3, 0, kFormDc, {}, 0.0)->parameters[kParamDc];
  AddResistor(1, 2, 1000.0);
  AddResistor(3, 2, 1000.0);
  DcSweepHookTable().findSource = [](const std::string& name) -> double* {
    return name == "V1" ? g_dcSource[0] : name == "V2" ? g_dcSource[1] : nullptr;
  };
  SetRows(2, {{"DCINPUT1", "V(OUT)", '1', true}});
  doc.limits.dcSweep1Method = kSweepLinear;
  doc.limits.dcSweep2Method = kSweepList;
  Field(2, kDcName1) = "V1";
  Field(2, kDcRange1) = "2,0,1";
  Field(2, kDcName2) = "V2";
  Field(2, kDcRange2) = "0,4";
  Field(2, kDcPointCount) = "3";
  ASSERT_EQ(doc.ExecuteRun(2), 0);
  DcSweepHookTable().findSource = nullptr;
  const std::string text = NumericOutputText(2);
  EXPECT_EQ(Occurrences(text, "DC Analysis of rc"), 1);
  EXPECT_EQ(Occurrences(text, "\nLimits\n"), 1);
  EXPECT_EQ(Occurrences(text, "DC Operating Point"), 0);
  // Each branch: its banner with the second source's value, then its table (the point
  // count field gives at least 5 rows: 0, 0.5, 1, 1.5 and 2 V).
  const std::size_t first = text.find("***                    V2 = 0                     ***");
  const std::size_t second = text.find("***                    V2 = 4                     ***");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_NE(text.find("\nTemperature=27 V2 = 0\n"
                      "   V(V1) V(OUT)\n"
                      "               \n"
                      "   0.000  0.000\n"
                      "   0.500  0.250\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nTemperature=27 V2 = 4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   2.000  3.000\n"), std::string::npos) << text;
}

// A value table over stored points made by hand: the curve starts after the table's low
// end, so its first row cannot be filled.
class ValueTableTest : public test::PlotRunFixture {
 protected:
  void SetUp() override {
    PlotRunFixture::SetUp();
    doc.analysisKind = 0;
    RunData().vars.tmin = 0.0;
    RunData().vars.tmax = 1.0;
    auto panel = std::make_unique<PlotPanel>();
    panel->flags = kPanelPlotted | kPanelNumericOutput;
    panel->xText = "T";
    panel->yText = "V(2)";
    panel->uniqueColumn[kAxisX] = panel->uniqueColumn[kAxisY] = 1;
    for (NumberFormat* f : {&panel->formats.valueX, &panel->formats.valueY}) f->SetSpec("3F");
    panel->formats.scaleFactorX = panel->formats.scaleFactorY = "None";
    doc.panels.push_back(std::move(panel));
    ASSERT_EQ(doc.BeginRuns(0), 0);
    doc.StartBranch(BranchRecord{});
    const double x[] = {0.25, 0.5, 1.0}, y[] = {2.0, 3.0, 5.0};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(doc.AdvanceBranchIndex(doc.Panel(0)), 1);
      doc.SetPointValue(doc.Panel(0).xColumn, i, &x[i]);
      doc.SetPointValue(doc.Panel(0).yColumn, i, &y[i]);
    }
    NumericOutput().g_numericOutputValuesPending = true;
    ASSERT_EQ(doc.OpenNumericOutput(), 0);
  }
  std::string Table(int points) {
    doc.WriteValueTables(points);
    doc.CloseNumericOutput();
    return NumericOutputText(0);
  }
};

// The run's points begin at 0.25 (a run from initial conditions stores none at its
// start): the row at 0 takes the line through the first two points.
TEST_F(ValueTableTest, RowsAtDataPointsTakeTheirValuesAndTheRunsStartItsFirstLine) {
  EXPECT_EQ(Table(5),
            "       T   V(2)\n"
            "               \n"
            "   0.000  1.000\n"  // before the run's first point: 2 - (3 - 2)
            "   0.250  2.000\n"  // a data point's X: its value
            "   0.500  3.000\n"
            "   0.750  4.000\n"  // halfway between 0.5 and 1.0
            "   1.000  5.000\n");
}

// A curve whose data begin after the run's (its expression needs earlier points) shows
// "N/A" in its leading rows; the curve that starts with the run fills them.
TEST_F(ValueTableTest, LeadingRowsOfACurveStartingLaterShowNA) {
  auto later = std::make_unique<PlotPanel>();
  later->flags = kPanelPlotted | kPanelNumericOutput;
  later->xText = "T";
  later->yText = "D(2)";
  later->uniqueColumn[kAxisY] = 1;
  for (NumberFormat* f : {&later->formats.valueX, &later->formats.valueY}) f->SetSpec("3F");
  later->formats.scaleFactorX = later->formats.scaleFactorY = "None";
  doc.panels.push_back(std::move(later));
  ASSERT_EQ(doc.BeginRuns(0), 0);
  doc.StartBranch(BranchRecord{});
  const double x[] = {0.25, 0.5, 1.0}, y[] = {2.0, 3.0, 5.0}, x2[] = {0.5, 1.0}, y2[] = {7.0, 9.0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(doc.AdvanceBranchIndex(doc.Panel(0)), 1);
    doc.SetPointValue(doc.Panel(0).xColumn, i, &x[i]);
    doc.SetPointValue(doc.Panel(0).yColumn, i, &y[i]);
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(doc.AdvanceBranchIndex(doc.Panel(1)), 1);
    doc.SetPointValue(doc.Panel(1).xColumn, i, &x2[i]);
    doc.SetPointValue(doc.Panel(1).yColumn, i, &y2[i]);
  }
  NumericOutput().g_numericOutputValuesPending = true;
  ASSERT_EQ(doc.OpenNumericOutput(), 0);
  const std::string table = Table(5);
  EXPECT_NE(table.find("   0.000  1.000    N/A\n"), std::string::npos) << table;
}

TEST_F(ValueTableTest, OnePointGivesTheLowEndAndNoneGivesOnlyTheHeadings) {
  EXPECT_EQ(Table(1), "       T   V(2)\n               \n   0.000  1.000\n");
}

TEST_F(ValueTableTest, NoRowsForNoPoints) { EXPECT_EQ(Table(0), "  T V(2)\n        \n"); }

}  // namespace
}  // namespace qv
