#pragma once
// Which runs of a repeated analysis make one curve of a derived window (3D, performance,
// Monte Carlo): the runs lie temperature by temperature, and within a temperature the
// stepping cases (the last entry fastest) or the Monte Carlo cases. A curve runs along one
// run variable (its X) with every other variable held at its chosen value.
#include <array>
#include <vector>

namespace qv {

// Run variables (selectors): the temperature, the source curve's own X (3D windows), the
// Monte Carlo case, stepping entry k as 1000 + k; -1 none.
inline constexpr int kRunVariableTemperature = 1;
inline constexpr int kRunVariableCurveX = 2;
inline constexpr int kRunVariableCase = 3;
inline constexpr int kRunVariableEntry = 1000;
inline constexpr int kRunVariableNone = -1;
// A choice that means every value of its variable (one curve per value).
inline constexpr int kAllChoice = -66;

// How the runs of the analysis were made.
struct RunLayout {
  int runCount = 0;
  int temperatureCount = 1;         // temperatures of the list
  bool steppingOn = false;
  bool simultaneous = false;
  std::vector<int> caseCounts;      // per stepping entry, 0 when the entry is not enabled
  bool monteCarloOn = false;
  int monteCarloCases = 1;

  // Runs per temperature (G), and the temperatures that have runs (the last may be
  // incomplete when the run stopped early).
  int GroupSize() const;
  int GroupCount() const;
  // The distance between two values of entry k (S(k)): the product of the counts of the
  // enabled entries after it; 1 when the entries step together.
  int Stride(int k) const;
  bool Enabled(int k) const { return k >= 0 && k < static_cast<int>(caseCounts.size()) && caseCounts[static_cast<std::size_t>(k)] > 0; }
};

// The value held of every variable that is not the X: the temperature index, the Monte
// Carlo case index and each stepping entry's value index (0 first; kAllChoice every one).
struct BranchChoices {
  int temperature = 0;
  int monteCarloCase = 0;
  std::array<int, 21> stepping{};
};

struct RunRange {
  int first = 0, last = 0, step = 1;
  bool cut = false;  // the last run had to be cut to the runs that exist
};

RunRange GetRunRange(const RunLayout& layout, const BranchChoices& choices, int x);

// How many curves an All choice asks for, and of which variable (count 1 and no variable
// when there is none).
struct AllValues {
  int count = 1;
  int variable = kRunVariableNone;
};
AllValues CountAllValues(const RunLayout& layout, const BranchChoices& choices, int x);

// The default X variable and second variable of a window, and whether a variable is not
// varied at all.
int FirstAxisVariable(const RunLayout& layout);
int SecondAxisVariable(const RunLayout& layout);
bool IsAxisVariableIdle(const RunLayout& layout, int selector);

}  // namespace qv
