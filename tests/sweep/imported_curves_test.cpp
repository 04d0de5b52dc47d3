// Import calls cut out of expressions, the table of a branch found in a numeric output
// text by its temperature and stepped values, and the interpolation of a curve.
#include <gtest/gtest.h>

#include <fstream>

#include "sweep/imported_curves.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(ImportedCurves, CallsAreCutOutOfTheExpression) {
  std::string text = "2*IMPORT(out.tno,V(2))+CURVEY(\"w\",\"V(OUT) vs T\")-MYIMPORT";
  std::vector<ImportedCurve> curves;
  MessageId error = kMsgOk;
  ASSERT_TRUE(ExtractImportCalls(text, curves, error));
  EXPECT_EQ(error, kMsgOk);
  EXPECT_EQ(text, "2*IMPORT+CURVEY-MYIMPORT");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].path, "out.tno");
  EXPECT_EQ(curves[0].curve, "V(2)");
  EXPECT_EQ(curves[1].kind, kImportWaveformY);
  EXPECT_EQ(curves[1].curve, "V(OUT) VS T");
  for (const char* bad : {"IMPORT V(2)", "IMPORT(out.tno)", "IMPORT(out.tno,V(2)"}) {
    std::string t = bad;
    EXPECT_TRUE(ExtractImportCalls(t, curves, error)) << bad;
    EXPECT_EQ(error, kMsgImportSyntax) << bad;
  }
  std::string none = "V(2)*2";
  EXPECT_FALSE(ExtractImportCalls(none, curves, error));
}

TEST(ImportedCurves, EachBranchTakesTheTableOfItsOwnValues) {
  test::TempHome home;
  const auto path = home.path() / "out.tno";
  std::ofstream(path) << "*** Transient Analysis ***\n"
                         "Temperature=27 R1=1K\n"
                         "   T   V(OUT)\n 0 0\n 1m 1\n 2m 4\n\n"
                         "Temperature=27 R1=2K\n"
                         "   T   V(OUT)\n 0 0\n 1m 2\n 2m 8\n\n"
                         "Temperature=50 R1=1K\n"
                         "   T   V(OUT)\n 0 0\n 1m 3\n 2m 9\n";
  ImportedCurve curve;
  curve.curve = "V(OUT)";
  ImportBranchKey key;
  key.stepped.push_back({{"R1", "R1.VALUE"}, {"2K", "2000"}});
  std::string detail;
  ASSERT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, key, detail), kMsgOk) << detail;
  EXPECT_EQ(curve.re, (std::vector<double>{0, 2, 8}));
  key.temperature = 50;
  key.stepped[0].values = {"1K"};
  ASSERT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, key, detail), kMsgOk) << detail;
  EXPECT_EQ(curve.re, (std::vector<double>{0, 3, 9}));
  double value[2];
  InterpolateImportedCurve(curve, 1.5e-3, value);
  EXPECT_DOUBLE_EQ(value[0], 6);
  InterpolateImportedCurve(curve, 5e-3, value);  // past the end: the last value
  EXPECT_DOUBLE_EQ(value[0], 9);
  key.stepped[0].values = {"3K"};
  EXPECT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, key, detail), kMsgImportNoTable);
  key.stepped.clear();  // a header with a stepped value the run does not have
  EXPECT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, key, detail), kMsgImportNoTable);
  EXPECT_NE(detail.find("R1=1K"), std::string::npos);
  curve.curve = "V(IN)";
  key.stepped.push_back({{"R1"}, {"1K"}});
  EXPECT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, key, detail), kMsgImportNoColumn);
  EXPECT_EQ(ScanImportFile((home.path() / "none.tno").string(), curve, {"T"}, key, detail), kMsgImportOpen);
}

// The units line under the headings scales its columns: time in ms and a voltage in uV
// as the program writes them without NUMDGT.
TEST(ImportedCurves, UnitsLinesScaleTheirColumns) {
  test::TempHome home;
  const auto path = home.path() / "units.tno";
  std::ofstream(path) << "Temperature=27\n"
                         "       T     V(OUT)    V(IN)\n"
                         "     (m)       (u)      (K)\n"
                         "   0.000      1.000    2.000\n"
                         "   0.020      3.000    4.000\n";
  ImportedCurve curve;
  curve.curve = "V(OUT)";
  std::string detail;
  ASSERT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, ImportBranchKey{}, detail), kMsgOk) << detail;
  EXPECT_EQ(curve.x, (std::vector<double>{0, 20e-6}));
  EXPECT_EQ(curve.re, (std::vector<double>{1e-6, 3e-6}));
  curve.curve = "V(IN)";
  ASSERT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, ImportBranchKey{}, detail), kMsgOk) << detail;
  EXPECT_EQ(curve.re, (std::vector<double>{2e3, 4e3}));
}

// A digital column holds state characters: each row gives its character's index in
// "0RF1XZ?" at full strength (another character counts as '0'), a later row at the same
// time replaces the earlier, and the curve steps from point to point.
TEST(ImportedCurves, DigitalColumnsReadStatesAndStep) {
  test::TempHome home;
  const auto path = home.path() / "states.tno";
  std::ofstream(path) << "Temperature=27\n"
                         "       T     D(IN)\n"
                         "     (n)\n"
                         "       0         0\n"
                         "      10         R\n"
                         "      10         1\n"
                         "      20         X\n"
                         "      30         z\n"
                         "      40         Q\n";
  ImportedCurve curve;
  curve.curve = "D(IN)";
  curve.digital = true;
  std::string detail;
  ASSERT_EQ(ScanImportFile(path.string(), curve, {"TIME", "T"}, ImportBranchKey{}, detail), kMsgOk) << detail;
  ASSERT_EQ(curve.x.size(), 5u);
  for (std::size_t i = 0; i < curve.x.size(); ++i) EXPECT_NEAR(curve.x[i], 10e-9 * static_cast<double>(i), 1e-18);
  constexpr int kFull = 0x1F8;
  EXPECT_EQ(curve.re, (std::vector<double>{0 | kFull, 3 | kFull, 4 | kFull, 5 | kFull, 0 | kFull}));
  double value[2];
  for (const auto& [x, state] : std::vector<std::pair<double, int>>{
           {-1e-9, 0}, {5e-9, 0}, {10e-9, 3}, {19.9e-9, 3}, {25e-9, 4}, {35e-9, 5}, {50e-9, 0}, {12e-9, 3}}) {
    InterpolateImportedCurve(curve, x, value);
    EXPECT_EQ(value[0], state | kFull) << x;
  }
}

}  // namespace
}  // namespace qv
