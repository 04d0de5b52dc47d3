/*
 * Works out which runs belong to one curve, as a first run, a last run and a step between them.
 * Runs are numbered as temperature index times GroupSize plus the position inside that
 * temperature, and Stride gives the weight of a stepping entry in that position. GetRunRange adds
 * up the held choices and walks along x; CountAllValues finds the variable that asks for several
 * curves. The axis functions pick and check variables from the same layout.
 */
#include "sweep/run_range.h"

#include <algorithm>

namespace qv {

// The runs of one temperature: every stepping case (the first entry's when the entries
// step together), or every Monte Carlo case. Taken from the counts, not from the runs
// made, so a run stopped early keeps its runs under their own temperature.
int RunLayout::GroupSize() const {
  if (steppingOn) {
    int size = 1;
    for (int k = 0; k < static_cast<int>(caseCounts.size()); ++k) {
      if (!Enabled(k)) continue;
      if (simultaneous) return caseCounts[static_cast<std::size_t>(k)];
      size *= caseCounts[static_cast<std::size_t>(k)];
    }
    return size;
  }
  if (monteCarloOn) return std::max(monteCarloCases, 1);
  return 1;
}

// Rounds up, so a temperature that was begun counts: 14 runs in groups of 12 make 2. No runs still
// give 1.
int RunLayout::GroupCount() const {
  const int g = GroupSize();
  return std::max((runCount + g - 1) / g, 1);
}

// With counts 3, 4, 2 the strides are 8, 2 and 1. Disabled entries have count 0 and are passed
// over, as they would zero the product.
int RunLayout::Stride(int k) const {
  if (simultaneous) return 1;
  int stride = 1;
  for (std::size_t j = static_cast<std::size_t>(k) + 1; j < caseCounts.size(); ++j)
    if (caseCounts[j] > 0) stride *= caseCounts[j];
  return stride;
}

// Example: counts 3 and 4, two temperatures, temperature 1 held, x the first entry and the second
// held at 2. first is 12 + 2 = 14, step is 4 and last is 22, so the curve is runs 14, 18 and 22.
RunRange GetRunRange(const RunLayout& layout, const BranchChoices& choices, int x) {
  RunRange r;
  const int g = layout.GroupSize();
  const int groups = layout.GroupCount();
  if (x == kRunVariableTemperature) {
    r.step = g;
    r.last = g * groups - 1;
  } else if (layout.temperatureCount > 1 && choices.temperature >= 0) {
    r.first = g * choices.temperature;
  }
  if (layout.steppingOn) {
    int entry = -1;
    for (int k = 0; k < static_cast<int>(layout.caseCounts.size()); ++k) {
      if (!layout.Enabled(k)) continue;
      // kAllChoice is negative and counts as the first value here.
      const int choice = std::max(choices.stepping[static_cast<std::size_t>(k)], 0);
      if (x == kRunVariableEntry + k) {
        entry = k;
        // Entries that step together share one position, so the first enabled entry speaks for
        // them all and the loop ends there.
        if (layout.simultaneous) break;
        continue;
      }
      if (layout.simultaneous) {
        if (x < kRunVariableEntry) r.first += choice;
        break;
      }
      r.first += layout.Stride(k) * choice;
    }
    if (x < kRunVariableEntry) {
      r.step = g;
      r.last = r.first + g * (groups - 1);
    } else if (entry < 0) {
      // The loop never met x: it names a disabled entry, or not the first enabled one while the
      // entries step together.
      r.step = 1;
      r.last = 0;
    } else {
      r.step = layout.Stride(entry);
      r.last = r.first + r.step * (layout.caseCounts[static_cast<std::size_t>(entry)] - 1);
    }
  } else if (layout.monteCarloOn) {
    const int choice = std::max(choices.monteCarloCase, 0);
    if (x == kRunVariableTemperature) {
      // The same case is taken in every temperature, one group apart.
      r.first = choice;
      r.step = g;
      r.last = r.first + g * (groups - 1);
    } else {
      if (x != kRunVariableCase) r.first += choice;
      r.last = r.first + layout.monteCarloCases - 1;
      r.step = 1;
    }
  }
  if (r.last > layout.runCount - 1) {
    // The cut end is a bound and need not lie on the step: runs 14, 18, 22 cut at 20 existing runs
    // give last = 19.
    r.last = layout.runCount - 1;
    r.cut = true;
  }
  return r;
}

AllValues CountAllValues(const RunLayout& layout, const BranchChoices& choices, int x) {
  AllValues all;
  // One variable at most is reported, with temperature before Monte Carlo case before the first
  // stepping entry set to All. x itself is excluded.
  if (x != kRunVariableTemperature && layout.temperatureCount > 1 && choices.temperature == kAllChoice) {
    // Rounds down, unlike GroupCount: 14 runs in groups of 12 count as one temperature.
    all.count = layout.runCount / layout.GroupSize();
    all.variable = kRunVariableTemperature;
  } else if (x != kRunVariableCase && layout.monteCarloOn && choices.monteCarloCase == kAllChoice) {
    all.count = layout.monteCarloCases;
    all.variable = kRunVariableCase;
  } else {
    for (int k = 0; k < std::min<int>(20, static_cast<int>(layout.caseCounts.size())); ++k) {
      if (!layout.Enabled(k) || x == kRunVariableEntry + k || choices.stepping[static_cast<std::size_t>(k)] != kAllChoice)
        continue;
      // Limits the count to values whose runs were completed: with 7 runs and stride 4, one value
      // is left.
      all.count = std::min(layout.caseCounts[static_cast<std::size_t>(k)], layout.runCount / layout.Stride(k));
      all.variable = kRunVariableEntry + k;
      break;
    }
  }
  return all;
}

int FirstAxisVariable(const RunLayout& layout) {
  if (layout.temperatureCount > 1) return kRunVariableTemperature;
  if (layout.monteCarloOn) return kRunVariableCase;
  for (int k = 0; k < static_cast<int>(layout.caseCounts.size()); ++k)
    if (layout.Enabled(k)) return kRunVariableEntry + k;
  return kRunVariableNone;
}

// Searches in the opposite preference to FirstAxisVariable and takes the last enabled entry, so
// the two defaults differ when more than one variable is varied: two nested entries at one
// temperature give 1000 and 1001.
int SecondAxisVariable(const RunLayout& layout) {
  int found = kRunVariableNone;
  for (int k = 0; k < std::min<int>(20, static_cast<int>(layout.caseCounts.size())); ++k) {
    if (!layout.Enabled(k)) continue;
    found = kRunVariableEntry + k;
    if (layout.simultaneous) break;
  }
  if (found != kRunVariableNone) return found;
  if (layout.monteCarloOn) return kRunVariableCase;
  if (layout.temperatureCount > 1) return kRunVariableTemperature;
  return kRunVariableNone;
}

bool IsAxisVariableIdle(const RunLayout& layout, int selector) {
  if (selector == 0 || selector == kRunVariableCurveX) return false;
  if (selector == kRunVariableTemperature) return layout.temperatureCount <= 1;
  if (selector == kRunVariableCase) return !layout.monteCarloOn;
  return !layout.steppingOn || !layout.Enabled(selector - kRunVariableEntry);
}

}  // namespace qv
