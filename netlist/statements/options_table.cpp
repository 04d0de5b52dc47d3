/*
 * Holds the option variables and the table that gives each one a name, type, default text and
 * bounds. Settings texts are parsed and clamped into the variables by ApplyGlobalSettings, after
 * which statement code may overwrite single variables through the row pointers or the shared
 * state. Solver and model code work on copies, so a change reaches them only through
 * PublishOptionValues. Table rows and settings texts are matched by index, and the rows point into
 * the one static state object, which is therefore never replaced, only assigned to.
 */
#include "netlist/statements/options_table.h"

#include <cstdio>
#include <limits>

#include "core/number_text.h"
#include "core/state_registry.h"
#include "netlist/models/model_document.h"
#include "solver/solver_options.h"

namespace qv {
namespace {

OptionsState g_options;

// A double holds this value exactly, so the cast back to int in ApplyGlobalSettingRow loses
// nothing.
constexpr double kMaxInt = std::numeric_limits<int>::max();

// Each row's type must match the variable behind its untyped pointer, since that type alone
// decides whether a double or an int is written. The index of a row is also the index of its
// settings text, so inserting or moving a row shifts which text belongs to which option. The count
// must equal the number of rows listed: a larger one would leave rows with a null name, which
// FindOptionRow cannot compare.
std::array<GlobalSettingsRow, kGlobalSettingsCount> BuildTable() {
  OptionValues& v = g_options.values;
  return {{
      {"ABSTOL", &v.ABSTOL, kOptionReal, "1pA", 1e-18, 1, false},
      {"CHGTOL", &v.CHGTOL, kOptionReal, ".01pC", 1e-30, 1, false},
      {"DEFAD", &v.DEFAD, kOptionReal, "0", 0, 1e30, false},
      {"DEFAS", &v.DEFAS, kOptionReal, "0", 0, 1e30, false},
      {"DEFL", &v.DEFL, kOptionReal, "100u", 1e-15, 1e30, false},
      {"DEFW", &v.DEFW, kOptionReal, "100u", 1e-15, 1e30, false},
      {"DIGDRVF", &v.DIGDRVF, kOptionReal, "2", 1, 1e30, false},
      {"DIGDRVZ", &v.DIGDRVZ, kOptionReal, "20K", 1, 1e30, false},
      {"DIGERRDEFAULT", &v.DIGERRDEFAULT, kOptionInteger, "20", 1, kMaxInt, false},
      {"DIGERRLIMIT", &v.DIGERRLIMIT, kOptionInteger, "0", 0, kMaxInt, false},
      {"DIGFREQ", &v.DIGFREQ, kOptionReal, "10GHz", 1, 1e30, false},
      {"DIGINITSTATE", &v.DIGINITSTATE, kOptionInteger, "0", 0, kMaxInt, false},
      {"DIGIOLVL", &v.DIGIOLVL, kOptionInteger, "2", 1, 5, false},
      {"DIGMNTYMX", &v.DIGMNTYMX, kOptionInteger, "2", 0, 5, false},
      {"DIGMNTYSCALE", &v.DIGMNTYSCALE, kOptionReal, "0.4", 0, 1, false},
      {"DIGOVRDRV", &v.DIGOVRDRV, kOptionReal, "3", 1, 1e30, false},
      {"DIGTYMXSCALE", &v.DIGTYMXSCALE, kOptionReal, "1.6", 1, 1e30, false},
      {"GMIN", &v.GMIN, kOptionReal, "1p", 1e-20, 1e30, false},
      {"ITL1", &v.ITL1, kOptionInteger, "100", 1, kMaxInt, false},
      {"ITL2", &v.ITL2, kOptionInteger, "50", 1, kMaxInt, false},
      {"ITL4", &v.ITL4, kOptionInteger, "10", 1, kMaxInt, false},
      {"NOOUTMSG", &v.NOOUTMSG, kOptionFlag, "0", 0, 1, false},
      {"PIVREL", &v.PIVREL, kOptionReal, "1m", 1e-50, 1, false},
      {"PIVTOL", &v.PIVTOL, kOptionReal, ".1p", 1e-50, 1, false},
      {"RELTOL", &v.RELTOL, kOptionReal, "1m", 1e-50, 1, false},
      {"SD", &v.SD, kOptionReal, "2.58", 1, 10, false},
      {"SEED", &v.SEED, kOptionInteger, "0", -1, kMaxInt, false},
      {"TEMP", &v.TEMP, kOptionReal, "27", 0, 500, false},
      {"TNOM", &v.TNOM, kOptionReal, "27", 0, 50, false},
      {"TRTOL", &v.TRTOL, kOptionReal, "7", 1, 100, false},
      {"TRYTOCOMPACT", &v.TRYTOCOMPACT, kOptionFlag, "0", 0, 1, false},
      {"VNTOL", &v.VNTOL, kOptionReal, "1u", 1e-30, 1e30, false},
      {"WIDTH", &v.WIDTH, kOptionInteger, "80", 10, 1000, false},
      {"PRIVATEDIGITAL", &v.PRIVATEDIGITAL, kOptionFlag, "0", 0, 1, false},
      {"PRIVATEANALOG", &v.PRIVATEANALOG, kOptionFlag, "1", 0, 1, false},
      {"PERFORM_M", &v.PERFORM_M, kOptionInteger, "2", 0, 2, false},
      {"RMIN", &v.RMIN, kOptionReal, "1u", 1e-30, 1e30, false},
      {"R_NODE_GND", &v.R_NODE_GND, kOptionReal, "1e12", 1e-30, 1e30, false},
      {"NUMERIC_DERIVATIVE", &v.NUMERIC_DERIVATIVE, kOptionFlag, "0", 0, 1, false},
      {"LTHRESH", &v.LTHRESH, kOptionReal, "1.5", -1e30, 1e30, false},
      {"LONE", &v.LONE, kOptionReal, "3.5", -1e30, 1e30, false},
      {"LZERO", &v.LZERO, kOptionReal, ".3", -1e30, 1e30, false},
  }};
}

std::array<GlobalSettingsRow, kGlobalSettingsCount> g_table = BuildTable();

// The variables keep their addresses: a reset assigns the records in place.
void ResetOptions() {
  // Also empties the settings texts, so the next ApplyGlobalSettings starts from the standard
  // defaults.
  g_options = OptionsState{};
  for (GlobalSettingsRow& row : g_table) row.given = false;
}
const bool g_registered = RegisterStateReset(&ResetOptions);

std::string FormatValue(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

OptionsState& OptionsGlobals() {
  (void)g_registered;
  return g_options;
}

std::array<GlobalSettingsRow, kGlobalSettingsCount>& GlobalSettingsTable() { return g_table; }

// The comparison is exact, so callers have to pass upper case; METHOD, NUMDGT and MAXTIMESTEP have
// no row and give -1.
int FindOptionRow(std::string_view name) {
  for (int i = 0; i < kGlobalSettingsCount; ++i)
    if (name == g_table[i].name) return i;
  return -1;
}

// Clears marks only: the variables keep the values of the last circuit until ApplyGlobalSettings
// rewrites them.
void ClearOptionOverrides() {
  for (GlobalSettingsRow& row : g_table) row.given = false;
  g_options.g_methodGiven = 0;
}

// Brings one settings text into its variable without publishing it. A text within bounds stays as
// typed, so "1m" is not reformatted, while one out of bounds is rewritten to show the value in
// force: TNOM "70" becomes 50 and its text "50". Flag rows take the integer path, where bounds 0
// and 1 turn "3" into 1.
void ApplyGlobalSettingRow(int i) {
  GlobalSettingsRow& row = g_table[i];
  std::string& text = g_options.texts[i];
  if (text.empty()) text = row.standardDefault;
  if (row.type == kOptionReal) {
    double value = ParseNumber(text.c_str());
    const double clamped = value < row.minimum ? row.minimum : value > row.maximum ? row.maximum : value;
    if (clamped != value) text = FormatValue("%g", clamped);
    *static_cast<double*>(row.value) = clamped;
  } else {
    const int value = ParseInt(text.c_str());
    const int low = static_cast<int>(row.minimum), high = static_cast<int>(row.maximum);
    const int clamped = value < low ? low : value > high ? high : value;
    if (clamped != value) text = std::to_string(clamped);
    *static_cast<int*>(row.value) = clamped;
  }
}

// Overwrites the values an earlier circuit's .OPTIONS left behind. METHOD is copied separately
// because it is not a table row. The given marks are not touched; ClearOptionOverrides does that.
void ApplyGlobalSettings() {
  for (int i = 0; i < kGlobalSettingsCount; ++i) ApplyGlobalSettingRow(i);
  g_options.values.METHOD = g_options.g_methodChoice;
  PublishOptionValues();
}

// The targets hold plain copies, so this has to be called again after a variable changes. An
// option that the solver or model code is to see needs a line here besides its table row; RMIN
// goes to both, while TEMP is not copied and is read from the options state.
void PublishOptionValues() {
  const OptionValues& v = g_options.values;
  SolverOptions& s = Options();
  s.GMIN = v.GMIN;
  s.ABSTOL = v.ABSTOL;
  s.VNTOL = v.VNTOL;
  s.RELTOL = v.RELTOL;
  s.CHGTOL = v.CHGTOL;
  s.TRTOL = v.TRTOL;
  s.TRYTOCOMPACT = v.TRYTOCOMPACT;
  s.RMIN = v.RMIN;
  s.PIVREL = v.PIVREL;
  s.PIVTOL = v.PIVTOL;
  s.ITL1 = v.ITL1;
  s.ITL2 = v.ITL2;
  s.ITL4 = v.ITL4;
  s.METHOD = v.METHOD;
  ModelState& m = Models();
  m.optionPrivateAnalog = v.PRIVATEANALOG;
  m.optionPrivateDigital = v.PRIVATEDIGITAL;
  m.optionWidth = v.WIDTH;
  m.optionRmin = v.RMIN;
  m.optionTnom = v.TNOM;
}

}  // namespace qv
