/*
 * Holds the user's simulator options as short texts and turns them into the option variables.
 * Reading either settings form fills the texts in OptionsGlobals() and then applies them with
 * force, whereas the unforced path works row by row and leaves alone what an active analysis has
 * locked. The method choice travels beside the texts as a number, 1 for trapezoidal and 0 for
 * gear.
 */
#include "app/global_settings.h"

#include <cstring>

#include "app/settings_file.h"
#include "core/analysis_kind.h"
#include "core/key_writers.h"
#include "core/serialize_stream.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// The longest text a row keeps when read: "1234567890123456" is stored as "12345678901234".
// AcceptGlobalSettings cuts at the same length.
inline constexpr std::size_t kTextMax = 14;
constexpr int P = kDialectBitPspice, S2 = kDialectBitSpice2, S3 = kDialectBitSpice3;

// Joined to GlobalSettingsTable() by row number alone, so a row added or moved here must be added
// or moved there too. The dialect bits combine: P | S2 | S3 is 0x43 and P | S3 is 0x41.
const GlobalSettingColumns kColumns[kGlobalSettingsCount] = {
    {"ABSTOL", 5600, "1uA", P | S2 | S3, true},
    {"CHGTOL", 5601, "1nC", P | S2 | S3, true},
    {"DEFAD", 5603, "0", P | S2 | S3, true},
    {"DEFAS", 5604, "0", P | S2 | S3, true},
    {"DEFL", 5605, "100u", P | S2 | S3, true},
    {"DEFW", 5606, "100u", P | S2 | S3, true},
    {"DIGDRVF", 5607, "2", P | S3, false},
    {"DIGDRVZ", 5608, "20K", P | S3, false},
    {"DIGERRDEFAULT", 5609, "20", P | S3, false},
    {"DIGERRLIMIT", 5610, "0", P | S3, false},
    {"DIGFREQ", 5611, "10GHz", P | S3, false},
    {"DIGINITSTATE", 5612, "0", P | S3, false},
    {"DIGIOLVL", 5613, "2", P | S3, false},
    {"DIGMNTYMX", 5614, "2", P | S3, false},
    {"DIGMNTYSCALE", 5615, "0.4", P | S3, false},
    {"DIGOVRDRV", 5616, "3", P | S3, false},
    {"DIGTYMXSCALE", 5617, "1.6", P | S3, false},
    {"GMIN", 5618, "1n", P | S2 | S3, false},
    {"ITL1", 5619, "200", P | S2 | S3, true},
    {"ITL2", 5620, "50", P | S2 | S3, true},
    {"ITL4", 5621, "10", P | S2 | S3, true},
    {"NOOUTMSG", 5624, "0", P | S3, true},
    {"PIVREL", 5625, "1m", P | S2 | S3, true},
    {"PIVTOL", 5626, ".1p", P | S2 | S3, true},
    {"RELTOL", 5627, "10m", P | S2 | S3, true},
    {"SD", 5628, "2.58", 0, true},
    {"SEED", 5650, "0", 0, true},
    {"TEMP", 0, "27", S3, true},
    {"TNOM", 5629, "27", P | S2 | S3, true},
    {"TRTOL", 5630, "7", P | S2 | S3, true},
    {"TRYTOCOMPACT", 5631, "0", S3, true},
    {"VNTOL", 5632, "1m", P | S2 | S3, true},
    {"WIDTH", 5633, "80", P | S2 | S3, true},
    {"PRIVATEDIGITAL", 5634, "0", 0, false},
    {"PRIVATEANALOG", 5635, "1", 0, false},
    {"PERFORM_M", 5638, "2", 0, true},
    {"RMIN", 5639, "1u", 0, false},
    {"R_NODE_GND", 5642, "1e6", 0, false},
    {"NUMERIC_DERIVATIVE", 5643, "0", 0, false},
    {"LTHRESH", 5644, "1.5", S3, false},
    {"LONE", 5645, "3.5", S3, false},
    {"LZERO", 5646, ".3", S3, false},
};

bool AnalysisActive() { return CurrentAnalysis().g_analysisKind != -1; }

}  // namespace

const GlobalSettingColumns& GlobalSettingColumnsOf(int row) { return kColumns[row]; }

void ResetGlobalSettingTexts(bool toDefaults) {
  OptionsState& options = OptionsGlobals();
  // An empty text counts as unset, so without toDefaults the texts already loaded survive.
  for (int i = 0; i < kGlobalSettingsCount; ++i)
    if (toDefaults || options.texts[i].empty()) options.texts[i] = GlobalSettingsTable()[i].standardDefault;
  if (toDefaults) options.g_methodChoice = 1;
}

void ApplyGlobalSettings(bool force) {
  if (force) {
    ApplyGlobalSettings();
    return;
  }
  const bool active = AnalysisActive();
  auto& table = GlobalSettingsTable();
  for (int i = 0; i < kGlobalSettingsCount; ++i) {
    // TEMP has control 0, so only a forced call applies it.
    if (kColumns[i].control == 0) continue;
    // During an analysis GMIN is skipped outright, while RELTOL is applied unless the circuit gave
    // it. GlobalSettingEditable makes the same test, so the two must change together.
    if (active && (!kColumns[i].changeableInRun || table[i].given)) continue;
    ApplyGlobalSettingRow(i);
  }
  OptionsState& options = OptionsGlobals();
  // METHOD is not a table row, so the loop above does not cover it.
  if (!active || !options.g_methodGiven) options.values.METHOD = options.g_methodChoice;
  PublishOptionValues();
}

MessageId GlobalSettingsSectionHandler(SettingsFile& file) {
  OptionsState& options = OptionsGlobals();
  auto& table = GlobalSettingsTable();
  if (file.Writing()) {
    for (int i = 0; i < kGlobalSettingsCount; ++i) WriteKeyValue(file, table[i].name, options.texts[i]);
    WriteKeyValue(file, "METHOD", options.g_methodChoice == 1 ? "TRAP" : "GEAR");
  } else {
    std::string key, value;
    // A row with no line in the section keeps its present text, an unknown key is passed over, and
    // of a repeated key the last value wins.
    while (file.ReadSectionLongLine() == 1) {
      file.SplitLine(key, value);
      if (key == "METHOD") {
        // Any value other than GEAR, whatever its letter case, selects trapezoidal.
        options.g_methodChoice = EqualNoCase(value, "GEAR") ? 0 : 1;
        continue;
      }
      for (int i = 0; i < kGlobalSettingsCount; ++i)
        if (EqualNoCase(key, table[i].name)) options.texts[i] = value.substr(0, kTextMax);
    }
  }
  ApplyGlobalSettings(true);
  return kMsgOk;
}

MessageId SerializeLegacyGlobalSettings(SettingsFile& file) {
  OptionsState& options = OptionsGlobals();
  int count = kGlobalSettingsCount;
  file.SerializeInt(count, kSerializeLineEnd);
  // Checked before the loop, so that a damaged count cannot drive it.
  if (count < 0 || count > 1000) return kMsgBadFileFormat;
  // Every counted text is consumed, even beyond the known rows, to keep the stream in step. With a
  // count of 45 the last three are read and dropped; with 40 the last two rows keep their texts.
  for (int i = 0; i < count; ++i) {
    char text[16] = "";
    if (i < kGlobalSettingsCount) std::snprintf(text, sizeof text, "%s", options.texts[i].c_str());
    file.SerializeText(text, sizeof text, kSerializeLineEnd);
    if (i < kGlobalSettingsCount && !file.Writing()) options.texts[i] = std::string(text).substr(0, kTextMax);
  }
  ApplyGlobalSettings(true);
  return file.error;
}

}  // namespace qv
