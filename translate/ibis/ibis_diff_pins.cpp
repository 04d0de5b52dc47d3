/*
 * Reads a component's differential pin table and checks it. The header line fixes the column count
 * kept in the component, each data line becomes one DIFPIN even when parts of it are faulty, and
 * the append step gives that row to the component, which owns the rows as a linked list. The last
 * check compares rows with each other and with the pin list, so it needs both lists complete.
 * Faults go to the log and do not stop the reading.
 */
#include "translate/ibis/ibis_diff_pins.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_pins.h"
#include "translate/ibis/ibis_root.h"

namespace qv::ibis {

void CMPNT_DiffPinHeader(std::string_view text, CMPNT& component) {
  if (component.diffPinKeywordSeen) {
    IBIS_ErrorAtLine("Duplicate Diff_Pin keyword found.");
    return;
  }
  component.diffPinKeywordSeen = true;
  // The keyword itself counts as the first column, so a line without headers leaves a count of 1.
  component.diffPinColumns = 1;
  CMN_SkipSpace(text);
  if (text.empty()) {
    IBIS_ErrorAtLine("Unable to find column headers after %s keyword.", "Diff_Pins");
    return;
  }
  CMN_TokenList words;
  CMN_TokenizeLine(text, 6, words);
  // Three header words give a count of 4 and five give 6. Capping the words at 6 turns any longer
  // line into 7, which the test below refuses.
  const int count = 1 + std::min(words.found, 6);
  component.diffPinColumns = count;
  if (count != 4 && count != 6)
    IBIS_ErrorAtLine("%s keyword column count must be %d or %d, found %d columns.", "Diff_Pins", 4, 6, count);
  static const char* const kHeaders[5] = {"inv_pin", "vdiff", "tdelay_typ", "tdelay_min", "tdelay_max"};
  for (int i = 0; i < 5; ++i) {
    // Only a missing inv_pin is reported by name. Later headers may be absent, as tdelay_min and
    // tdelay_max are in the four-column form, and the count test has already judged the number of
    // words.
    if (i >= 1 && i >= words.kept) break;
    if (i >= words.kept || !CMN_EqualNoCase(words.words[i], kHeaders[i]))
      IBIS_ErrorAtLine("'%s' column header not found or out of order.", kHeaders[i]);
  }
}

// Returns 1 for faulty lines too, with diffPin set to a new row that holds whatever could be read.
int DIFPIN_ReadRow(std::string_view row, int headerColumns, std::unique_ptr<DIFPIN>& diffPin) {
  diffPin = std::make_unique<DIFPIN>();
  DIFPIN& d = *diffPin;
  CMN_TokenList words;
  CMN_TokenizeLine(row, 6, words);
  if (words.found > 6) IBIS_ErrorAtLine("Too many Diff Pin data columns.");
  if (words.kept > 0) CMN_CopyText(d.pinName, words.words[0], 5, "Diff_Pin column");
  if (words.kept > 1) {
    CMN_CopyText(d.invPinName, words.words[1], 5, "inv_pin column");
    if (d.pinName == d.invPinName) IBIS_ErrorAtLine("Diff_Pin column pin same as inv_pin column pin.");
  } else {
    IBIS_ErrorAtLine("No inv_pin column entry.");
  }
  // Ties a column's name to its value and state fields so that one loop can read all four numbers.
  struct Column {
    const char* name;
    double* value;
    int* state;
  };
  const Column columns[4] = {{"vdiff", &d.vdiff, &d.vdiffState},
                             {"tdelay_typ", &d.tdelayTyp, &d.tdelayTypState},
                             {"tdelay_min", &d.tdelayMin, &d.tdelayMinState},
                             {"tdelay_max", &d.tdelayMax, &d.tdelayMaxState}};
  for (int i = 0; i < 4; ++i) {
    const Column& column = columns[i];
    // Missing tdelay_min and tdelay_max pass silently because they are optional; their states keep
    // what the new DIFPIN started with.
    if (2 + i >= words.kept) {
      if (i == 0) IBIS_ErrorAtLine("No vdiff column entry.");
      if (i == 1) IBIS_ErrorAtLine("No tdelay_typ column entry.");
      continue;
    }
    int isNA = 0;
    const int read = CMN_GetValueOrNA(words.words[2 + i], *column.value, isNA);
    if (read == 0) {
      IBIS_ErrorAtLine("Bad value for %s column.", column.name);
      *column.state = kValueAbsent;
      continue;
    }
    if (read == 2) IBIS_WarningAtLine("Suspicious value for %s column.", column.name);
    *column.state = kValueGiven;
    // An NA entry still counts as given. It becomes 0, except that tdelay_max takes tdelay_typ,
    // which works because the loop has read column 1 before column 3.
    if (isNA) *column.value = i == 3 ? d.tdelayTyp : 0.0;
  }
  // Warns only when typ lies strictly on the same side of both limits, so swapped limits are
  // accepted: typ 2 with min 3 and max 1 passes, typ 5 with the same limits does not.
  if (d.tdelayTypState == kValueGiven && d.tdelayMinState == kValueGiven && d.tdelayMaxState == kValueGiven &&
      ((d.tdelayTyp < d.tdelayMin && d.tdelayTyp < d.tdelayMax) ||
       (d.tdelayTyp > d.tdelayMin && d.tdelayTyp > d.tdelayMax)))
    IBIS_WarningAtLine("Typ value is not in between Min and Max ");
  d.columns = words.kept;
  if (d.columns != 4 && d.columns != 6) IBIS_ErrorAtLine("Diff_Pin data line column count must be 4 or 6.");
  if (d.columns == 6 && headerColumns == 4)
    IBIS_ErrorAtLine("When using 6 columns, the tdelay_min and tdelay_max headers must be used.");
  return 1;
}

void DIFPIN_Append(CMPNT& component, std::unique_ptr<DIFPIN> diffPin) {
  // The raw pointer must be taken before the move empties diffPin; lastDiffPin is a non-owning
  // tail that makes each append constant time.
  DIFPIN* raw = diffPin.get();
  if (component.lastDiffPin) component.lastDiffPin->next = std::move(diffPin);
  else component.diffPins = std::move(diffPin);
  component.lastDiffPin = raw;
  IbisTouchData();
}

// Without a pin list the two declaration checks are skipped, and only the rows are compared with
// each other.
void DIFPIN_CheckAll(DIFPIN* diffPins, PIN* pins, const char* component) {
  std::vector<DIFPIN*> rows;
  for (DIFPIN* d = diffPins; d; d = d->next.get()) rows.push_back(d);
  if (pins) {
    for (DIFPIN* d : rows) {
      if (!PIN_Find(pins, d->pinName))
        IBIS_Error("Component '%s': Diff_Pin '%s' not previously declared in Pin section.", component, d->pinName.c_str());
      if (!PIN_Find(pins, d->invPinName))
        IBIS_Error("Component '%s': inv_pin '%s' not previously declared in Pin section.", component,
                   d->invPinName.c_str());
    }
  }
  // Rows by pin name and by inverting pin name, in file order, so each row meets only the
  // later rows that share a name with it.
  std::unordered_map<std::string_view, std::vector<std::size_t>> byPin, byInv;
  // The keys are views into the rows' own strings, so the rows must stay alive and unchanged while
  // the maps are used. Indices are pushed in rising order, which the binary search in later()
  // depends on.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    byPin[rows[i]->pinName].push_back(i);
    byInv[rows[i]->invPinName].push_back(i);
  }
  auto later = [](const std::vector<std::size_t>& list, std::size_t i) {
    return std::upper_bound(list.begin(), list.end(), i);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DIFPIN& a = *rows[i];
    // The subscript may insert an empty list for a name missing on that side. The pointers stay
    // valid all the same, because unordered_map never moves its elements when it rehashes.
    const std::vector<std::size_t>* lists[4] = {&byPin[a.pinName], &byInv[a.pinName], &byPin[a.invPinName],
                                                &byInv[a.invPinName]};
    if (!IBIS_LogHasRoom()) {
      // Nothing more is written: count the findings of this row at once.
      unsigned long counts[4];
      // Each list matches one comparison of the pair loop below, in the same order, so both paths
      // count the same findings.
      for (int k = 0; k < 4; ++k)
        counts[k] = static_cast<unsigned long>(lists[k]->end() - later(*lists[k], i));
      IBIS_WarningRepeated(counts[0], "Component '%s': Diff_Pin '%s' is not unique.", component, a.pinName.c_str());
      IBIS_ErrorRepeated(counts[1], "Component '%s': Inv_pin '%s' already in use as a Diff_pin.", component,
                         a.pinName.c_str());
      IBIS_ErrorRepeated(counts[2], "Component '%s': Diff_pin '%s' already in use as an inv_pin.", component,
                         a.invPinName.c_str());
      IBIS_WarningRepeated(counts[3], "Component '%s': inv_pin '%s' is not unique.", component, a.invPinName.c_str());
      continue;
    }
    std::vector<std::size_t> partners;
    // A later row can be in several lists. For rows (1,2) and (2,1) the second is found twice, so
    // sorting and removing repeats visits each pair once and keeps file order.
    for (const auto* list : lists) partners.insert(partners.end(), later(*list, i), list->end());
    std::sort(partners.begin(), partners.end());
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    for (std::size_t j : partners) {
      const DIFPIN& b = *rows[j];
      if (a.pinName == b.pinName)
        IBIS_Warning("Component '%s': Diff_Pin '%s' is not unique.", component, b.pinName.c_str());
      if (a.pinName == b.invPinName)
        IBIS_Error("Component '%s': Inv_pin '%s' already in use as a Diff_pin.", component, b.invPinName.c_str());
      if (a.invPinName == b.pinName)
        IBIS_Error("Component '%s': Diff_pin '%s' already in use as an inv_pin.", component, b.pinName.c_str());
      if (a.invPinName == b.invPinName)
        IBIS_Warning("Component '%s': inv_pin '%s' is not unique.", component, b.invPinName.c_str());
    }
  }
}

}  // namespace qv::ibis
