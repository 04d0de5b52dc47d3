// A plotted curve of a stepped run saved into a user waveform file: every stored point of
// the chosen branch (exact), or points spread over its time range (resampled), read back
// as the curve they came from.
#include <gtest/gtest.h>

#include <cmath>

#include "app/user_waveform_save.h"
#include "sweep/user_waveform_file.h"
#include "tests/app/text_document_fixture.h"

namespace qv {
namespace {

class UserWaveformSaveTest : public test::TextDocumentTest {};

TEST_F(UserWaveformSaveTest, ABranchOfACurveIsSavedAndReadBack) {
  doc->PageText(0)->SetText(
      "stepped rc\r\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\r\nR1 IN OUT 1K\r\nC1 OUT 0 1U\r\n.TRAN 0.1M 5M 0 20U\r\n"
      ".STEP R1 LIST 1K 2K\r\n.PRINT TRAN V(OUT)\r\n");
  ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
  CG2DDoc& analysis = Analysis();
  ASSERT_EQ(analysis.ExecuteRun(0), kMsgOk) << Messages();
  ASSERT_EQ(analysis.BranchCount(), 2);
  const std::string path = (home.path() / "saved").string();
  ASSERT_EQ(SaveCurveToUserFile(analysis, path, 1, 0, "R=2k", 0, true), kMsgOk) << Messages();
  ASSERT_EQ(SaveCurveToUserFile(analysis, path, 1, 0, "R=2k resampled", 51, false), kMsgOk) << Messages();
  EXPECT_EQ(ListUserWaveforms(path), (std::vector<std::string>{"R=2k", "R=2k resampled"}));

  UserWaveform exact;
  ASSERT_EQ(ReadUserWaveform(path, "R=2k", "T", UserWaveformColumn::CurveY, exact), kMsgOk);
  const int points = analysis.BranchPointCount(0, 1);
  ASSERT_EQ(static_cast<int>(exact.x.size()), points);
  for (int i = 0; i < points; ++i) {
    EXPECT_NEAR(exact.x[static_cast<std::size_t>(i)], analysis.BranchPointValue(0, 1, 0, i), 1e-15);
    EXPECT_NEAR(exact.re[static_cast<std::size_t>(i)], analysis.BranchPointValue(0, 1, 1, i), 1e-9);
  }
  UserWaveform resampled;
  ASSERT_EQ(ReadUserWaveform(path, "R=2k resampled", "T", UserWaveformColumn::CurveY, resampled), kMsgOk);
  ASSERT_EQ(resampled.x.size(), 51u);
  for (std::size_t i = 0; i < 51; ++i) {
    EXPECT_NEAR(resampled.x[i], 0.1e-3 * static_cast<double>(i), 1e-12);
    EXPECT_NEAR(resampled.re[i], 1 - std::exp(-resampled.x[i] / 2e-3), 2e-4);  // tau = 2k x 1u
  }
  // A run the analysis did not make is refused.
  EXPECT_EQ(SaveCurveToUserFile(analysis, path, 2, 0, "none", 0, true), kMsgAlreadyReported);
}

}  // namespace
}  // namespace qv
