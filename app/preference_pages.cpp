/*
 * Holds the tables that tie dialog controls to members of PreferenceState, and the functions that
 * check typed input and save or restore a page's values. The tables store member pointers, so the
 * same loops can read, write or reset whichever PreferenceState they are given. Snapshots store
 * check values by position in a table, without control ids. Nothing here publishes the preferences
 * to the modules that keep copies of them.
 */
#include "app/preference_pages.h"

#include <cmath>

#include "core/number_text.h"
#include "core/text_utils.h"

namespace qv {
namespace {

using P = PreferenceState;

// The order matters twice: kGroupStarts cuts this table into groups by index, and snapshots match
// values by position. A box added to a group moves the start of each group after it.
const PreferenceCheck kOptionsChecks[] = {
    // General
    {19706, "Select Mode", &P::selectMode},
    {19715, "Time Stamp", &P::timeStamp},
    {19716, "Date Stamp", &P::dateStamp},
    {19701, "Sound", &P::sound},
    {19709, "Print Background", &P::printBackground},
    {19702, "Use Bitmaps In Menus", &P::useBitmapsInMenus},
    {19703, "Add Parentheses to Define", &P::addParenthesesToDefine},
    {19735, "Component Menu Shape Display", &P::componentMenuShapeDisplay},
    // Analysis
    {19704, "Floating Nodes Check", &P::floatingNodesCheck},
    {19713, "Add DC Path to Ground", &P::addDcPathToGround},
    {19711, "Inertial Cancellation", &P::inertialCancellation},
    {19723, "Select Curve Color", &P::selectWaveformColor},
    {19722, "DC Path to Ground Check", &P::checkDcPathToGround},
    {19727, "Plot On Top", &P::analysisOnTop},
    {19728, "Analysis Progress Bar", &P::analysisProgressBar},
    {19717, "Gmin Stepping", &P::gminStepping},
    {19720, "Convergence Assist", &P::convergenceAssist},
    // Circuit
    {19705, "Text Increment", &P::textIncrement},
    {19714, "Component Cursor", &P::componentCursor},
    {19721, "Node Snap", &P::nodeSnap},
    {19710, "Rubberbanding", &P::rubberBanding},
    {19719, "Block Select Display Mode", &P::blockSelectFlag},
    {19707, "Auto Show Model", &P::showModelPage},
    {19729, "Show Slider", &P::showSlider},
    {19718, "Automatically Add Opamp Power Supplies", &P::addOpampPowerSupplies},
    {19736, "Node Highlight", &P::nodeHighlight},
    {19737, "Component Import", &P::componentImport},
};
const char* const kGroupTitles[kOptionsGroupCount] = {"General", "Analysis", "Circuit"};
// General has 8 boxes and Analysis 9, so the starts are 0, 8 and 17. The last entry is the table's
// size, so a group runs from its own start up to the next one.
const int kGroupStarts[kOptionsGroupCount + 1] = {0, 8, 17, static_cast<int>(std::size(kOptionsChecks))};

const PreferenceCheck kWarningChecks[] = {
    {19752, "File", &P::fileWarning},
    {19753, "Quit", &P::quitWarning},
    {19754, "Opamp Power Supplies", &P::opampPowerWarning},
    {19755, "Add DC Path to Ground", &P::dcPathWarning},
    {19756, "Excessive Time Points", &P::excessiveTimeRangeWarning},
    {19757, "Excessive Data Points", &P::excessiveDataPointsWarning},
    {19760, "Excessive Source Points", &P::excessiveSourcePointsWarning},
    {19758, "Revert", &P::revertWarning},
    {19759, "AC Signal", &P::acSignalWarning},
    {19761, "Part and Node the Same", &P::partNodeSameWarning},
};

const FormatRow kFormatRows[] = {
    {18423, 18428, "Analysis Plot Tags", &P::tagFormat},
    {18421, 18426, "Numeric Output Values", &P::operatingPointFormat},
    {18424, 18429, "Schematic Voltages/Current/Power", &P::nodeVoltageFormat},
    {18422, 18427, "Schematic Path Delays", &P::pathDelayFormat},
    {18425, 18430, "Formula text", &P::formulaFormat},
};

std::vector<int> ReadChecks(std::span<const PreferenceCheck> checks, const P& p) {
  std::vector<int> values;
  for (const PreferenceCheck& c : checks) values.push_back(p.*c.value);
  return values;
}

void WriteChecks(std::span<const PreferenceCheck> checks, const std::vector<int>& values, P& p) {
  // Values pair with boxes by index; stopping at the shorter of the two leaves the remaining
  // preferences as they are.
  for (std::size_t i = 0; i < checks.size() && i < values.size(); ++i) p.*checks[i].value = values[i];
}

// A number with scale suffixes and nothing else but blanks.
bool ReadNumber(const std::string& text, double& value) {
  std::string trimmed = text;
  TrimSpace(trimmed);
  // A blank field is refused here instead of being read as a number.
  if (trimmed.empty()) return false;
  int error = 0;
  value = ParseNumber(trimmed.c_str(), &error);
  return error == 0 && std::isfinite(value);
}

}  // namespace

std::span<const PreferenceCheck> OptionsPageChecks() { return kOptionsChecks; }
const char* OptionsGroupTitle(int group) { return kGroupTitles[group]; }
int OptionsGroupStart(int group) { return kGroupStarts[group]; }
std::span<const PreferenceCheck> WarningPageChecks() { return kWarningChecks; }
std::span<const FormatRow> FormatPageRows() { return kFormatRows; }

void TurnAllWarningsOn(PreferenceState& p) {
  for (const PreferenceCheck& c : kWarningChecks) p.*c.value = 1;
}

bool AcceptWarningTime(const std::string& text, double& value) {
  double typed = 0;
  // On refusal value keeps what it had, so the caller can pass the live preference. Both limits
  // are allowed: 0 and 30 pass, 31 does not.
  if (!ReadNumber(text, typed) || typed < 0 || typed > kWarningTimeMax) return false;
  value = typed;
  return true;
}

bool AcceptAutoSaveMinutes(const std::string& text, int& minutes) {
  double typed = 0;
  // The upper limit keeps the cast to int in range, and the comparison with floor refuses
  // fractions: 2.5 fails because its floor is 2.
  if (!ReadNumber(text, typed) || typed < 1 || typed > 1e6 || typed != std::floor(typed)) return false;
  minutes = static_cast<int>(typed);
  return true;
}

void SetRecentFileCount(PreferenceState& p, int count) {
  // Out-of-range counts are moved to the nearest limit, not refused: 0 becomes 1. The preference
  // and the live list then get the same size.
  if (count < 1) count = 1;
  if (count > kHistoryMaxSlots) count = kHistoryMaxSlots;
  p.recentFileCount = count;
  RecentFileList().SetSize(count);
}

OptionsSnapshot TakeOptionsSnapshot(const PreferenceState& p) {
  // The list is copied whole, because shrinking it while the page is open would lose entries that
  // the count alone could not bring back.
  return {ReadChecks(kOptionsChecks, p), p.warningTime, p.nodeRecalc, p.recentFileCount, RecentFileList()};
}

void RestoreOptionsSnapshot(const OptionsSnapshot& snapshot, PreferenceState& p) {
  WriteChecks(kOptionsChecks, snapshot.checks, p);
  p.warningTime = snapshot.warningTime;
  p.nodeRecalc = snapshot.nodeRecalc;
  p.recentFileCount = snapshot.recentFileCount;
  // Assigning the saved list brings back its entries and its size together, so SetRecentFileCount
  // is not needed here.
  RecentFileList() = snapshot.recentFiles;
}

WarningsSnapshot TakeWarningsSnapshot(const PreferenceState& p) { return {ReadChecks(kWarningChecks, p)}; }
void RestoreWarningsSnapshot(const WarningsSnapshot& snapshot, PreferenceState& p) {
  // Relies on the warning table having the same order as when the snapshot was taken.
  WriteChecks(kWarningChecks, snapshot.checks, p);
}

AutoSaveSnapshot TakeAutoSaveSnapshot(const PreferenceState& p) {
  return {p.autoSave, p.autoSaveEvery, p.autoSaveMinutes};
}
// These three travel apart from the Options snapshot, which does not hold them, so cancelling one
// page leaves the other's values alone.
void RestoreAutoSaveSnapshot(const AutoSaveSnapshot& snapshot, PreferenceState& p) {
  p.autoSave = snapshot.autoSave;
  p.autoSaveEvery = snapshot.autoSaveEvery;
  p.autoSaveMinutes = snapshot.autoSaveMinutes;
}

}  // namespace qv
