/*
 * Keeps a minimum and maximum for each numeric model parameter and checks models against them. The
 * table is filled on first use, from the program's limits file and then the user's, and a user
 * file that opens replaces the first set completely. Checking, formatting and writing all go
 * through ModelLimitsTable, which triggers that load. The text that is written uses the same
 * sections and NAME=min,max lines that the reader parses, so a saved table can be read back.
 */
#include "netlist/models/model_limits.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/file_base.h"
#include "core/last_error.h"
#include "core/number_eval.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_document.h"

namespace qv {
namespace {

constexpr const char* kDefaultLimitsFile = "default.san";
constexpr const char* kUserLimitsFile = "user.san";
constexpr const char* kPurpose = "This file specifies the min/max limits for the model parameter sanity check.";

// Rows are indexed by type code and then by parameter position. A type without limits keeps an
// empty row, which the functions below use as the test for skipping it.
struct LimitsState {
  std::vector<std::vector<ParameterLimit>> table;
  bool loaded = false;
};
LimitsState g_limits;

// Clearing the loaded flag along with the table makes the next ModelLimitsTable call read the
// files again.
void ResetLimits() { g_limits = LimitsState(); }
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetLimits);

bool HasLimits(int type) {
  const ModelTypeEntry* entry = GetModelTypeEntry(type);
  return entry && type < kModelStatementTypes && entry->kind == kModelKindAnalog && entry->namedCount > 0;
}

// Looks the entry up without a null or range check, so callers must pass a known type and a
// parameter below its named count.
bool IsNumeric(int type, int parameter) {
  return GetModelTypeEntry(type)->parameters[parameter].valueType == kModelValueReal;
}

// Empty rows for every type, none everywhere.
void AllocateLimitsTables() {
  g_limits.table.assign(kModelStatementTypes, {});
  for (int type = 0; type < kModelStatementTypes; ++type)
    if (HasLimits(type)) g_limits.table[type].assign(static_cast<std::size_t>(GetModelTypeEntry(type)->namedCount), {});
}

void ClearAllLimits() {
  for (auto& row : g_limits.table)
    for (ParameterLimit& limit : row) limit = ParameterLimit{};
}

std::string Trimmed(std::string text) {
  TrimSpace(text);
  return text;
}

// One bound of a line: "NONE" (or a parameter that is not numeric) none; otherwise its
// value, false when the text is no number.
bool ReadBound(const std::string& text, bool numeric, bool& none, double& value) {
  // Starting from none means a failed read leaves the bound unset. The caller has already
  // upper-cased the text, so "None" from a written file matches here. For a parameter that is not
  // numeric, whatever text stands there is accepted and ignored.
  none = true;
  value = 0.0;
  if (!numeric || text == "NONE") return true;
  MessageId error = kMsgOk;
  const double v = EvaluateNumberText(text.c_str(), &error);
  if (error != kMsgOk || text.empty()) return false;
  none = false;
  value = v;
  return true;
}

std::string FilePath(int which) {
  return which == 0 ? ProgramFilePath(kDefaultLimitsFile) : UserFilePath(kUserLimitsFile);
}

}  // namespace

std::vector<std::vector<ParameterLimit>>& ModelLimitsTable() {
  if (!g_limits.loaded) {
    // Set before the reads so that ReadLimitsFile does not allocate the table a second time.
    // Results are ignored because a missing file is a normal case: without user.san the limits
    // from default.san stay in force.
    g_limits.loaded = true;
    AllocateLimitsTables();
    ReadLimitsFile(0);
    ReadLimitsFile(1);
  }
  return g_limits.table;
}

std::string ModelLimitsSectionName(int type) {
  // The position in this array is the type code, for example NPN at 2 and PNP at 15, so entries
  // must keep their order. The same names are matched on reading and written on saving.
  static const char* const kNames[kModelStatementTypes] = {
      "OPAMP", "DIODE", "NPN", "NMOS", "NJF", "PULSE", "SINUSOIDAL", "TRN", "CORE", "GAASFET", "S", "W",
      "CAPACITOR", "INDUCTOR", "RESISTOR", "PNP", "PMOS", "PJF", "", "", "", "", "", "", "", "", "", "", "", "", "",
      "", "NMOS LEVEL 4", "PMOS LEVEL 4", "NMOS LEVEL 5", "PMOS LEVEL 5", "NMOS LEVEL 8", "PMOS LEVEL 8", "LPNP",
      "NMOS LEVEL 14 (BSIM 4)", "PMOS LEVEL 14 (BSIM 4)", "NMOS LEVEL 44 (EKV)", "PMOS LEVEL 44 (EKV)", "IGBT"};
  return type >= 0 && type < kModelStatementTypes && HasLimits(type) ? kNames[type] : "";
}

MessageId ReadLimitsFile(int which) {
  // A direct call counts as the load, so ModelLimitsTable will not read the two files itself
  // afterwards.
  if (!g_limits.loaded) {
    g_limits.loaded = true;
    AllocateLimitsTables();
  }
  const std::string path = FilePath(which);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (which == 0) ClearAllLimits();  // no shipped limits: none at all
    return FileExists(path) == kMsgOk ? kMsgErrnoBase + EACCES : kMsgFileNotFound;
  }
  // A file that opens replaces every limit, so user.san stands for the whole table.
  ClearAllLimits();
  std::string line, notRead;
  int type = -1, number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in the report is the line's real position
    // in the file.
    ++number;
    // The stream is binary and the written files end lines with CR LF, so getline leaves the CR on
    // the text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = Trimmed(line);
    if (text.empty() || text.front() == ';') continue;
    if (text.front() == '[') {
      type = -1;
      // For [MAIN] the loop ends at once, and an unknown section matches no row. Either way type
      // stays -1 and the lines up to the next section are skipped.
      for (int row = 0; row < kModelStatementTypes && !EqualNoCase(text, "[MAIN]"); ++row)
        if (HasLimits(row) && EqualNoCase(text, "[" + ModelLimitsSectionName(row) + "]")) type = row;
      continue;
    }
    const std::size_t equals = text.find('=');
    if (type < 0 || equals == std::string::npos) continue;
    const int parameter = FindModelParameter(type, Trimmed(text.substr(0, equals)));
    if (parameter < 0) continue;
    std::string value = Trimmed(text.substr(equals + 1));
    MakeUpper(value);
    const std::size_t comma = value.find(',');
    // A line without both bounds, or with a bound that is no number, is reported; its
    // limits stay unset rather than becoming 0.
    if (comma == std::string::npos) {
      notRead += "\nline " + std::to_string(number) + ": " + text + " (no comma between minimum and maximum)";
      continue;
    }
    ParameterLimit limit;
    const bool numeric = IsNumeric(type, parameter);
    if (!ReadBound(Trimmed(value.substr(0, comma)), numeric, limit.minNone, limit.min) ||
        !ReadBound(Trimmed(value.substr(comma + 1)), numeric, limit.maxNone, limit.max)) {
      notRead += "\nline " + std::to_string(number) + ": " + text + " (not a number)";
      continue;
    }
    // Stored only after both bounds were read, so a bad line never sets just one of them. A later
    // line for the same parameter replaces an earlier one.
    g_limits.table[type][static_cast<std::size_t>(parameter)] = limit;
  }
  // Bad lines are gathered into one message, and the result is still kMsgOk because the remaining
  // limits are in effect.
  if (!notRead.empty()) ReportMessage("E", kMsgLimitLinesNotRead, path.c_str(), notRead.c_str());
  return kMsgOk;
}

std::string FormatLimitValue(int type, int parameter, bool upper) {
  const auto& table = ModelLimitsTable();
  if (type < 0 || type >= static_cast<int>(table.size()) || parameter < 0 ||
      parameter >= static_cast<int>(table[type].size()))
    return "None";
  const ParameterLimit& limit = table[type][static_cast<std::size_t>(parameter)];
  if (upper ? limit.maxNone : limit.minNone) return "None";
  return FormatParameterValue(upper ? limit.max : limit.min);
}

std::string LimitsFileText() {
  std::string out = "[Main]\r\nFileType=SAN\r\nVersion=2.00\r\nProgram=";
  out += g_productName;
  out += "\r\nPurpose=";
  out += kPurpose;
  out += "\r\n";
  const auto& table = ModelLimitsTable();
  for (int type = 0; type < static_cast<int>(table.size()); ++type) {
    if (table[type].empty()) continue;
    out += "[" + ModelLimitsSectionName(type) + "]\r\n";
    for (int p = 0; p < static_cast<int>(table[type].size()); ++p) {
      if (!IsNumeric(type, p)) continue;
      const ParameterLimit& limit = table[type][static_cast<std::size_t>(p)];
      // With neither bound set the line becomes ;NAME=None,None, which the reader skips as a
      // comment. With only a maximum of 5 it stays active as NAME=None,5.
      if (limit.minNone && limit.maxNone) out += ";";
      out += GetModelParameterName(type, p) + "=" + FormatLimitValue(type, p, false) + "," +
             FormatLimitValue(type, p, true) + "\r\n";
    }
  }
  return out;
}

MessageId WriteUserLimitsFile() {
  const std::string path = FilePath(1);
  // Writing to a temporary name and renaming it at the end keeps the previous user file intact if
  // the write fails.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  SetLastErrorText(path);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string text = LimitsFileText();
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing before the test brings out errors still held in the buffer. The stream closes at
    // the end of this block, before the rename.
    if (out) out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return kMsgErrnoBase + EACCES;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return kMsgErrnoBase + EACCES;
  }
  return kMsgOk;
}

std::string LimitViolationText(int type, int parameter, double value, bool tooBig, const std::string& modelName) {
  return "Parameter " + GetModelParameterName(type, parameter) + "=" + FormatParameterValue(value) + " is too " +
         (tooBig ? "big(max=" : "small(min=") + FormatLimitValue(type, parameter, tooBig) + ") in model " + modelName +
         ".";
}

std::vector<LimitViolation> FindLimitViolations(int type, const std::vector<double>& values,
                                                const std::vector<std::uint8_t>* given) {
  std::vector<LimitViolation> violations;
  const auto& table = ModelLimitsTable();
  if (type < 0 || type >= static_cast<int>(table.size()) || table[type].empty()) return violations;
  for (int p = 0; p < static_cast<int>(table[type].size()) && p < static_cast<int>(values.size()); ++p) {
    if (!IsNumeric(type, p) || IsNotGiven(values[p])) continue;
    // Parameters the model did not set are passed over. Without a given list, or past its end, the
    // value is checked.
    if (given && p < static_cast<int>(given->size()) && !(*given)[static_cast<std::size_t>(p)]) continue;
    const ParameterLimit& limit = table[type][static_cast<std::size_t>(p)];
    // A value equal to a bound passes. With limits 1 and 10, the value 10 is accepted, 12 is
    // recorded as too big and 0.5 as too small.
    if (!limit.minNone && limit.min > values[p]) violations.push_back({p, values[p], false});
    else if (!limit.maxNone && limit.max < values[p]) violations.push_back({p, values[p], true});
  }
  return violations;
}

void CheckModelLimits(ModelDocument& document, ModelInstance& instance) {
  // Checks the working values against the instance's given flags, and each violation becomes one
  // warning tied to the instance's row and the parameter.
  for (const LimitViolation& v : FindLimitViolations(instance.type, instance.working.values, &instance.given))
    AddModelWarning(v.tooBig ? kWarningLimitHigh : kWarningLimitLow, GetModelParameterName(instance.type, v.parameter),
                    instance.row, v.parameter, v.value);
  (void)document;
}

}  // namespace qv
