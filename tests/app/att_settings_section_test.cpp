// The "AttSettings" section of the settings file: a preset named and set on a waveform
// page is written under its kind, waveform and slot and read back; an emptied slot
// writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/settings_file.h"
#include "core/state_registry.h"
#include "editor/source_waveform_tabs.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(AttSettingsSection, PresetsAreWrittenAndReadBack) {
  test::TempHome home;
  ResetAllState();
  App().settingsPath = SettingsFilePath();
  SourcePresetSlot(1, kSourceTabPulse, 2) = SourcePreset{"Fast", "DC 0 AC 1 0 PULSE 0 5m 1n 1n 1n 5n 20n"};
  SourcePresetSlot(0, 2, 5) = SourcePreset{"", ""};
  ASSERT_EQ(SaveSettings(), kMsgOk);
  std::ifstream in(App().settingsPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::size_t section = text.str().find("[AttSettings]");
  ASSERT_NE(section, std::string::npos) << text.str();
  EXPECT_NE(text.str().find("I.Pulse.Btn.2=Fast", section), std::string::npos);
  EXPECT_NE(text.str().find("I.Pulse.Setting.2=DC 0 AC 1 0 PULSE 0 5m 1n 1n 1n 5n 20n", section), std::string::npos);
  EXPECT_EQ(text.str().find("V.Sin.Btn.5=", section), std::string::npos) << "an empty slot is not written";

  ResetAllState();
  App().settingsPath = SettingsFilePath();
  EXPECT_NE(SourcePresetSlot(1, kSourceTabPulse, 2).name, "Fast");
  LoadSettings();
  EXPECT_EQ(SourcePresetSlot(1, kSourceTabPulse, 2).name, "Fast");
  EXPECT_EQ(SourcePresetSlot(1, kSourceTabPulse, 2).setting, "DC 0 AC 1 0 PULSE 0 5m 1n 1n 1n 5n 20n");
  ResetAllState();
}

}  // namespace
}  // namespace qv
