// Run macros of plot titles and branch labels: the temperature, the second DC source, the
// Monte Carlo case and the stepped values of the current run branch, and the label of a
// branch built from them.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "analysis/numeric_output_banner.h"
#include "core/number_text.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"

namespace qv {
namespace {

// One bit of an analysis kind's Monte Carlo options. It is tested with a mask, so the other bits
// may hold anything.
constexpr int kMonteCarloOn = 0x1000;

// A run value with two digits and its scale suffix, without the unit blank.
std::string FormatRunValue(double value) {
  char text[64];
  FormatNumber(text, sizeof text, value, 2, 0, 0x12);
  std::string out = text;
  // Only one trailing blank is taken off, and the empty check must come first because back() needs
  // a character.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Lowest and highest value of one branch field over the branches (at least one).
std::pair<double, double> BranchRange(const RunStore& store, double BranchRecord::*field) {
  // front() needs a branch to exist, so callers test the branch count before they call this.
  double lo = store.branches.front().*field, hi = lo;
  for (const BranchRecord& b : store.branches) {
    lo = std::min(lo, b.*field);
    hi = std::max(hi, b.*field);
  }
  return {lo, hi};
}

// Prints up to six significant digits and no scale suffix, so 0.000001 gives "1e-06". The second
// DC source uses this form, while temperatures and stepped values go through FormatRunValue.
std::string FormatG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string BranchValueText(double value) { return FormatRunValue(value); }

// Strings together macro names for the parts that apply, then lets ExpandRunMacros fill in the
// values. withTemperature is -1 to leave the temperature out, 0 to show it only when it is
// stepped, and any other value to ask for it. A DC sweep over temperature drops it in every case,
// since one branch then has no single temperature.
std::string CG2DDoc::MakeBranchLabel(int rangeForm, int withTemperature, bool multiLine) const {
  const PlotRunState& run = PlotRun();
  const int kind = analysisKind;
  bool temperatureWanted = run.g_temperatureStepped || withTemperature != 0;
  if (kind == kLimitsDc && (dcSweep.variables[0].kind == kDcKindTemp || dcSweep.variables[1].kind == kDcKindTemp))
    temperatureWanted = false;
  std::string label;
  if (BranchCount() > 0 && temperatureWanted && withTemperature != -1) label += "$Temperature ";
  // No blank follows this macro because its expansion brings its own, as in "V2 = 5 ".
  if (kind == kLimitsDc && limits.dcSweep2Method != kSweepNone) label += "$DCSource2";
  const bool monteCarlo = kind >= 0 && kind < kLimitsKindCount && (monteCarloOptions[static_cast<std::size_t>(kind)] & kMonteCarloOn);
  // A range label of a run with at most one branch names neither case nor stepping. Monte Carlo
  // takes precedence when both apply.
  if (run.g_branchCounter > 1 || rangeForm == 0) {
    if (monteCarlo) label += "$case";
    else if (run.g_steppingActive || runStepped) label += "$Stepping";
  }
  std::string out = ExpandRunMacros(label, rangeForm, multiLine);
  // Parts that expand to nothing leave their separators behind. If only blanks and line ends
  // remain, the search gives npos and the label becomes empty.
  const std::size_t end = out.find_last_not_of(" \n");
  out.resize(end == std::string::npos ? 0 : end + 1);
  return out;
}

// Replaces one macro after another throughout a copy of the text. A macro whose name begins a
// longer one has to come after it, or it would eat the front of the longer name.
std::string CG2DDoc::ExpandRunMacros(const std::string& text, int rangeForm, bool multiLine) const {
  const PlotRunState& run = PlotRun();
  const int count = BranchCount();
  // The newest branch while the run is active, otherwise the selected one held within range: with
  // 5 branches, a selection of 9 gives 4. It is -1 only without branches.
  const int current = count == 0 ? -1 : run.g_runActive ? count - 1 : std::clamp(currentBranch, 0, count - 1);
  const std::string lineEnd = multiLine ? "\n" : "";
  std::string out = text;

  // Temperatures over the branches.
  const bool temperatureSwept =
      analysisKind == kLimitsDc && (dcSweep.variables[0].kind == kDcKindTemp || dcSweep.variables[1].kind == kDcKindTemp);
  std::string low = "NA", high = "NA";
  if (count > 0 && !temperatureSwept) {
    const auto [lo, hi] = BranchRange(store, &BranchRecord::temperature);
    low = FormatRunValue(lo);
    high = FormatRunValue(hi);
  }
  const double currentTemperature =
      run.g_runActive || current < 0 ? run.g_runTemperature : store.branches[static_cast<std::size_t>(current)].temperature;
  const std::string currentText = FormatRunValue(currentTemperature);
  ReplaceAllText(out, "$TempLow", low + lineEnd);
  ReplaceAllText(out, "$TempHigh", high + lineEnd);
  ReplaceAllText(out, "$TempCurrent", currentText + lineEnd);
  std::string temperature;
  // The range is judged on the formatted texts, so temperatures that print alike give a single
  // value. With "NA" the macro expands to nothing.
  if (low != "NA") temperature = rangeForm && low != high ? "Temperature=" + low + "..." + high : "Temperature=" + currentText;
  ReplaceAllText(out, "$Temperature", temperature.empty() ? temperature : temperature + lineEnd);

  // The second DC sweep variable: one value per branch.
  std::string name = "NA", sourceLow = "NA", sourceHigh = "NA", sourceCurrent = "NA", source = "NA";
  if (analysisKind == kLimitsDc && limits.dcSweep2Method != kSweepNone && count > 0) {
    name = limits.kinds[kLimitsDc].fields[kDcName2];
    const auto [lo, hi] = BranchRange(store, &BranchRecord::dcSource2);
    sourceLow = FormatG(lo);
    sourceHigh = FormatG(hi);
    sourceCurrent = FormatG(store.branches[static_cast<std::size_t>(std::max(current, 0))].dcSource2);
    // In range form, branches at 0, 5 and 10 of V2 give "V2 = 0...10 "; otherwise the current
    // branch gives, say, "V2 = 5 ".
    source = rangeForm && lo != hi ? name + " = " + sourceLow + "..." + sourceHigh + " " : name + " = " + sourceCurrent + " ";
  }
  ReplaceAllText(out, "$DCSource2Name", name);
  ReplaceAllText(out, "$DCSource2Low", sourceLow);
  ReplaceAllText(out, "$DCSource2High", sourceHigh);
  ReplaceAllText(out, "$DCSource2Current", sourceCurrent);
  // Must follow the four longer names above, which all begin with this one.
  ReplaceAllText(out, "$DCSource2", source);

  // Monte Carlo case.
  const bool monteCarlo = analysisKind >= 0 && analysisKind < kLimitsKindCount &&
                          (monteCarloOptions[static_cast<std::size_t>(analysisKind)] & kMonteCarloOn);
  // The range form and an active run show the branch counter; a finished run shows the case stored
  // with the current branch.
  const int caseNumber = rangeForm          ? run.g_branchCounter
                         : !run.g_runActive && current >= 0 ? store.branches[static_cast<std::size_t>(current)].monteCarloCase
                                                            : run.g_branchCounter;
  ReplaceAllText(out, "$mccase", std::to_string(caseNumber) + lineEnd);
  ReplaceAllText(out, "$case", monteCarlo ? "Case=" + std::to_string(caseNumber) + lineEnd : std::string());

  // Stepping entries, from the highest number down.
  const int kind = std::clamp(analysisKind, 0, kLimitsKindCount - 1);
  const int entries = kind == kLimitsDistortion ? kSteppingEntriesPerKind : kSteppingUserEntries;
  std::string steppingText;
  // Counting down replaces "$Stepping10" before "$Stepping1" could match its beginning, should
  // there be that many entries.
  for (int n = entries; n >= 1; --n) {
    const SteppingEntry& entry = stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(n - 1)];
    const std::string suffix = std::to_string(n);
    std::string lo = "NA", hi = "NA", now = "NA", entryName = "NA", text;
    if (entry.InUse() && count > 0) {
      double a = store.branches.front().steppingValues[static_cast<std::size_t>(n - 1)], b = a;
      for (const BranchRecord& r : store.branches) {
        a = std::min(a, r.steppingValues[static_cast<std::size_t>(n - 1)]);
        b = std::max(b, r.steppingValues[static_cast<std::size_t>(n - 1)]);
      }
      lo = FormatRunValue(a);
      hi = FormatRunValue(b);
      now = FormatRunValue(store.branches[static_cast<std::size_t>(std::max(current, 0))].steppingValues[static_cast<std::size_t>(n - 1)]);
      entryName = SteppingEntryName(entry, false);
      text = rangeForm && lo != hi ? entryName + "=" + lo + "..." + hi : entryName + "=" + now;
    }
    ReplaceAllText(out, "$StepLow" + suffix, lo + (entry.InUse() ? lineEnd : ""));
    ReplaceAllText(out, "$StepHigh" + suffix, hi + (entry.InUse() ? lineEnd : ""));
    ReplaceAllText(out, "$StepCurrent" + suffix, now + (entry.InUse() ? lineEnd : ""));
    ReplaceAllText(out, "$StepName" + suffix, entryName + (entry.InUse() ? lineEnd : ""));
    ReplaceAllText(out, "$Stepping" + suffix, text.empty() ? text : text + lineEnd);
    // Texts gather with the highest entry first. A blank parts them on one line; in the multi-line
    // form the line end does.
    if (!text.empty()) steppingText += (steppingText.empty() || multiLine ? "" : " ") + text + lineEnd;
  }
  // The bare name goes last, once the numbered ones are gone.
  ReplaceAllText(out, "$Stepping", steppingText);
  ExpandCommonMacros(out, CircuitFileName());
  return out;
}

}  // namespace qv
