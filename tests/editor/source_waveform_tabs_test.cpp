// Splitting a source's VALUE text into a waveform page and building it back.
#include <gtest/gtest.h>

#include "editor/source_waveform_tabs.h"

namespace qv {
namespace {

// Splits a source's VALUE text into the fields of a waveform page and builds the text again,
// expecting the same values back. Splitting picks the tab that building later uses to choose the
// keyword. Further tests cover values written through a name, gaps in the parameters, and the
// preset slots with their storage keys and parameter labels.
TEST(SourceWaveformTabs, TextsGoToTheirPagesAndComeBack) {
  struct Case {
    const char* value;
    int tab;
    const char* built;
  };
  const Case cases[] = {
      {"DC 0 AC 1 0 Pulse 0 5 100n 10n 10n 400n 1u", 1, "DC 0 AC 1 0 PULSE 0 5 100n 10n 10n 400n 1u"},
      {"SIN 0 1 1meg", 2, "SIN 0 1 1meg"},
      {"DC 2 EXP 0 1 100n 100n 500n 100n", 3, "DC 2 EXP 0 1 100n 100n 500n 100n"},
      {"PWL 0,0 1u,1", 4, "PWL 0,0 1u,1"},
      {"DC 5", 0, "DC 5"},
      {"", 8, ""},  // nothing to split: the Define page shows the text as it is
  };
  for (const Case& c : cases) {
    // The first argument is the text as written and the second its expanded form; they are equal
    // here because nothing needs expanding. The keyword matches in any case but is built in
    // capitals, so Pulse comes back as PULSE.
    const SourcePageFields page = SplitSourceValue(c.value, c.value);
    EXPECT_EQ(page.tab, c.tab) << c.value;
    EXPECT_EQ(BuildSourceValueText(page), c.built) << c.value;
  }
}

TEST(SourceWaveformTabs, AnExpandedTextWithOtherFieldsIsADefine) {
  // The expansion is a valid pulse, yet the page keeps the written name. Splitting it into pulse
  // fields would make building write the numbers in place of MYPULSE.
  const SourcePageFields page = SplitSourceValue("MYPULSE", "PULSE 0 5 1n 1n 1n 10n 20n");
  EXPECT_EQ(page.tab, kSourceTabDefine);
  EXPECT_EQ(page.defineText, "MYPULSE");
}

TEST(SourceWaveformTabs, BuildingFillsGapsAndDropsTrailingParameters) {
  SourcePageFields page;
  page.tab = kSourceTabPulse;
  page.acPhase = "90";
  // The empty second value becomes 0 because 1n must stay third; the four empty ones after it are
  // left out, since nothing follows them.
  page.parameters = {"0", "", "1n", "", "", "", ""};
  EXPECT_EQ(BuildSourceValueText(page), "AC 0 90 PULSE 0 0 1n") << "a phase alone has magnitude 0";
}

TEST(SourceWaveformTabs, PresetsAndTheirKeys) {
  ResetSourcePresets(0, -1);
  EXPECT_EQ(SourcePresetSlot(0, 1, 1).name, "Typical");
  EXPECT_EQ(SourcePresetSlot(1, 1, 1).setting, "DC 0 AC 1 0 Pulse 0 5m 100n 20n 20n 400n 1u");
  // The slot is returned by reference, so this blanks the stored preset itself, and the reset
  // below has real work to do.
  SourcePresetSlot(0, 1, 1) = SourcePreset{};
  ResetSourcePresets(0, 1);
  EXPECT_EQ(SourcePresetSlot(0, 1, 1).name, "Typical") << "Default Settings puts them back";
  // The arguments are source (0 for V, 1 for I), waveform and button, so (1, 2, 3) gives I, Sin
  // and 3.
  EXPECT_EQ(SourcePresetNameKey(1, 2, 3), "I.Sin.Btn.3");
  EXPECT_EQ(SourcePresetSettingKey(0, 7, 5), "V.Gaussian.Setting.5");
  EXPECT_EQ(SourceParameterLabel(1, 0, true), "I1");
  EXPECT_EQ(SourceParameterLabel(2, 1, false), "VA");
}

}  // namespace
}  // namespace qv
