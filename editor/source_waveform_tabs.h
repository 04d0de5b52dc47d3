#pragma once
// The waveform pages of an independent source's VALUE text: the text split into the
// fields of one page (DC, AC magnitude and phase, the waveform's parameters or PWL table,
// or the whole text on the Define page), built back from a page's fields, and the preset
// buttons of each page with their built-in settings.
#include <array>
#include <string>
#include <string_view>

namespace qv {

struct CircuitElement;

inline constexpr int kSourceTabCount = 9;
inline constexpr int kSourceTabNone = 0, kSourceTabPulse = 1, kSourceTabPwl = 4, kSourceTabDefine = 8;
inline constexpr int kSourceParameterMax = 7;
inline constexpr int kSourcePresetSlots = 6;  // slot 0 is the page's Default button

struct SourceTabRow {
  const char* label;    // tab text, also the key part of the saved settings
  const char* keyword;  // waveform keyword; empty for None and Define
  int parameterCount;   // -1: one PWL table
  const char* parameterLabels[kSourceParameterMax];  // '?' stands for V or I
  const char* defaults[kSourceParameterMax];
};
extern const SourceTabRow SourceTabTable[kSourceTabCount];

// The fields of one page.
struct SourcePageFields {
  int tab = kSourceTabNone;
  std::string dc, acMagnitude, acPhase;
  std::array<std::string, kSourceParameterMax> parameters;  // PWL: parameters[0] is the table
  std::string defineText;                                    // Define: the whole VALUE
};

// A parameter label with its leading '?' made 'V' (voltage source) or 'I'.
std::string SourceParameterLabel(int tab, int parameter, bool current);

// Splits a VALUE text. A text that gives no field, or whose expanded form (defines and
// expressions replaced) gives a different number of fields, is shown on the Define page;
// expanded may equal raw when nothing is expanded.
SourcePageFields SplitSourceValue(std::string_view raw, std::string_view expanded);

// The VALUE text of a page: "DC x", "AC m p", then the keyword and the parameters up to
// the last one given (an empty one in between is written as 0), or the PWL table.
std::string BuildSourceValueText(const SourcePageFields& page);

// The hidden attribute that keeps the text last built on a page ("Saved_Pulse", ...).
std::string SavedSourceAttributeName(int tab);

// Preset buttons: name and VALUE setting per source kind (0 voltage, 1 current), tab and
// slot. The table lives for the program run.
struct SourcePreset {
  std::string name;
  std::string setting;
};
SourcePreset& SourcePresetSlot(int kind, int tab, int slot);
// Puts the built-in presets back for one tab, or every tab with tab -1.
void ResetSourcePresets(int kind, int tab);
// The keys of the settings file section "AttSettings" of one slot ("V.Pulse.Btn.1").
std::string SourcePresetNameKey(int kind, int tab, int slot);
std::string SourcePresetSettingKey(int kind, int tab, int slot);

}  // namespace qv
