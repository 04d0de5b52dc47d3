/*
 * Collects the time tables and fixture values of waveforms and pulse tables line by line, then
 * checks each table as a whole. WVFRM_Begin adds a record to the caller's list and makes it
 * current, WVFRM_ParseLine fills that record, and WVFRM_Check judges it and closes it. The three
 * share one file-wide state, so one waveform can be open at a time and the calls must come in that
 * order. Mistakes are reported while parsing goes on, so a faulty table still ends up in the list.
 */
#include "translate/ibis/ibis_waveform.h"

#include <string>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_range.h"

namespace qv::ibis {
namespace {

// current points into a list that owns the record, so it must not outlive that list. startLine is
// kept for the messages of WVFRM_Check, which come after the last data line.
struct WaveformState {
  WVFRM* current = nullptr;
  unsigned long startLine = 0;
};
WaveformState g_waveform;
void ResetWaveform() { g_waveform = WaveformState{}; }
const bool g_registered = RegisterStateReset(&ResetWaveform);

struct Fixture {
  const char* name;
  std::unique_ptr<double> WVFRM::*slot;
};
// Maps the name before the equals sign to the field it fills, so a further fixture value needs
// just another entry here.
const Fixture kFixtures[] = {
    {"R_fixture", &WVFRM::rFixture},     {"V_fixture", &WVFRM::vFixture}, {"V_fixture_min", &WVFRM::vFixtureMin},
    {"V_fixture_max", &WVFRM::vFixtureMax}, {"C_fixture", &WVFRM::cFixture}, {"L_fixture", &WVFRM::lFixture},
    {"R_dut", &WVFRM::rDut},             {"L_dut", &WVFRM::lDut},         {"C_dut", &WVFRM::cDut},
};

// A value that comes after the data rows is reported but still stored, while a duplicate is
// reported and dropped, so the first definition stands.
void FixtureLine(WVFRM& w, const Fixture& fixture, std::string_view line, const char* name) {
  if (w.rows.first) IBIS_ErrorAtLine("%s specified after beginning of timing data", fixture.name);
  std::unique_ptr<double>& slot = w.*fixture.slot;
  if (slot) {
    IBIS_ErrorAtLine("Duplicate definition for %s %s", name, fixture.name);
    return;
  }
  // The slot is filled before the line is read, so a malformed line still counts as defined and
  // WVFRM_Check does not also call the value missing.
  slot = std::make_unique<double>(0.0);
  const CMN_EqualsForm form{"Invalid %s line", name, name, name, name, fixture.name};
  CMN_ReadEqualsLine(line, form, *slot);
}

void DataRow(WVFRM& w, std::string_view line, const char* name) {
  RNGP* row = nullptr;
  RNGP_Parse(line, name, "Time", row);
  int count = 0;
  RNGP_Append(w.rows, row, count);
  // Tests for equality, so a long table is reported once and not again for each further row.
  if (count == 101) IBIS_ErrorAtLine("More than 100 data points provided for %s table", name);
  if (row->xState == kValueNA) IBIS_ErrorAtLine("'NA' not allowed for %s value", "Time");
  const RNGP* previous = row->prev;
  // Equal times are reported as well. The test looks just at the row directly before, and needs a
  // given time in both.
  if (previous && previous->xState == kValueGiven && row->xState == kValueGiven && !(previous->x < row->x))
    IBIS_ErrorAtLine("Time value did not increase");
}

}  // namespace

std::unique_ptr<WVFRM> WVFRM_Create() { return std::make_unique<WVFRM>(); }

void WVFRM_FreeList(WaveformList& list) {
  DropChain(list.first);
  // last is a plain pointer into the chain just dropped; WVFRM_Begin would append through it if it
  // were left set.
  list.last = nullptr;
  list.count = 0;
}

// The record is linked in and made current even when the header line is wrong or the list is over
// its limit, so the data lines that follow have somewhere to go.
WVFRM* WVFRM_Begin(std::string_view line, WaveformList& list, const char* name) {
  (void)g_registered;
  const int existing = list.count;
  std::unique_ptr<WVFRM>& link = list.last ? list.last->next : list.first;
  link = WVFRM_Create();
  WVFRM* w = link.get();
  list.last = w;
  ++list.count;
  if (existing >= 100) IBIS_ErrorAtLine("More than 100 %ss are defined", name);
  std::string_view rest = line;
  if (!CMN_SkipKeyword(rest)) {
    IBIS_BugAtLine("Should Not Be Here: %s, %d", "ibis/WVFRM", 1);
  } else {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    // The keyword counts as one item, so one stray word after it is reported as 2 items where 1 is
    // expected.
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, name, 1);
  }
  g_waveform.current = w;
  g_waveform.startLine = PARSE_GetLineNumber();
  return w;
}

// Decides by the text before an equals sign: an exact, case-sensitive fixture name goes to
// FixtureLine, a number or NA starts a data row, and anything else is an error. Without a current
// waveform the line is ignored.
void WVFRM_ParseLine(std::string_view line, const char* name) {
  if (!g_waveform.current) return;
  WVFRM& w = *g_waveform.current;
  CMN_TokenList words;
  CMN_Tokenize(line, 1, '=', words);
  const std::string_view first = words.kept ? words.words[0] : std::string_view();
  for (const Fixture& fixture : kFixtures) {
    if (first == fixture.name) {
      FixtureLine(w, fixture, line, name);
      return;
    }
  }
  double value = 0.0;
  int isNA = 0;
  // The value itself is not used here; the call just tells a data row from an unknown line, and
  // DataRow parses the whole line again.
  if (!CMN_GetValueOrNA(first, value, isNA)) {
    IBIS_ErrorAtLine("Unknown Line Among %s Data", name);
    return;
  }
  DataRow(w, line, name);
}

// Clears the current waveform first, so a second call does nothing and stray lines are ignored
// until the next WVFRM_Begin.
void WVFRM_Check(const char* kind, bool isWaveform) {
  WVFRM* w = g_waveform.current;
  g_waveform.current = nullptr;
  if (!w) return;
  const int line = static_cast<int>(g_waveform.startLine);
  if (isWaveform) {
    if (!w->rFixture) IBIS_Error("%s Not Defined For %s Waveform Beginning on Line %d", "R_fixture", kind, line);
    if (!w->vFixture) IBIS_Error("%s Not Defined For %s Waveform Beginning on Line %d", "V_fixture", kind, line);
  }
  const RNGP* first = w->rows.first;
  const RNGP* last = w->rows.last;
  const bool twoRows = first && first->next;
  static const char* const kColumns[3] = {"Typical", "Minimum", "Maximum"};
  auto value = [](const RNGP& r, int c) { return c == 0 ? r.typ : c == 1 ? r.min : r.max; };
  auto state = [](const RNGP& r, int c) { return c == 0 ? r.typState : c == 1 ? r.minState : r.maxState; };
  if (twoRows) {
    // Typ is required in the first and last row. Min and max are required there just when some row
    // gives them, so a column that is NA throughout passes without a message.
    bool any[3] = {true, false, false};
    for (const RNGP* r = first; r; r = r->next)
      for (int c = 1; c < 3; ++c) any[c] |= state(*r, c) == kValueGiven;
    const char* format = "%s %s Value Cannot Be 'NA' for %s Waveform Beginning at Line %d";
    for (int c = 0; c < 3; ++c)
      if (state(*first, c) == kValueNA && any[c]) IBIS_Error(format, "First", kColumns[c], kind, line);
    for (int c = 0; c < 3; ++c)
      if (state(*last, c) == kValueNA && any[c]) IBIS_Error(format, "Last", kColumns[c], kind, line);
    // A pulse must end at the offset it started from; the values are compared exactly.
    if (!isWaveform) {
      for (int c = 0; c < 3; ++c)
        if (state(*first, c) != kValueNA && state(*last, c) != kValueNA && value(*first, c) != value(*last, c))
          IBIS_Error("First %s Value should be the same as the Last for %s Waveform Beginning at Line %d", kColumns[c],
                     kind, line);
    }
  } else {
    IBIS_Error("Require at least 2 Data Points for %s Waveform Beginning at Line %d", kind, line);
  }
  if (!isWaveform) {
    // The kind text picks the sign rule: ground offsets should not be negative, and those of the
    // other table not positive. The loop leaves a column at its first hit, so a column warns once.
    const bool gnd = std::string(kind) == "GND Pulse Table";
    for (int c = 0; c < 3; ++c) {
      for (const RNGP* r = first; r; r = r->next) {
        if (state(*r, c) != kValueGiven) continue;
        if (gnd && value(*r, c) < 0) {
          IBIS_Warning("Found some %s (%s) offsets less than 0 for Table Beginning at Line %d", kind, kColumns[c], line);
          break;
        }
        if (!gnd && value(*r, c) > 0) {
          IBIS_Warning("Found some %s (%s) offsets greater than 0 for Table Beginning at Line %d", kind, kColumns[c],
                       line);
          break;
        }
      }
    }
  }
}

}  // namespace qv::ibis
