#pragma once
// The options table: the 42 global settings a .OPTIONS statement can set (tolerances,
// iteration limits, MOSFET and digital defaults, switches), each with its variable, its
// type, its standard default text and bounds, and the mark that the circuit's .OPTIONS
// set it. The global settings texts (what the user keeps in the settings file) are
// applied to the variables before every compile; the circuit's .OPTIONS statements then
// override single variables for its run. The solver's and the model code's copies of the
// values are refreshed from here (PublishOptionValues).
#include <array>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

// Row types.
inline constexpr int kOptionInteger = 1;
inline constexpr int kOptionReal = 2;
inline constexpr int kOptionFlag = 3;

inline constexpr int kGlobalSettingsCount = 42;

// The option variables.
struct OptionValues {
  double ABSTOL = 1e-12, CHGTOL = 1e-14, DEFAD = 0, DEFAS = 0, DEFL = 100e-6, DEFW = 100e-6;
  double DIGDRVF = 2, DIGDRVZ = 20e3;
  int DIGERRDEFAULT = 20, DIGERRLIMIT = 0;
  double DIGFREQ = 10e9;
  int DIGINITSTATE = 0, DIGIOLVL = 2, DIGMNTYMX = 2;
  double DIGMNTYSCALE = 0.4, DIGOVRDRV = 3, DIGTYMXSCALE = 1.6, GMIN = 1e-12;
  int ITL1 = 100, ITL2 = 50, ITL4 = 10, NOOUTMSG = 0;
  double PIVREL = 1e-3, PIVTOL = 1e-13, RELTOL = 1e-3, SD = 2.58;
  int SEED = 0;
  double TEMP = 27, TNOM = 27, TRTOL = 7;
  int TRYTOCOMPACT = 0;
  double VNTOL = 1e-6;
  int WIDTH = 80, PRIVATEDIGITAL = 0, PRIVATEANALOG = 1, PERFORM_M = 2;
  double RMIN = 1e-6, R_NODE_GND = 1e12;
  int NUMERIC_DERIVATIVE = 0;
  double LTHRESH = 1.5, LONE = 3.5, LZERO = 0.3;
  int METHOD = 1;  // g_integrationMethod: 1 trapezoidal, 0 Gear
};

struct GlobalSettingsRow {
  const char* name;
  void* value;                 // a double (real rows) or an int (integer and flag rows)
  int type;
  const char* standardDefault;
  double minimum;
  double maximum;
  bool given;                  // set by the circuit's .OPTIONS in this compile
};

struct OptionsState {
  OptionValues values;
  // The user's texts of the rows (empty: the standard default).
  std::array<std::string, kGlobalSettingsCount> texts;
  int g_methodChoice = 1;      // the method of the global settings: 1 TRAP, 0 GEAR
  int g_methodGiven = 0;       // the circuit's .OPTIONS set METHOD
  int g_numericDigits = -1;    // NUMDGT; -1 when not given
};
OptionsState& OptionsGlobals();

// The 42 rows in table order.
std::array<GlobalSettingsRow, kGlobalSettingsCount>& GlobalSettingsTable();

// The row of an option name (exact, upper case), or -1.
int FindOptionRow(std::string_view name);

// Clears every row's given mark and the METHOD mark (before a circuit's .OPTIONS are read).
void ClearOptionOverrides();

// Every empty text takes its standard default; each text is parsed into its variable
// (real rows with scale suffixes, integer and flag rows as integers) and clamped to the
// row's bounds (a clamped text is rewritten from the value); the integration method
// becomes the global choice. Then the values are published.
void ApplyGlobalSettings();
// One row of it: an empty text takes the default, the text is parsed and clamped.
void ApplyGlobalSettingRow(int row);

// Copies the option values into the solver's options and the model code's options.
void PublishOptionValues();

}  // namespace qv
