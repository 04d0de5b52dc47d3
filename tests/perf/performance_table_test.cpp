// The performance window's numeric output table: the file name, the column layout (a
// blank before X, the separator before Y, each column as wide as its longest text and
// one more), "Bad" for a run the expression found nothing in, and no lines for a curve
// that is not shown.
#include <gtest/gtest.h>

#include <sstream>

#include "perf/derived_plot_store.h"
#include "perf/performance_table.h"
#include "plot/derived_windows.h"

namespace qv {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PerformanceTable, FileNameKeepsNoPathOrDriveCharactersOfTheTitle) {
  const std::string name = PerformanceOutputFileName("/work/circuits/rc.ckt", "Performance: V(A)/V(B) vs R1", 1);
  const std::string file = name.substr(name.find_last_of('/') + 1);
  EXPECT_EQ(file, "rc Performance_ V(A)_V(B) vs R1.ANO");
}

TEST(PerformanceTable, ColumnsAlignBadRowsAndHiddenCurvesAreLeftOut) {
  DerivedPlotStore store;
  DerivedCurve shown, hidden;
  hidden.enable = 0;
  store.AddPanel(shown, "R1", "Peak", true, true);
  store.AddPanel(hidden, "R1", "Other", true, true);
  ASSERT_EQ(store.Begin(), kMsgOk);
  std::vector<PerformanceTableBlock> blocks;
  blocks.push_back({0, "Temperature=27", {{1, 2.5, true}, {10, 0, false}, {100, 12345, true}}});
  blocks.push_back({1, "Temperature=27", {{1, 7, true}}});
  blocks.push_back({0, "Temperature=50", {{1, 3, true}}});
  const std::string text = FormatPerformanceTable(store.Doc(), blocks, {"Peak vs R1", "Other vs R1"}, "Performance: Peak vs R1", ';');
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 15u) << text;
  EXPECT_EQ(lines[0], "Performance: Peak vs R1");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], " Peak vs R1");
  EXPECT_EQ(lines[3], " Temperature=27");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[6].find(';'), lines[5].find(';'));
  EXPECT_EQ(lines[7], "Bad");
  EXPECT_EQ(lines[8].size(), lines[5].size());
  EXPECT_EQ(lines[8].size(), lines[6].size());
  EXPECT_EQ(lines[5][0], ' ');
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], " Temperature=50");
  EXPECT_EQ(text.find("Other"), std::string::npos);
  // The widest text of a column has one blank before it.
  std::size_t widest = 0;
  for (int row : {5, 6, 8, 12, 13}) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    const std::size_t semicolon = line.find(';');
    ASSERT_NE(semicolon, std::string::npos) << line;
    const std::string y = line.substr(semicolon + 1);
    widest = std::max(widest, y.size() - y.find_first_not_of(' '));
    EXPECT_EQ(y.size(), lines[5].size() - lines[5].find(';') - 1);
  }
  EXPECT_EQ(widest + 1, lines[5].size() - lines[5].find(';') - 1);
}

}  // namespace
}  // namespace qv
