// The "Optimizer Settings" section of the settings file: the three texts read and written
// back, their numbers recomputed (SPICE suffixes allowed, 0 for a text that is no number).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/settings_file.h"
#include "core/state_registry.h"
#include "sweep/optimizer_block.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(OptimizerSettingsSection, TextsAreReadWrittenBackAndEvaluated) {
  test::TempHome home;
  ResetAllState();
  App().settingsPath = SettingsFilePath();
  EXPECT_EQ(OptimizerSettingsState().tolerance, 1e-4);  // the defaults
  EXPECT_EQ(OptimizerSettingsState().rangeFactor, 2.0);
  std::ofstream(App().settingsPath, std::ios::binary)
      << "[Main]\r\nFileType=QVLT.DAT\r\nVersion=8.00\r\n"
      << "[Optimizer Settings]\r\nTOL=1u\r\nPERCENTTOL=abc\r\nINITIALRANGEFACTOR=3\r\n";
  LoadSettings();
  const OptimizerSettings& s = OptimizerSettingsState();
  EXPECT_DOUBLE_EQ(s.tolerance, 1e-6);
  EXPECT_EQ(s.percentTolerance, 0.0);
  EXPECT_EQ(s.rangeFactor, 3.0);
  ASSERT_EQ(SaveSettings(), kMsgOk);
  std::ifstream in(App().settingsPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[Optimizer Settings]\r\nTOL=1u\r\nPERCENTTOL=abc\r\nINITIALRANGEFACTOR=3\r\n"),
            std::string::npos)
      << text.str();
  ResetAllState();
}

}  // namespace
}  // namespace qv
