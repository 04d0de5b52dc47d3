/*
 * Reads typ/min/max lines into RNG records and table lines into RNGP rows, and links those rows
 * into tables. The parsers report a wrong number of items but still hand back a record, so callers
 * tell usable values by the state fields. RNGP_Append keeps first-column counts for one table at a
 * time in a cursor shared by all tables.
 */
#include "translate/ibis/ibis_range.h"

#include <string>
#include <unordered_map>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"

namespace qv::ibis {
namespace {

// First-column values of the table being appended to, so each new row finds its repeats
// without walking the table.
struct AppendCursor {
  // Table serials start at 1, so 0 matches no table.
  unsigned long serial = 0;
  std::unordered_map<double, unsigned long> seen;
};
AppendCursor g_cursor;
// Not reset with the cursor, so a serial is not handed out again to a later table, whereas a freed
// table's address could be.
unsigned long g_nextSerial = 0;
void ResetCursor() { g_cursor = AppendCursor{}; }
const bool g_registered = RegisterStateReset(&ResetCursor);

const char* const kColumns[3] = {"Typical", "Minimum", "Maximum"};

}  // namespace

IbisTable::IbisTable() : serial(++g_nextSerial) {}

std::unique_ptr<RNG> RNG_Create() { return std::make_unique<RNG>(); }

void RNG_CheckTypBetween(const RNG& r) {
  if (r.typState != kValueGiven || r.minState != kValueGiven || r.maxState != kValueGiven) return;
  // Min and max may come in either order: 3.3 passes between 3.0 and 3.6 as well as between 3.6
  // and 3.0. Equality with a bound also passes.
  if ((r.typ < r.min && r.typ < r.max) || (r.typ > r.min && r.typ > r.max))
    IBIS_WarningAtLine("Typ value is not in between Min and Max ");
}

int RNG_Parse(std::string_view text, const char* name, std::unique_ptr<RNG>& range) {
  CMN_TokenList words;
  CMN_TokenizeLine(text, 3, words);
  if (words.found == 1) {
    IBIS_ErrorAtLine("No %s Value Was Provided for %s", "minimum", name);
    IBIS_ErrorAtLine("No %s Value Was Provided for %s", "maximum", name);
  } else if (words.found == 2) {
    IBIS_ErrorAtLine("No %s Value Was Provided for %s", "maximum", name);
  } else if (words.found > 3) {
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, name, 3);
  }
  range = RNG_Create();
  RNG& r = *range;
  double* values[3] = {&r.typ, &r.min, &r.max};
  int* states[3] = {&r.typState, &r.minState, &r.maxState};
  // Columns past the words kept are read from a null word; words beyond the third are ignored.
  for (int i = 0; i < 3; ++i)
    CMN_ReadValueOrNA(i < words.kept ? &words.words[i] : nullptr, name, kColumns[i], *values[i], *states[i]);
  RNG_CheckTypBetween(r);
  return 1;
}

// The caller owns the raw row until RNGP_Append links it into a table.
RNGP* RNGP_Create() { return new RNGP(); }

int RNGP_Parse(std::string_view text, const char* table, const char* firstColumn, RNGP*& row) {
  CMN_TokenList words;
  CMN_TokenizeLine(text, 4, words);
  static const char* const kMissing[3] = {"typical", "minimum", "maximum"};
  if (words.found >= 1 && words.found <= 3) {
    // The first word is the x column, so two words mean x and typ: i starts at 1 and minimum and
    // maximum are reported. An empty line gets no message from this check.
    for (int i = words.found - 1; i < 3; ++i) IBIS_ErrorAtLine("No %s Value Was Provided for %s", kMissing[i], table);
  } else if (words.found > 4) {
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, table, 4);
  }
  row = RNGP_Create();
  CMN_ReadValueOrNA(words.kept > 0 ? &words.words[0] : nullptr, table, firstColumn, row->x, row->xState);
  double* values[3] = {&row->typ, &row->min, &row->max};
  int* states[3] = {&row->typState, &row->minState, &row->maxState};
  for (int i = 0; i < 3; ++i)
    CMN_ReadValueOrNA(i + 1 < words.kept ? &words.words[i + 1] : nullptr, table, kColumns[i], *values[i], *states[i]);
  return 1;
}

int RNGP_Append(IbisTable& table, RNGP* row, int& count) {
  (void)g_registered;
  // Moving to another table rebuilds the counts from its rows. Consecutive appends to one table
  // skip that walk, while alternating between two tables repeats it on every switch.
  if (g_cursor.serial != table.serial) {
    g_cursor.serial = table.serial;
    g_cursor.seen.clear();
    for (RNGP* r = table.first; r; r = r->next) ++g_cursor.seen[r->x];
  }
  // Creates a zero count for a new value. On a value's third appearance this holds 2, the number
  // of earlier rows with it. Values match only when exactly equal.
  unsigned long& repeats = g_cursor.seen[row->x];
  if (repeats) IBIS_WarningAtLineRepeated(repeats, "Value %e repeated in the First Column", row->x);
  ++repeats;
  row->next = nullptr;
  row->prev = table.last;
  if (table.last) table.last->next = row;
  else table.first = row;
  table.last = row;
  count = ++table.count;
  return count;
}

}  // namespace qv::ibis
