// A resistor mesh through the program as a user runs it: n x n nodes N_i_j, 1K between
// neighbours, V1 at corner (1, 1) and the opposite corner grounded. Its elimination makes
// many fill-ins (kept apart from the matrix's elements until something needs them). The
// reflection across the anti-diagonal, (i, j) -> (n + 1 - j, n + 1 - i), maps the mesh
// onto itself and swaps the driven corner and the grounded one, so
// V(i, j) + V(n + 1 - j, n + 1 - i) = V1 and every node on the anti-diagonal is at V1 / 2;
// the reflection across the main diagonal gives V(i, j) = V(j, i). The sweep's second
// point refactors the ordered matrix; the AC analysis factors it as a complex one after
// the operating point ordered it as a real one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

constexpr int kSide = 14;

std::string Node(int i, int j) {
  if (i == kSide && j == kSide) return "0";
  return "N_" + std::to_string(i) + "_" + std::to_string(j);
}

// The nodes printed, in order: three on the anti-diagonal, a pair mirrored across it and
// a pair mirrored across the main diagonal.
const int kPrinted[][2] = {{1, kSide}, {5, kSide - 4}, {kSide - 2, 3}, {2, 6}, {kSide - 5, kSide - 1}, {3, 8}, {8, 3}};

std::string Mesh(const std::string& source, const std::string& analysis, const std::string& quantity) {
  std::string text = "resistor mesh\nV1 N_1_1 0 " + source + "\n";
  int k = 0;
  for (int i = 1; i <= kSide; ++i)
    for (int j = 1; j <= kSide; ++j) {
      if (j < kSide) text += "R" + std::to_string(++k) + " " + Node(i, j) + " " + Node(i, j + 1) + " 1K\n";
      if (i < kSide) text += "R" + std::to_string(++k) + " " + Node(i, j) + " " + Node(i + 1, j) + " 1K\n";
    }
  text += analysis + "\n.OPTIONS NUMDGT=10\n.PRINT " + quantity.substr(0, quantity.find(' '));
  for (const auto& node : kPrinted) {
    const std::string v = "V(" + Node(node[0], node[1]) + ")";
    text += " " + (quantity.find("MAG") != std::string::npos ? "MAG(" + v + ")" : v);
  }
  return text + "\n.END\n";
}

struct MeshCase {
  const char* name;
  const char* analysisSwitch;
  const char* source;
  const char* analysis;
  const char* quantity;  // the .PRINT kind, and MAG for magnitudes
  bool sweepIsSource;    // the first column is V1 (a DC sweep); else V1's AC magnitude is 1
};

class ResistorMeshTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(ResistorMeshTest, NodeVoltagesFollowTheMeshsSymmetries) {
  const MeshCase& c = GetParam();
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgramOnText(home.path(), "mesh.ckt", Mesh(c.source, c.analysis, c.quantity), c.analysisSwitch);
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_GE(rows.size(), 2u) << run.output;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 8u);
    const double source = c.sweepIsSource ? row[0] : 1.0;
    const double tolerance = 1e-9 * std::fabs(source) + 1e-15;
    EXPECT_NEAR(row[1], 0.5 * source, tolerance);
    EXPECT_NEAR(row[2], 0.5 * source, tolerance);
    EXPECT_NEAR(row[3], 0.5 * source, tolerance);
    EXPECT_NEAR(row[4] + row[5], source, tolerance);
    EXPECT_NEAR(row[6], row[7], tolerance);
    if (source != 0.0) {
      EXPECT_GT(row[4], 0.5 * source) << "nearer the driven corner";
      EXPECT_GT(row[6], 0.5 * source);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Analyses, ResistorMeshTest,
                         ::testing::Values(MeshCase{"DcSweep", "/D", "DC 1", ".DC V1 0.5 1 0.5", "DC", true},
                                           MeshCase{"Ac", "/A", "DC 1 AC 1", ".AC LIN 2 1K 10K", "AC MAG", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
