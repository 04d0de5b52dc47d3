#pragma once
// The global settings: the 42 simulator options of the options table (netlist/statements/
// options_table.h) as the user keeps them, each a text with a standard default and a
// second default for high-power circuits, bounds, the SPICE dialects that accept it in a
// written .OPTIONS statement, and whether it may change while an analysis is active. The
// texts are stored in the settings file's "Global Settings" section and applied to the
// option variables before every compile and run.
#include <string>

#include "netlist/statements/options_table.h"

namespace qv {

class SettingsFile;

// Dialect bits of a row.
inline constexpr int kDialectBitPspice = 0x01;
inline constexpr int kDialectBitSpice2 = 0x02;
inline constexpr int kDialectBitSpice3 = 0x40;

// The columns the application adds to each row of the options table.
struct GlobalSettingColumns {
  const char* name;          // as in the options table (checked by a test)
  int control;               // the Global Settings dialog's control, 0 for none
  const char* powerDefault;  // the default text for high-power circuits
  int dialects;              // kDialectBit... bits
  bool changeableInRun;
};
const GlobalSettingColumns& GlobalSettingColumnsOf(int row);

// Every empty text takes its standard default, or with toDefaults every text does and
// the integration method becomes trapezoidal.
void ResetGlobalSettingTexts(bool toDefaults);

// Parses the texts into the option variables, clamped to their bounds (a clamped text
// shows the bound). Forced (before every compile and run, after the settings file) every
// row is applied; unforced (the dialog's OK) rows without a control are skipped, and
// while an analysis is active so are the rows that may not change in a run or that the
// circuit's .OPTIONS set. The integration method follows the choice unless an active
// analysis's circuit set METHOD.
void ApplyGlobalSettings(bool force);

// The "Global Settings" section: one key per row and "METHOD".
MessageId GlobalSettingsSectionHandler(SettingsFile& file);

// The legacy (5.3) form: a count and that many 15-character texts; then ApplyGlobalSettings.
MessageId SerializeLegacyGlobalSettings(SettingsFile& file);

}  // namespace qv
