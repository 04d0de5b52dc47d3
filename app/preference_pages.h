#pragma once
// What the Preferences sheet's pages edit, as plain tables and snapshots: the check boxes
// of the Options and Warnings pages with the preference each one sets, the three
// auto-save values, the five number formats of the Format page, and the bounds the typed
// numbers must meet. A page takes a snapshot when it opens and puts it back on Cancel.
#include <span>
#include <string>
#include <vector>

#include "app/preferences.h"
#include "core/history_list.h"

namespace qv {

// One check box and the yes/no preference it sets.
struct PreferenceCheck {
  int id;
  const char* label;
  int PreferenceState::*value;
};

// The Options page's check boxes in dialog order; the group of each ("General",
// "Analysis", "Circuit") begins at the index OptionsGroupStart gives.
std::span<const PreferenceCheck> OptionsPageChecks();
inline constexpr int kOptionsGroupCount = 3;
const char* OptionsGroupTitle(int group);
int OptionsGroupStart(int group);  // group kOptionsGroupCount gives the end

std::span<const PreferenceCheck> WarningPageChecks();
// "All On": every warning back on.
void TurnAllWarningsOn(PreferenceState& p);

// A number typed for "Warning Time": taken (true) only when it reads as a number with
// scale suffixes and lies within 0 to 30 seconds.
bool AcceptWarningTime(const std::string& text, double& value);
inline constexpr double kWarningTimeMax = 30.0;

// The auto-save minutes typed: a whole number of at least 1 (0 would save continually).
bool AcceptAutoSaveMinutes(const std::string& text, int& minutes);

// One row of the Format page: its "Format" button, the label that describes it, its
// text and the preference it edits.
struct FormatRow {
  int buttonId;
  int labelId;
  const char* text;
  NumberFormat PreferenceState::*value;
};
std::span<const FormatRow> FormatPageRows();

// The values of the Options page, taken when it opens and put back on Cancel (with the
// recent-files list, whose entries a smaller size would drop).
struct OptionsSnapshot {
  std::vector<int> checks;
  double warningTime = 0;
  int nodeRecalc = 0;
  int recentFileCount = 0;
  HistoryList recentFiles;
};
OptionsSnapshot TakeOptionsSnapshot(const PreferenceState& p);
void RestoreOptionsSnapshot(const OptionsSnapshot& snapshot, PreferenceState& p);

// The recent-files list size: 1 to 20 slots, kept with the preference.
void SetRecentFileCount(PreferenceState& p, int count);

struct WarningsSnapshot {
  std::vector<int> checks;
};
WarningsSnapshot TakeWarningsSnapshot(const PreferenceState& p);
void RestoreWarningsSnapshot(const WarningsSnapshot& snapshot, PreferenceState& p);

struct AutoSaveSnapshot {
  int autoSave = 0, autoSaveEvery = 0, autoSaveMinutes = 0;
};
AutoSaveSnapshot TakeAutoSaveSnapshot(const PreferenceState& p);
void RestoreAutoSaveSnapshot(const AutoSaveSnapshot& snapshot, PreferenceState& p);

}  // namespace qv
