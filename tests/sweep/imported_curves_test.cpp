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

}  // namespace
}  // namespace qv
