/*
 * Writes the text report of an analysis: it names, creates and closes one output file per circuit
 * and analysis kind, and lays out the limits, stepping, warnings, branch banners and operating
 * point tables in it. The open file and the first write failure live in one shared state, which
 * creating a file renews and a state reset clears. The block writers take the file as an argument
 * and only print, so the caller decides their order. The log and report line functions use the
 * shared file and decline when it is not open.
 */
#include "analysis/numeric_output.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "circuit/cir_value_names.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/string_table.h"
#include "core/write_failure.h"
#include "sweep/stepping_entry.h"

namespace qv {
namespace {

NumericOutputState g_state;
// Closes the file before the state is replaced, because the assignment drops the old state's hold
// on it.
void ResetNumericOutputState() {
  if (g_state.g_numericOutputFile) g_state.g_numericOutputFile->Close();
  g_state = NumericOutputState{};
}
// The initialiser does the registration as a side effect; the value itself carries no information.
const bool g_registered = RegisterStateReset(&ResetNumericOutputState);

// Indexed by analysis kind, so the letters must stay in the order of the kind numbers.
constexpr char kKindLetters[kLimitsKindCount] = {'T', 'A', 'D', 'W'};
constexpr MessageId kMsgTemperatureWarning = 13690;
constexpr MessageId kMsgCheckTemperature = 13691;
constexpr int kMinimumValueWidth = 11;     // a value column at most 10 wide becomes 11
constexpr int kMinimumLabelWidth = 8;
constexpr int kDigitalStateWidth = 5;

// The label is a bare pointer, which suits string literals; the value is a copy of its own, so a
// row does not depend on the limits record after it is built.
struct LabelledText {
  const char* label;
  std::string value;
};

const char* OnOff(bool on) { return on ? "On" : "Off"; }

// The numbers are the positions in the run option combo (0 Normal, 1 Save, 2 Retrieve); an unknown
// number reads as Normal.
const char* RunOptionName(int option) {
  switch (option) {
    case 1: return "Save";
    case 2: return "Retrieve";
    default: return "Normal";
  }
}

const char* StateVariablesName(int mode) {
  switch (mode) {
    case 1: return "Read";
    case 2: return "Leave";
    case 3: return "Retrace";
    default: return "Zero";
  }
}

// The words end in a blank because the range text follows directly, as in "List 27,50".
const char* TemperatureMethodWord(int method) {
  switch (method) {
    case kTemperatureList: return "List ";
    case kTemperatureLog: return "Log ";
    default: return "Linear ";
  }
}

const char* DistributionName(int distribution) {
  switch (distribution) {
    case 2: return "Uniform";
    case 3: return "Worst Case";
    default: return "Gauss";
  }
}

// The rows of the kind before the run options: label and the limits text; the
// temperature row is marked by its label.
std::vector<LabelledText> KindRows(const AnalysisLimitsData& limits, int kind, const char** extraLabel) {
  // The kind indexes the array unchecked; WriteLimitsBlock rejects a bad one first. The extra
  // label is not a row: it only takes part in the width of the label column.
  const AnalysisKindLimits& k = limits.kinds[static_cast<std::size_t>(kind)];
  auto field = [&k](int n) { return k.fields[static_cast<std::size_t>(n)]; };
  switch (kind) {
    case kLimitsTransient:
      *extraLabel = "Operating Point Only";
      return {{"Time Range", field(kTranTimeRange)},
              {"Maximum Time Step", field(kTranMaxTimeStep)},
              {"Number of Points", field(kTranPointCount)},
              {"Temperature", field(kTranTemperature)}};
    case kLimitsAc:
      *extraLabel = "State Variables";
      return {{"Frequency Range", field(kAcFrequencyRange)}, {"Number of Points", field(kAcPointCount)},
              {"Temperature", field(kAcTemperature)},        {"Maximum Change %", field(kAcMaxChange)},
              {"Noise Input", field(kAcNoiseInput)},         {"Noise Output", field(kAcNoiseOutput)}};
    case kLimitsDc:
      *extraLabel = "Variable 1 Method";
      return {{"Variable 1 Method", GetSweepMethodName(false, limits.dcSweep1Method)},
              {"Variable 1 Name", field(kDcName1)},
              {"Variable 1 Range", field(kDcRange1)},
              {"Variable 2 Method", GetSweepMethodName(true, limits.dcSweep2Method)},
              {"Variable 2 Name", field(kDcName2)},
              {"Variable 2 Range", field(kDcRange2)},
              {"Temperature", field(kDcTemperature)},
              {"Number of Points", field(kDcPointCount)},
              {"Maximum Change %", field(kDcMaxChange)}};
    default:
      *extraLabel = "State Variables";
      return {{"Fundamental Frequency", field(kDistFundamental)},
              {"Input Source Name", field(kDistInputSource)},
              {"Input Source Amplitude", field(kDistInputAmplitude)},
              {"Output Expression", field(kDistOutputExpression)},
              {"Temperature", field(kDistTemperature)},
              {"Simulation Run Time", field(kDistCycles)},
              {"Delay Before Measurement", field(kDistMaxTimeStep)}};
  }
}

// The heading waits for the first entry in use, so a table with none in use leaves no trace in the
// report. Entries keep their table order.
void WriteSteppingBlock(KeyedFile& file, const SteppingTable& stepping, int kind) {
  bool headed = false;
  const auto& entries = stepping.entries[static_cast<std::size_t>(kind)];
  for (int i = 0; i < kSteppingUserEntries; ++i) {
    const SteppingEntry& e = entries[static_cast<std::size_t>(i)];
    if (!e.InUse()) continue;
    if (!headed) {
      WriteNumericOutputHeading(file, "Stepping Options");
      file.Printf("Stepping is %s\n\n",
                  stepping.simultaneous[static_cast<std::size_t>(kind)] ? "Simultaneous" : "Nested");
      headed = true;
    }
    file.Printf("Step What  %s %s\n", e.name.c_str(), e.parameter.c_str());
    file.Printf("From       %s\n", e.fromText.c_str());
    // A list entry carries its whole list in the From text, so it has no end or step line.
    if (!(e.flags & kStepList)) {
      file.Printf("To         %s\n", e.toText.c_str());
      file.Printf("Step Value %s\n", e.stepText.c_str());
    }
    const char* method = (e.flags & kStepLinear) ? "Linear" : (e.flags & kStepLog) ? "Log" : "List";
    file.Printf("Method     %s\n\n", method);
  }
}

// A line of "groups" cells: before every cell that does not start a line the delimiter,
// "\n" after every full line, and a final "\n" when the last line is not full.
template <class Cell>
void WriteGroupedRows(KeyedFile& file, int count, int groups, char delimiter, Cell cell) {
  // With 5 cells in groups of 2 the lines hold 2, 2 and 1 cells, and the last newline comes from
  // the check after the loop; with 4 cells the loop has already ended the line. The group count
  // must be at least 1, since it is a divisor.
  for (int i = 0; i < count; ++i) {
    if (i % groups != 0) file.Printf("%c", delimiter);
    cell(i);
    if (i % groups == groups - 1) file.Printf("\n");
  }
  if (count % groups != 0) file.Printf("\n");
}

// The floor is also the result for an empty list, so a column keeps a usable width without
// entries.
int LongestText(const std::vector<std::string>& texts, int atLeast) {
  int longest = atLeast;
  for (const std::string& t : texts) longest = std::max(longest, static_cast<int>(t.size()));
  return longest;
}

}  // namespace

NumericOutputState& NumericOutput() {
  (void)g_registered;
  return g_state;
}

// The pointer is not tested here, so the state must hold a file object even while no file is open;
// whether one is open is told by its handle.
KeyedFile& NumericOutputFile() { return *NumericOutput().g_numericOutputFile; }

bool NumericOutputOpen() { return NumericOutputFile().handle != nullptr; }

// True means that a file was open to take the text, so a caller can tell when the text went
// nowhere.
bool WriteRunLogToNumericOutput(std::string_view text) {
  if (!NumericOutputOpen()) return false;
  NumericOutputFile().WriteText(text);
  return true;
}

// The flag is only ever set here, never cleared, so it can gather the outcome of several lines. An
// empty line counts as accepted although nothing is written.
bool WriteReportLine(std::string_view line, bool* numericOutput) {
  if (!NumericOutputOpen()) return false;
  *numericOutput = true;
  if (!line.empty()) NumericOutputFile().WriteText(line);
  return true;
}

std::string NumericOutputFileName(const std::string& circuitPath, int kind) {
  std::string name = circuitPath.empty() ? std::string("Untitled") : circuitPath;
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = FindExtension(name);
  // The dot must come after the last separator; otherwise a dot in a folder name would cut the
  // path short. For a transient run "amp.cir" becomes "amp.TNO" before the default folder is
  // applied.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  const char letter = kind >= 0 && kind < kLimitsKindCount ? kKindLetters[kind] : 'T';
  name += '.';
  name += letter;
  name += "NO";
  InitDefaultPaths(false);  // the data folder is known even before the settings are read
  ApplyDefaultPath(name, kPathData);
  return name;
}

// Built from the transient name whatever analysis runs, so all kinds of a circuit share one lock
// name: "amp.TNO" loses its last three characters and becomes "amp.lock".
std::string NumericOutputLockName(const std::string& circuitPath) {
  std::string name = NumericOutputFileName(circuitPath, kLimitsTransient);
  name.resize(name.size() - 3);  // "TNO"
  return name + "lock";
}

// An output still open is closed first, since there is a single shared file object. A non-zero
// result means that no file is open, that the failure has been noted and that removal of the named
// file was attempted.
MessageId CreateNumericOutputFile(const std::string& circuitPath, int kind) {
  KeyedFile& file = NumericOutputFile();
  file.Close();
  const std::string name = NumericOutputFileName(circuitPath, kind);
  // The data folder lives in the user folder, which may not have it yet.
  std::error_code ec;
  // The error code is not examined, because a folder that could not be made shows up as a failure
  // of Create below.
  std::filesystem::create_directories(std::filesystem::path(name).parent_path(), ec);
  // Cleared before Create, so a failure of the previous output cannot hide one of this output.
  NumericOutput().writeFailure = kMsgOk;
  MessageId r = file.Create(name);
  if (r) {
    file.Close();
    NoteNumericOutputWriteFailure(name, r);
    // An older output of the name must not pass for this run's.
    std::filesystem::remove(name, ec);
  }
  return r;
}

// Closing when nothing is open is a success. The result covers only the close itself; an earlier
// failure stays available from NumericOutputWriteFailure.
MessageId CloseNumericOutputFile() {
  KeyedFile& file = NumericOutputFile();
  if (!file.handle) return kMsgOk;
  // Copied first, so the failure report does not depend on what Close leaves in the file object.
  const std::string name = file.fileName;
  const MessageId r = file.Close();
  if (r) NoteNumericOutputWriteFailure(name, r);
  return r;
}

MessageId NumericOutputWriteFailure() { return NumericOutput().writeFailure; }

// Only the first failure of an output is kept and reported, so a full disk does not raise a
// message for every later write.
void NoteNumericOutputWriteFailure(const std::string& path, MessageId cause) {
  if (NumericOutput().writeFailure) return;
  // A missing cause is stored as a general code, because a zero here would leave the guard above
  // open. It is set before reporting, so a nested call returns at once.
  NumericOutput().writeFailure = cause ? cause : kMsgFileNotWritten;
  ReportWriteFailure(path, cause);
}

// An output of at most two bytes counts as empty. If the path does not resolve or the size cannot
// be read, nothing is deleted.
void DeleteEmptyNumericOutput(const std::string& circuitPath, int kind) {
  std::string name = NumericOutputFileName(circuitPath, kind);
  if (ResolveFilePath(name, kPathData)) return;
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  if (!ec && size <= 2) std::filesystem::remove(name, ec);
}

// The underline has one sign per byte of the text, and the leading newline separates the block
// from what precedes it.
void WriteNumericOutputHeading(KeyedFile& file, const std::string& text) {
  file.Printf("\n%s\n%s\n", text.c_str(), std::string(text.size(), '=').c_str());
}

// An unknown kind writes nothing at all. The Monte Carlo part needs its enabled flag, and the
// stepping part is left out when the pointer is null.
void WriteLimitsBlock(KeyedFile& file, const AnalysisLimitsData& limits, int kind,
                      const MonteCarloListing& monteCarlo, const SteppingTable* stepping) {
  if (kind < 0 || kind >= kLimitsKindCount) return;
  const AnalysisKindLimits& k = limits.kinds[static_cast<std::size_t>(kind)];
  WriteNumericOutputHeading(file, "Limits");
  const char* extra = "";
  const std::vector<LabelledText> rows = KindRows(limits, kind, &extra);
  // The column must also fit a label printed after the rows: for a transient analysis "Operating
  // Point Only" has 20 characters, while the longest row label, "Maximum Time Step", has 17.
  int width = static_cast<int>(std::string(extra).size());
  for (const LabelledText& row : rows) width = std::max(width, static_cast<int>(std::string(row.label).size()));
  auto print = [&file, width](const char* label, const std::string& value) {
    file.Printf("%-*s %s\n", width, label, value.c_str());
  };
  for (const LabelledText& row : rows) {
    // The row is recognised by its label text, so renaming the label in KindRows would silently
    // lose the method word here.
    if (std::string(row.label) == "Temperature")
      file.Printf("%-*s %s%s\n", width, row.label, TemperatureMethodWord(k.temperatureMethod), row.value.c_str());
    else
      print(row.label, row.value);
  }
  print("Run Options", RunOptionName(k.runOption));
  if (kind == kLimitsTransient || kind == kLimitsAc) {
    print("State Variables", StateVariablesName(k.stateVariables));
    if (kind == kLimitsAc) print("Frequency Step", GetSweepMethodName(false, limits.acSweepMethod));
    print("Operating Point", OnOff(k.optionFlags & kOptionOperatingPoint));
    if (kind == kLimitsTransient) print("Operating Point Only", OnOff(k.optionFlags & kOptionOperatingPointOnly));
  }
  if (monteCarlo.enabled) {
    WriteNumericOutputHeading(file, "Monte Carlo Options");
    file.Printf("Distribution to Use: %s\n", DistributionName(monteCarlo.distribution));
    file.Printf("Number of Runs       %s\n", monteCarlo.runs.c_str());
    if (!monteCarlo.reportWhen.empty()) file.Printf("Report When          %s\n", monteCarlo.reportWhen.c_str());
  }
  if (stepping) WriteSteppingBlock(file, *stepping, kind);
}

void WriteWarningsBlock(KeyedFile& file, const std::vector<NumericOutputWarning>& warnings) {
  if (warnings.empty()) return;
  WriteNumericOutputHeading(file, "Warnings");
  // Kind 3 gets no line here; WriteTemperatureWarnings prints those from the same kind of list.
  for (const NumericOutputWarning& w : warnings) {
    switch (w.kind) {
      case 1:
        file.Printf("Warning unknown parameter %s in model %s.\n", w.name.c_str(), w.modelName.c_str());
        break;
      case 2:
        file.Printf("Warning duplicated parameter %s in model %s.\n", w.name.c_str(), w.modelName.c_str());
        break;
      case 4: file.Printf("Warning unknown .options parameter %s.\n", w.name.c_str()); break;
      // Both range warnings share one format: kind 5 gives "too small(min=...)" and kind 6 "too
      // big(max=...)". The newline is held back so that the source file can follow on the same
      // line.
      case 5:
      case 6:
        file.Printf("Warning parameter %s=%s is too %s(%s=%s) in model %s.", w.name.c_str(), w.valueText.c_str(),
                    w.kind == 5 ? "small" : "big", w.kind == 5 ? "min" : "max", w.limitText.c_str(),
                    w.modelName.c_str());
        if (!w.sourceFile.empty()) file.Printf(" From File %s", w.sourceFile.c_str());
        file.Printf("\n");
        break;
      default: break;
    }
  }
  file.Printf("\n");
}

void WriteTemperatureWarnings(KeyedFile& file, const std::vector<NumericOutputWarning>& warnings) {
  if (warnings.empty()) return;
  file.Printf("\n");
  bool any = false;
  const char* text = FindStringText(kMsgTemperatureWarning);
  for (const NumericOutputWarning& w : warnings) {
    // Without the string-table row there is no format to print with, so the warning is skipped and
    // the closing check line is not written either.
    if (w.kind != 3 || !text) continue;
    // The row's own text is a format of the program; the subjects are its arguments.
    file.Printf(text, w.modelName.c_str(), w.value);  // NOLINT: the format is a string-table row
    any = true;
  }
  if (any)
    if (const char* check = FindStringText(kMsgCheckTemperature)) file.Printf("%s", check);
}

// Blanks around each label line are removed and blank lines dropped, so centring and width depend
// on the visible text alone.
void WriteBranchBannerFrame(KeyedFile& file, const std::vector<std::string>& labelLines,
                            const std::string& oneLineLabel, int width) {
  std::vector<std::string> lines;
  for (std::string line : labelLines) {
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, last - first + 1));
  }
  // Aims at a frame two thirds of the page wide, with 8 characters for the "*** " and " ***"
  // edges: width 80 gives 53 - 8 = 45 inside. A longer line widens the frame rather than being
  // cut.
  int inner = 2 * width / 3 - 8;
  for (const std::string& line : lines) inner = std::max(inner, static_cast<int>(line.size()));
  inner = std::max(inner, 0);
  const std::string stars(static_cast<std::size_t>(inner + 8), '*');
  file.Printf("\n\n%s\n", stars.c_str());
  for (const std::string& line : lines) {
    // Only the left blanks are computed; the padded print fills the right. In 45 places a
    // 6-character line gets 19 blanks before it and 20 after.
    const std::string centred(static_cast<std::size_t>((inner - static_cast<int>(line.size())) / 2), ' ');
    file.Printf("*** %-*s ***\n", inner, (centred + line).c_str());
  }
  file.Printf("%s\n", stars.c_str());
  if (!oneLineLabel.empty()) file.Printf("\n%s\n", oneLineLabel.c_str());
}

std::string FormatOperatingPointValue(double value, const NumberFormat& format) {
  char text[50];
  FormatNumber(text, sizeof text, value, format.digits, format.kind, kFormatKeepZeros | kFormatSignBlank);
  return text;
}

// The values are formatted before anything is laid out, because the column widths come from the
// finished texts. Voltages and currents share their widths and group count, so both tables line
// up; the digital table has its own.
void WriteOperatingPointTables(KeyedFile& file, const OperatingPointTables& tables,
                               const NumberFormat& format, char delimiter, int width) {
  std::vector<std::string> voltages, currents;
  for (double v : tables.nodeVoltages) voltages.push_back(FormatOperatingPointValue(v, format));
  for (double i : tables.inductorCurrents) currents.push_back(FormatOperatingPointValue(i, format));
  int valueWidth = std::max(LongestText(voltages, 0), LongestText(currents, 0));
  if (valueWidth <= 10) valueWidth = kMinimumValueWidth;
  const int labelWidth =
      std::max(LongestText(tables.nodeNames, kMinimumLabelWidth), LongestText(tables.inductorNames, kMinimumLabelWidth));
  // The 3 stands for the delimiter inside a group, the blank after the value and the delimiter
  // between groups. With width 80, labels of 8 and values of 11 this is 80 / 22 = 3 groups. A
  // narrow page still gets one, which also keeps the divisor in WriteGroupedRows from being zero.
  const int groups = std::max(1, width / (labelWidth + valueWidth + 3));
  file.Printf("\n");

  // The shorter list sets the count, so a name without a value, or the reverse, is never indexed.
  const int nodes = static_cast<int>(std::min(tables.nodeNames.size(), voltages.size()));
  if (nodes > 0) {
    WriteNumericOutputHeading(file, "DC Operating Point Voltages");
    // The column titles repeat once per group in use: two nodes on a three-group page get two
    // pairs of titles.
    for (int g = 0; g < std::min(nodes, groups); ++g) {
      if (g > 0) file.Printf("%c", delimiter);
      file.Printf("%-*.*s%c%*.*s ", labelWidth, labelWidth, "Node", delimiter, valueWidth, valueWidth, "Voltage");
    }
    file.Printf("\n");
    WriteGroupedRows(file, nodes, groups, delimiter, [&](int i) {
      const std::string& name = tables.nodeNames[static_cast<std::size_t>(i)];
      file.Printf("%-*.*s%c%*s ", labelWidth, labelWidth, name.c_str(), delimiter, valueWidth,
                  voltages[static_cast<std::size_t>(i)].c_str());
    });
    file.Printf("\n");
  }

  const int inductors = static_cast<int>(std::min(tables.inductorNames.size(), currents.size()));
  if (inductors > 0) {
    WriteNumericOutputHeading(file, "DC Operating Point Inductor Current");
    for (int g = 0; g < std::min(inductors, groups); ++g) {
      if (g > 0) file.Printf("%c", delimiter);
      file.Printf("%*.*s%c%*.*s ", labelWidth, labelWidth, "Inductor", delimiter, valueWidth, valueWidth, "Current");
    }
    file.Printf("\n");
    WriteGroupedRows(file, inductors, groups, delimiter, [&](int i) {
      const std::string& name = tables.inductorNames[static_cast<std::size_t>(i)];
      const std::string& value = currents[static_cast<std::size_t>(i)];
      file.Printf("%-*.*s%c%*.*s ", labelWidth, labelWidth, name.c_str(), delimiter, valueWidth, valueWidth,
                  value.c_str());
    });
    file.Printf("\n");
  }

  const int digital = static_cast<int>(std::min(tables.digitalNames.size(), tables.digitalStates.size()));
  if (digital > 0) {
    const int digitalLabel = LongestText(tables.digitalNames, kMinimumLabelWidth);
    // A state takes 5 places instead of a number's width, so more groups fit: labels of 8 on width
    // 80 give 80 / 16 = 5.
    const int digitalGroups = std::max(1, width / (digitalLabel + 8));
    WriteNumericOutputHeading(file, "DC Operating Point Digital States");
    for (int g = 0; g < std::min(digital, digitalGroups); ++g) {
      if (g > 0) file.Printf("%c", delimiter);
      file.Printf("%-*.*s%c%*.*s", digitalLabel, digitalLabel, "Node", delimiter, kDigitalStateWidth,
                  kDigitalStateWidth, "State");
    }
    file.Printf("\n");
    WriteGroupedRows(file, digital, digitalGroups, delimiter, [&](int i) {
      // The state is a single character, so it is given a terminator to be printed as a string
      // padded to the width of "State".
      const char state[2] = {tables.digitalStates[static_cast<std::size_t>(i)], '\0'};
      file.Printf("%-*.*s%c%-*.*s", digitalLabel, digitalLabel, tables.digitalNames[static_cast<std::size_t>(i)].c_str(),
                  delimiter, kDigitalStateWidth, kDigitalStateWidth, state);
    });
    file.Printf("\n");
  }
}

}  // namespace qv
