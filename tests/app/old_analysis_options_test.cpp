// A 4.00 circuit file past its limit texts: the three kinds' option letters, their curve
// rows (the monitors) and a plot text, read with the shipped library; its DC sweep runs
// over the source its limits name and gives the divider's closed form.
#include <gtest/gtest.h>

#include <fstream>

#include "analysis/limits_fields.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "plot/g2d_doc.h"
#include "tests/app/program_run.h"
#include "tests/app/shipped_libraries.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class OldAnalysisOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(test::StartEngineWithShippedLibraries()); }
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    ResetAllState();
  }
  std::string Messages() const {
    std::string all;
    for (const MessageRecord& m : ui.messages) all += m.text + "\n";
    return all;
  }
  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(OldAnalysisOptionsTest, AVersion4FilesOptionsAndRowsAreReadAndItsSweepRuns) {
  MessageId error = kMsgOk;
  CCirDoc* doc = LoadCircuitFile((test::TestDataDir() / "app" / "old_files" / "dc_sweep_v400.cir").string(),
                                 kDocKindSchematic, kLoadSilent, error);
  ASSERT_NE(doc, nullptr) << Messages();
  ASSERT_EQ(error, kMsgOk) << Messages();
  CG2DDoc& analysis = AnalysisDocumentOf(*doc);
  const AnalysisLimitsData& limits = analysis.limits;
  // "TX1Z", "2N3D", "1R": option bits T and X of the transient run, the AC sweep by
  // decades, the DC run reading its state variables.
  EXPECT_EQ(limits.kinds[kLimitsTransient].optionFlags, 0x04 | 0x08);
  EXPECT_EQ(limits.kinds[kLimitsTransient].stateVariables, 0);
  EXPECT_EQ(limits.kinds[kLimitsAc].runOption, 0);
  EXPECT_EQ(limits.acSweepMethod, 3);
  EXPECT_EQ(limits.kinds[kLimitsDc].stateVariables, 1);
  // One curve row a kind, the expressions made 8.00 ones.
  ASSERT_EQ(limits.kinds[kLimitsDc].rows.size(), 1u);
  EXPECT_EQ(limits.kinds[kLimitsDc].rows[0].xExpression, "DCINPUT1");
  EXPECT_EQ(limits.kinds[kLimitsDc].rows[0].yExpression, "V(2)");
  ASSERT_EQ(limits.kinds[kLimitsTransient].rows.size(), 1u);
  EXPECT_EQ(limits.kinds[kLimitsTransient].rows[0].yExpression, "V(1)");
  EXPECT_EQ(limits.kinds[kLimitsDc].fields[kDcName1], "V1");
  ASSERT_EQ(analysis.kindSettings[kLimitsDc].objects.size(), 1u);
  EXPECT_EQ(analysis.kindSettings[kLimitsDc].objects[0].text, "Divider sweep");

  // The sweep: V1 from 0 to 1 V (an older file's first sweep is Auto, so the program
  // chooses the steps), V(2) = V1 x 3k / (1k + 3k) at every point.
  ASSERT_EQ(RunAnalysis(*doc, kLimitsDc, false), kMsgOk) << Messages();
  ASSERT_EQ(analysis.ExecuteRun(kLimitsDc), kMsgOk) << Messages();
  ASSERT_GE(analysis.PanelCount(), 1);
  const PlotPanel& panel = analysis.Panel(0);
  ASSERT_GE(panel.lastPoint, 4);
  EXPECT_NEAR(analysis.PointValue(panel.xColumn, 0), 0.0, 1e-12);
  EXPECT_NEAR(analysis.PointValue(panel.xColumn, panel.lastPoint), 1.0, 1e-12);
  for (int i = 0; i <= panel.lastPoint; ++i) {
    const double v1 = analysis.PointValue(panel.xColumn, i);
    EXPECT_NEAR(analysis.PointValue(panel.yColumn, i), 0.75 * v1, 1e-9) << "V1 = " << v1;
  }
  EndAnalysis(*doc, true);
  EXPECT_EQ(Messages().find("not found"), std::string::npos) << Messages();
}

// A 4.00 file that ends right after its limit texts keeps the defaults; one cut inside its
// rows is refused with a message.
TEST_F(OldAnalysisOptionsTest, AFileCutInsideItsRowsIsRefused) {
  const std::string whole = test::ReadFileText(test::TestDataDir() / "app" / "old_files" / "dc_sweep_v400.cir");
  struct Case {
    const char* cutBefore;
    bool loads;
  };
  const Case cases[] = {{"TX1Z\r\n", true}, {"F\r\ndb(v(2))", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cutBefore);
    const std::filesystem::path path = home.path() / "cut.cir";
    std::ofstream(path, std::ios::binary) << whole.substr(0, whole.find(c.cutBefore));
    MessageId error = kMsgOk;
    CCirDoc* doc = LoadCircuitFile(path.string(), kDocKindSchematic, kLoadSilent, error);
    EXPECT_EQ(doc != nullptr && error == kMsgOk, c.loads) << error;
    while (g_documentList.head) delete g_documentList.head;
  }
}

}  // namespace
}  // namespace qv
