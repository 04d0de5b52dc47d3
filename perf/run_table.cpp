/*
 * Reads the document's settings and branch records to tell how the last run was laid out, what a
 * run variable was in a given run, and which panel an expression refers to. Selectors from
 * kRunVariableEntry up become a stepping entry index by subtracting that constant, and the index
 * is checked before it reaches an array. The document is only read, so the answers follow its
 * present settings and branches.
 */
#include "perf/run_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "plot/g2d_doc.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

bool KindOk(int kind) { return kind >= 0 && kind < kLimitsKindCount; }

std::string Canonical(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The value token that starts at `at`: up to the first "," or ")" outside brackets.
std::string ValueTokenAt(const std::string& text, std::size_t at, std::size_t& end) {
  // Depth counts the brackets opened inside the token, so the comma in "V(1,2),5" at depth 1 does
  // not end it and the token is "V(1,2)". Without a closing mark the token runs to the end of the
  // text.
  int depth = 0;
  std::size_t i = at;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    else if (c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) break;
  }
  end = i;
  return text.substr(at, i - at);
}

}  // namespace

RunLayout RunLayoutOf(const CG2DDoc& doc, int kind) {
  RunLayout layout;
  layout.runCount = doc.BranchCount();
  if (!KindOk(kind)) return layout;
  const auto k = static_cast<std::size_t>(kind);
  layout.monteCarloOn = (doc.monteCarloOptions[k] & kMonteCarloOn) != 0;
  // Text that is not a number reads as 0 and is raised to 1, so there is at least one case.
  layout.monteCarloCases = std::max(std::atoi(doc.monteCarloRuns[k].c_str()), 1);
  layout.caseCounts.assign(kSteppingUserEntries, 0);
  for (int e = 0; e < kSteppingUserEntries; ++e) {
    const SteppingEntry& entry = doc.stepping.entries[k][static_cast<std::size_t>(e)];
    if (entry.InUse() && entry.caseCount > 0) {
      layout.caseCounts[static_cast<std::size_t>(e)] = entry.caseCount;
      layout.steppingOn = true;
    }
  }
  layout.simultaneous = doc.stepping.simultaneous[k] != 0;
  // Stepping takes precedence: a layout never has both stepping and Monte Carlo on.
  if (layout.steppingOn) layout.monteCarloOn = false;
  // The temperatures of a list: the runs come in groups of one temperature each.
  const int g = layout.GroupSize();
  layout.temperatureCount = 1;
  // Only the first run of each later group is compared with run 0. With 6 runs in groups of 3 that
  // is run 3 alone; if no temperature differs, the count stays 1.
  if (layout.runCount > g) {
    const auto& b = doc.store.branches;
    for (int r = g; r < layout.runCount; r += g)
      if (b[static_cast<std::size_t>(r)].temperature != b[0].temperature) {
        layout.temperatureCount = layout.GroupCount();
        break;
      }
  }
  return layout;
}

double RunVariableValue(const CG2DDoc& doc, int run, int selector) {
  if (run < 0 || run >= doc.BranchCount()) return 0.0;
  const BranchRecord& b = doc.store.branches[static_cast<std::size_t>(run)];
  if (selector == kRunVariableTemperature) return b.temperature;
  // A branch without a Monte Carlo case number counts by its position, so run 0 gives 1.
  if (selector == kRunVariableCase) return b.monteCarloCase > 0 ? b.monteCarloCase : run + 1;
  const int e = selector - kRunVariableEntry;
  if (e >= 0 && e < kBranchSteppingValues) return b.steppingValues[static_cast<std::size_t>(e)];
  return 0.0;
}

std::string RunVariableName(const CG2DDoc& doc, int kind, int selector) {
  if (selector == kRunVariableTemperature) return "Temperature";
  if (selector == kRunVariableCase) return "Case";
  const int e = selector - kRunVariableEntry;
  if (!KindOk(kind) || e < 0 || e >= kSteppingEntriesPerKind) return {};
  // Distortion has one more entry, just after the user's own, which gets a fixed name.
  if (kind == kLimitsDistortion && e == kSteppingUserEntries) return "Input Source Amplitude";
  return SteppingEntryName(doc.stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(e)], false);
}

bool RunVariableLogarithmic(const CG2DDoc& doc, int kind, int selector) {
  const int e = selector - kRunVariableEntry;
  if (!KindOk(kind) || e < 0 || e >= kSteppingEntriesPerKind) return false;
  const SteppingEntry& entry = doc.stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(e)];
  return (entry.flags & kStepMethodBits) == kStepLog;
}

BranchChoices ChoicesOf(const PlotSpec& spec) {
  BranchChoices c;
  c.temperature = spec.temperatureCase;
  c.monteCarloCase = spec.monteCarloCase;
  for (std::size_t i = 0; i < spec.steppingCases.size(); ++i) c.stepping[i] = spec.steppingCases[i];
  return c;
}

int FindSourcePanel(const CG2DDoc& doc, const std::string& expression, bool wholeText) {
  const std::string text = Canonical(expression);
  auto match = [&doc](const std::string& candidate) {
    // The first matching panel wins. An empty candidate matches nothing, so "F()" does not pick a
    // panel without Y text.
    for (int i = 0; i < doc.PanelCount(); ++i)
      if (!candidate.empty() && Canonical(doc.Panel(i).yText) == candidate) return i;
    return -1;
  };
  if (wholeText) return match(text);
  std::size_t from = 0;
  while ((from = text.find('(', from)) != std::string::npos) {
    std::size_t end = 0;
    const std::string candidate = ValueTokenAt(text, from + 1, end);
    if (const int found = match(candidate); found >= 0) return found;
    // The search resumes after the whole token, so brackets inside it are not tried by themselves.
    // In "F(V(OUT),1)" the candidate is "V(OUT)", never "OUT".
    from = end;
  }
  return -1;
}

}  // namespace qv
