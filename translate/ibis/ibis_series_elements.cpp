/*
 * Builds the series sets and MOSFET chains of a model while its lines are read, and checks them
 * afterwards. SINFO_Begin or SINFO_RequireSeries chooses the current set, SMOS_Begin appends a
 * MOSFET to it, and SMOS_ParseLine takes the next data line as Vds and later ones as table rows.
 * The shared SeriesState holds bare pointers into records the model owns, so it must be pointed
 * anew whenever a set is replaced. SINFO_Check looks at a finished set, including MOSFETs with
 * nearly equal Vds.
 */
#include "translate/ibis/ibis_series_elements.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_curve.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_parse.h"

namespace qv::ibis {
namespace {

SeriesState g_series;
void ResetSeries() { g_series = SeriesState{}; }
const bool g_registered = RegisterStateReset(&ResetSeries);

constexpr double kSameVds = 1e-9;

// Counts, per position, how many of the still inserted elements lie in a range of sorted
// positions (a Fenwick tree).
class PositionCounter {
 public:
  // Slot 0 stays unused: the tree counts from 1, and the step in Add would never leave index 0.
  explicit PositionCounter(std::size_t n) : tree_(n + 1, 0) {}
  void Add(std::size_t position, int delta) {
    // i & (~i + 1) is the lowest set bit of i. With n = 8, position 4 updates slots 5, 6 and 8.
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  long Prefix(std::size_t end) const {  // positions [0, end)
    long sum = 0;
    // Each step clears the lowest set bit: end = 5 adds slots 5 and 4, which together hold
    // positions 0 to 4.
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<long> tree_;
};

// Every pair of MOSFETs of a set whose Vds values differ by less than 1e-9, in file order
// of the first and then the second; pairs beyond what the log writes are only counted.
void CheckSameVds(const SINFO& set, const char* modelName, const char* setName) {
  std::vector<double> vds;
  // MOSFETs without a Vds are left out; SMOS_Check reports them.
  for (const SMOS* m = set.mosfets.get(); m; m = m->next.get())
    if (m->vds) vds.push_back(*m->vds);
  const std::size_t n = vds.size();
  if (n < 2) return;
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return vds[a] < vds[b]; });
  std::vector<std::size_t> positionOf(n);
  std::vector<double> sorted(n);
  for (std::size_t p = 0; p < n; ++p) {
    positionOf[order[p]] = p;
    sorted[p] = vds[order[p]];
  }
  PositionCounter later(n);
  for (std::size_t i = 0; i < n; ++i) later.Add(i, 1);
  const char* format = "Model %s %s: Found two Series_MOSFETs with identical Vds value %e";
  for (std::size_t i = 0; i < n; ++i) {
    // Taking element i out first leaves only later elements in the counter, so no pair is counted
    // twice and none with itself. For 1.0, 2.0, 1.0 the first element finds one partner and the
    // others none.
    later.Add(positionOf[i], -1);
    const double v = vds[i];
    // The window of sorted positions whose values are near v, widened by rounding and then
    // tested exactly.
    std::size_t lo = std::lower_bound(sorted.begin(), sorted.end(), v - 2 * kSameVds) - sorted.begin();
    std::size_t hi = std::upper_bound(sorted.begin(), sorted.end(), v + 2 * kSameVds) - sorted.begin();
    while (lo < hi && !(std::fabs(sorted[lo] - v) < kSameVds)) ++lo;
    while (hi > lo && !(std::fabs(sorted[hi - 1] - v) < kSameVds)) --hi;
    const long count = later.Prefix(hi) - later.Prefix(lo);
    if (count <= 0) continue;
    // Without room in the log the count alone is passed on and the window is not walked; a set
    // with many equal values would otherwise cost quadratic time.
    if (!IBIS_LogHasRoom()) {
      IBIS_ErrorRepeated(static_cast<unsigned long>(count), format, modelName, setName, v);
      continue;
    }
    std::vector<std::size_t> partners;
    for (std::size_t p = lo; p < hi; ++p)
      if (order[p] > i) partners.push_back(order[p]);
    std::sort(partners.begin(), partners.end());
    for (std::size_t j = 0; j < partners.size(); ++j) IBIS_Error(format, modelName, setName, v);
  }
}

}  // namespace

SeriesState& SeriesParse() { return g_series; }

void SINFO_Begin(std::string_view line, std::unique_ptr<SINFO>& holder, const char* setName) {
  (void)g_registered;
  if (holder) IBIS_ErrorAtLine("%s Series Info: Already Defined for this model", setName);
  // Frees any earlier set, so current, which may point to it, is set again below along with the
  // MOSFET state.
  holder = std::make_unique<SINFO>();
  std::string_view rest = line;
  if (CMN_SkipKeyword(rest)) {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, setName, 1);
  }
  g_series.current = holder.get();
  g_series.mosfet = nullptr;
  g_series.vdsExpected = false;
}

bool SINFO_RequireSeries(MDL& model) {
  if (model.modelType != kModelSeries && model.modelType != kModelSeriesSwitch) {
    IBIS_ErrorAtLine("Keyword is valid only for Series and Series_switch models");
    return false;
  }
  // A set opened earlier stays in use. Only when there is none is an [On] set made, without a
  // message for a plain Series model.
  if (!g_series.current) {
    if (model.modelType == kModelSeriesSwitch)
      IBIS_ErrorAtLine("No preceding [On] or [Off] keyword found. Assuming [On]");
    model.seriesOn = std::make_unique<SINFO>();
    g_series.current = model.seriesOn.get();
  }
  return true;
}

void SMOS_Begin(std::string_view line) {
  SINFO& set = *g_series.current;
  auto mosfet = std::make_unique<SMOS>();
  // Kept because mosfet is empty after the move; the record itself stays at the same address.
  SMOS* raw = mosfet.get();
  if (set.lastMosfet) set.lastMosfet->next = std::move(mosfet);
  else set.mosfets = std::move(mosfet);
  set.lastMosfet = raw;
  // The old count is tested: the 100th MOSFET passes, the 101st is reported but still kept.
  if (set.mosfetCount++ >= 100) IBIS_ErrorAtLine("More than 100 [Series_MOSFET]s are defined");
  std::string_view rest = line;
  if (CMN_SkipKeyword(rest)) {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, "[Series_MOSFET]", 1);
  }
  g_series.mosfet = raw;
  g_series.mosfetLine = PARSE_GetLineNumber();
  g_series.vdsExpected = true;
  CRV_Begin(line, "Series_MOSFET", raw->table);
}

void SMOS_ParseLine(std::string_view line) {
  SMOS* mosfet = g_series.mosfet;
  if (!mosfet) return;
  if (!g_series.vdsExpected) {
    if (mosfet->table) CRV_AddRow(line, *mosfet->table, "Series_MOSFET");
    return;
  }
  // Cleared before the line is judged, so a wrong first line uses up the Vds turn and the next one
  // is read as a table row.
  g_series.vdsExpected = false;
  CMN_TokenList words;
  CMN_Tokenize(line, 1, '=', words);
  if (!words.kept || words.words[0] != "Vds") {
    IBIS_ErrorAtLine("Unknown data line in Series_MOSFET");
    return;
  }
  if (mosfet->vds) {
    IBIS_ErrorAtLine("Vds is already defined");
    return;
  }
  // Created before the value is read, so a line that fails to parse still counts as a given Vds
  // and SMOS_Check does not report it as missing.
  mosfet->vds = std::make_unique<double>(0.0);
  const CMN_EqualsForm form{"Invalid %s Line", "Vds", "Vds", "Vds", nullptr, nullptr};
  CMN_ReadEqualsLine(line, form, *mosfet->vds);
}

void SMOS_Check(const MDL& model) {
  const SMOS* mosfet = g_series.mosfet;
  if (!mosfet) return;
  const int line = static_cast<int>(g_series.mosfetLine);
  if (!mosfet->vds)
    IBIS_Error("Model %s: Vds not specified for [Series MOSFET] defined on line %d", model.name.c_str(), line);
  else if (*mosfet->vds < 0)
    IBIS_Error("Model %s: Vds should be >= 0 for [Series MOSFET] defined on line %d", model.name.c_str(), line);
  if (mosfet->table)
    CRV_Check(model.name.c_str(), model.modelType, kCurveSeriesMosfet, mosfet->table.get(), "Series_MOSFET", "Model");
}

void SINFO_Check(const SINFO& set, const char* modelName, const char* setName) {
  if (!set.rSeries && !set.lSeries && !set.cSeries && !set.seriesCurrent && !set.mosfets)
    IBIS_Error("Model %s %s: No series data found", modelName, setName);
  // The name is compared with its brackets, so callers must pass exactly "[Off]".
  if (std::string_view(setName) == "[Off]" && set.mosfets)
    IBIS_Error("Model %s: [Series_MOSFET] is not allowed in conjunction with the [Off] keyword", modelName);
  if (set.rlSeries && !set.lSeries)
    IBIS_Error("Model %s %s: Rl_series cannot be specified if L_series is not specified", modelName, setName);
  if (set.rcSeries && !set.cSeries)
    IBIS_Error("Model %s %s: Rc_series cannot be specified if C_series is not specified", modelName, setName);
  if (set.lcSeries && !set.cSeries)
    IBIS_Error("Model %s %s: Lc_series cannot be specified if C_series is not specified", modelName, setName);
  CheckSameVds(set, modelName, setName);
}

}  // namespace qv::ibis
