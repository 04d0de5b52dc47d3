/*
 * Reads a model's driver schedule table and checks it in three stages. Beginning a table makes an
 * empty schedule and clears the shared set of names, and each data line then adds one entry with
 * its model name and four delays, using that set to find repeats. A further check looks at the
 * number of entries in one model. The last one resolves the entry names against the list of
 * models, so it has to run when that list is complete.
 */
#include "translate/ibis/ibis_driver_schedule.h"

#include <string>
#include <unordered_set>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"

namespace qv::ibis {
namespace {

// Model names of the schedule being read.
std::unordered_set<std::string> g_scheduleNames;
void ResetSchedule() { g_scheduleNames.clear(); }
// The initializer runs for its side effect: it registers the hook that empties the name set on a
// state reset.
const bool g_registered = RegisterStateReset(&ResetSchedule);

// The order must match the values and states arrays in DRVSH_ParseLine, which share its index.
const char* const kDelayNames[4] = {"Rise_on_dly", "Rise_off_dly", "Fall_on_dly", "Fall_off_dly"};

}  // namespace

void DRVSH_Begin(std::string_view line, std::unique_ptr<DriverSchedule>& holder) {
  (void)g_registered;
  // A second table is reported but still replaces the first one, whose entries are freed by the
  // assignment.
  if (holder) IBIS_ErrorAtLine("Driver Schedule: Already Defined for this model");
  holder = std::make_unique<DriverSchedule>();
  g_scheduleNames.clear();
  std::string_view rest = line;
  if (CMN_SkipKeyword(rest)) {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    // The keyword counts as one item, so a single extra word is reported as 2 where 1 is expected.
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, "Driver Schedule", 1);
  }
}

// Adds an entry for each line, even one with no model name or with bad delays, so the later checks
// on the schedule see it too.
void DRVSH_ParseLine(std::string_view line, DriverSchedule& schedule, const char* modelName) {
  auto entry = std::make_unique<DRVSH>();
  entry->delays = std::make_unique<DLY>();
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  std::size_t n = 0;
  while (n < rest.size() && !IbisIsSpace(rest[n])) ++n;
  const std::string_view word = rest.substr(0, n);
  rest.remove_prefix(n);
  if (word.empty()) {
    IBIS_ErrorAtLine("'Driver Schedule' Missing model Name");
  } else {
    if (word.size() > 20) IBIS_ErrorAtLine("Model Name Over %d Characters Long", 20);
    CMN_CopyString(entry->modelName, word, 20);
    const char* name = entry->modelName.c_str();
    // The tests form one chain, so a name draws at most one of these three messages.
    if (entry->modelName == modelName)
      IBIS_ErrorAtLine("Model Name in Driver Schedule is the same as enclosing Model (\"%s\")", name);
    else if (!CMN_IsNotReserved(entry->modelName))
      IBIS_ErrorAtLine("Invalid Model Name in Driver Schedule (\"%s\"); Reserved Word.", name);
    else if (g_scheduleNames.count(entry->modelName))
      IBIS_ErrorAtLine("Model Name (\"%s\") previously used in this Driver Schedule", name);
    g_scheduleNames.insert(entry->modelName);

    CMN_TokenList words;
    CMN_TokenizeLine(rest, 4, words);
    // The count below includes the model name.
    switch (words.found + 1) {
      case 1: IBIS_ErrorAtLine("No %s Value Was Provided for %s", "Rise_off_dly", name); break;
      case 2: IBIS_ErrorAtLine("No %s Value Was Provided for %s", "Fall_on_dly", name); break;
      case 3: IBIS_ErrorAtLine("No %s Value Was Provided for %s", "Fall_off_dly", name); break;
      default: break;
    }
    if (words.found > 4)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, name, 4);
    DLY& d = *entry->delays;
    double* values[4] = {&d.riseOnDly, &d.riseOffDly, &d.fallOnDly, &d.fallOffDly};
    int* states[4] = {&d.riseOnDlyState, &d.riseOffDlyState, &d.fallOnDlyState, &d.fallOffDlyState};
    bool allRead = true;
    // All four delays are read even after one fails, so each bad one gets its own message; a null
    // word stands for a column that the line does not have.
    for (int i = 0; i < 4; ++i)
      if (!CMN_ReadValueOrNA(i < words.kept ? &words.words[i] : nullptr, name, kDelayNames[i], *values[i], *states[i]))
        allRead = false;
    // The rules between delays are tested only when each delay was read, which avoids follow-up
    // errors caused by a bad number.
    if (allRead) {
      int given = 0;
      for (int* s : states) given += *s == kValueGiven;
      if (given < 2) {
        IBIS_ErrorAtLine("At least two delays must be specified");
      } else {
        // Rise_on excludes Fall_off and Rise_off excludes Fall_on. Together with the minimum of
        // two, this leaves exactly one delay from each pair, so three given delays always draw an
        // error.
        if (d.riseOnDlyState == kValueGiven && d.fallOffDlyState == kValueGiven)
          IBIS_ErrorAtLine("%s and %s cannot be specified together", "Rise_on_dly", "Fall_off_delay");
        if (d.riseOffDlyState == kValueGiven && d.fallOnDlyState == kValueGiven)
          IBIS_ErrorAtLine("%s and %s cannot be specified together", "Rise_off_dly", "Fall_on_delay");
        for (int i = 0; i < 4; ++i)
          if (*states[i] == kValueGiven && *values[i] < 0) IBIS_ErrorAtLine("%s is less than zero", kDelayNames[i]);
      }
    }
  }
  // Entries are put in front, so the list runs in reverse file order and DRVSH_CheckModels reports
  // the last line first.
  entry->next = std::move(schedule.first);
  schedule.first = std::move(entry);
}

void DRVSH_Check(const DriverSchedule* schedule, const char* modelName) {
  // A null schedule means that the model has no such table, which is no fault.
  if (!schedule) return;
  const DRVSH* first = schedule->first.get();
  if (!first) IBIS_Error("Model '%s': The [Driver_Schedule] has no models defined", modelName);
  else if (!first->next) IBIS_Warning("Model '%s': The [Driver_Schedule] has only one model defined", modelName);
}

void DRVSH_CheckModels(MDL* models) {
  for (MDL* m = models; m; m = m->next.get()) {
    if (!m->driverSchedule) continue;
    for (DRVSH* e = m->driverSchedule->first.get(); e; e = e->next.get()) {
      MDL* used = MDL_FindReferenced(models, e->modelName);
      if (!used) {
        IBIS_Error("Model %s used in the Driver Schedule of Model %s is not defined", e->modelName.c_str(), m->name.c_str());
        // The checks below read the found model, so an undefined name must end here.
        continue;
      }
      // Forbidding a schedule in a scheduled model keeps the nesting one level deep and rules out
      // cycles.
      if (used->driverSchedule)
        IBIS_Error("Model %s used in the Driver Schedule of Model %s cannot itself have a Driver Schedule",
                   e->modelName.c_str(), m->name.c_str());
      const int t = used->modelType;
      if (t == kModelInput || t == kModelInputECL || t == kModelTerminator || t == kModelSeries || t == kModelSeriesSwitch)
        IBIS_Error("Model %s used in the Driver Schedule of Model %s should be an output model", e->modelName.c_str(),
                   m->name.c_str());
    }
  }
}

}  // namespace qv::ibis
