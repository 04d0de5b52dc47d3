/*
 * Replaces the .MC statement of a SPICE text in two passes. The first collects the old statement's
 * lines and erases them; the second, needed only when there was none, looks for .END. The new line
 * is then built from the options of one analysis kind and inserted. Erasing comes before the
 * on/off test, so switching Monte Carlo off still removes the old statement.
 */
#include "app/monte_carlo_statement.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "plot/g2d_doc.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

// The first word of a line, upper case.
std::string FirstWord(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  std::size_t end = at;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
  std::string word(line.substr(at, end - at));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

}  // namespace

void RewriteMonteCarloStatement(TextBuffer& text, const CG2DDoc& analysis, int kind) {
  if (kind < 0 || kind >= kLimitsKindCount) return;
  const auto k = static_cast<std::size_t>(kind);
  // Lines to remove: .MC and its continuation lines, outside .SUBCKT definitions.
  std::vector<int> erased;
  int depth = 0, end = -1;
  bool inStatement = false;
  for (int i = 0; i < text.LineCount(); ++i) {
    const std::string word = FirstWord(text.Line(i));
    // Only the first character is tested, since text may follow the plus directly, as in
    // "+SEED=5". Any other line, even a blank one, ends the statement.
    if (inStatement && !word.empty() && word[0] == '+') {
      erased.push_back(i);
      continue;
    }
    inStatement = false;
    if (word == ".SUBCKT") ++depth;
    // The guard keeps a stray .ENDS from driving the depth negative, which would hide every later
    // .MC.
    if (word == ".ENDS" && depth > 0) --depth;
    if (depth == 0 && word == ".MC") {
      erased.push_back(i);
      inStatement = true;
    }
  }
  // Going from the last line to the first keeps the remaining indices valid, and erased.front()
  // still marks the right place afterwards.
  for (auto it = erased.rbegin(); it != erased.rend(); ++it) {
    const std::size_t start = text.LineStart(*it);
    const std::size_t next = *it + 1 < text.LineCount() ? text.LineStart(*it + 1) : text.Text().size();
    text.Erase(start, next - start);
  }
  if (!(analysis.monteCarloOptions[k] & kMonteCarloOn)) return;
  // The statement keeps the place of the one it replaces; a new one goes before .END.
  end = erased.empty() ? -1 : erased.front();
  depth = 0;
  for (int i = 0; i < text.LineCount() && erased.empty(); ++i) {
    const std::string word = FirstWord(text.Line(i));
    if (word == ".SUBCKT") ++depth;
    if (word == ".ENDS" && depth > 0) --depth;
    // Whole words are compared, so .ENDS does not match; the last .END outside a definition wins.
    if (depth == 0 && word == ".END") end = i;
  }
  static const char* const kDistributions[] = {"UNIFORM", "GAUSS", "UNIFORM", "WCASE"};
  std::string runs = analysis.monteCarloRuns[k];
  TrimSpace(runs);
  // Runs " 20 ", low option bits 1 and seed "7" give ".MC 20 GAUSS SEED=7"; blank runs become 1.
  std::string line = ".MC " + (runs.empty() ? std::string("1") : runs) + " " +
                     kDistributions[analysis.monteCarloOptions[k] & 3];
  if (analysis.monteCarloZeroTolerance[k]) line += " ZERO";
  std::string seed = analysis.monteCarloSeed[k];
  TrimSpace(seed);
  if (!seed.empty()) line += " SEED=" + seed;
  std::string report = analysis.reportWhen[k];
  TrimSpace(report);
  if (!report.empty()) line += " REPORT " + report;
  text.InsertLine(end >= 0 ? end : text.LineCount(), line);
}

}  // namespace qv
