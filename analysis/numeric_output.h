#pragma once
// The numeric output file of an analysis run: a plain text report beside the circuit (the
// circuit's name with the extension "TNO", "ANO", "DNO" or "WNO" in the data folder). One
// file is open at a time. This header holds the file, the per-kind settings that say what
// goes into it, and the blocks that need nothing of the plot documents: headings, the
// Limits block, the model warning lines, the framed branch banner and the DC operating
// point tables. The analysis document decides when each is written.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/limits_data.h"
#include "core/font_spec.h"
#include "core/keyed_file.h"
#include "core/message_id.h"
#include "core/number_format.h"

namespace qv {

struct SteppingTable;

// What one analysis kind writes into its numeric output (kept with the circuit).
struct NumericOutputSettings {
  // Header banner texts; a line break is the two characters backslash and "n".
  std::string headerLeft = "$QV\\n$user\\n$company\\n$Analysis of $name";
  std::string headerCenter;
  std::string headerRight;
  char delimiter = ' ';
  // Flags (0 or 1; ints so the circuit file's key tables store them directly).
  int write = 1;                 // "Num Out Write": nothing is written when off
  int writeModels = 1;           // model parameter listings
  int writeLimits = 1;           // the Limits block
  int writeValues = 1;           // the curve value tables
  int writeOperatingPoint = 1;   // operating point tables and device reports
  int writeZeroModels = 1;       // listings include zero-valued parameters
  int writeUndefinedModels = 1;  // listings include parameters not given
  FontSpec font{-13, 0, 0, 0};       // font of the window that shows the file
};

// The one open file and the run flags of the writer.
struct NumericOutputState {
  std::unique_ptr<KeyedFile> g_numericOutputFile = std::make_unique<KeyedFile>();
  // Value tables are due: some limits row of the run asks for numeric output.
  bool g_numericOutputValuesPending = false;
  // A message was routed into the file during the run.
  bool g_numericOutputMessagesWritten = false;
  // The operating-point value format (the preferences fill it).
  NumberFormat operatingPointFormat;
  // The first failure to create or write this run's file (0: none), reported once; the
  // file then holds nothing that may be shown as the run's output.
  MessageId writeFailure = 0;
};
NumericOutputState& NumericOutput();
KeyedFile& NumericOutputFile();
bool NumericOutputOpen();

// One line of a run's non-convergence report: written to the numeric output when it is
// open (numericOutput set: the report then carries its header); false when no report file
// is open and nothing is written. An empty line only asks.
bool WriteReportLine(std::string_view line, bool* numericOutput);

// A run-log message into the numeric output when it is open; false otherwise.
bool WriteRunLogToNumericOutput(std::string_view text);

// The file name of a circuit's numeric output: the circuit's base name with the kind's
// letter and "NO" as extension, in the data folder.
std::string NumericOutputFileName(const std::string& circuitPath, int kind);
// The lock file of the circuit's outputs (its base name with "lock" as extension, in the
// data folder): a run holds it while it writes and shows its outputs (core/output_lock.h).
std::string NumericOutputLockName(const std::string& circuitPath);
// Creates (empties) the file; the data folder is made when it is missing. On failure the
// file object is closed, the failure reported naming the file, an older file of the name
// removed where it can be, and the error returned.
MessageId CreateNumericOutputFile(const std::string& circuitPath, int kind);
// Closes the file; a write that failed meanwhile (full disk, file-size limit) is reported
// naming the file and returned.
MessageId CloseNumericOutputFile();
// The failure kept since the file was last created (0 when every write succeeded).
MessageId NumericOutputWriteFailure();
// Reports and keeps a failure to write the numeric output named path (its first only).
void NoteNumericOutputWriteFailure(const std::string& path, MessageId cause);
// Deletes the circuit's numeric output of the kind when it holds at most 2 bytes.
void DeleteEmptyNumericOutput(const std::string& circuitPath, int kind);

// "\n", the text, a line of "=" as long as the text, "\n".
void WriteNumericOutputHeading(KeyedFile& file, const std::string& text);

// The Monte Carlo options the Limits block lists.
struct MonteCarloListing {
  bool enabled = false;
  int distribution = 1;  // 1 Gauss, 2 Uniform, 3 Worst Case
  std::string runs;
  std::string reportWhen;
};

// The Limits block of the kind: the limits texts, run options, Monte Carlo options and
// the stepping entries in use (stepping may be null).
void WriteLimitsBlock(KeyedFile& file, const AnalysisLimitsData& limits, int kind,
                      const MonteCarloListing& monteCarlo, const SteppingTable* stepping);

// One model warning as the Warnings block writes it.
struct NumericOutputWarning {
  int kind = 0;             // 1 unknown parameter, 2 duplicated, 3 negative junction
                            // potential, 4 unknown option
  std::string name;         // parameter or option name
  std::string modelName;
  double value = 0.0;       // kind 3: the temperature
  // Kinds 5 (too small) and 6 (too large), a value outside the model limits: the value and
  // the limit as text, and the library file the model came from (empty: the circuit).
  std::string valueText;
  std::string limitText;
  std::string sourceFile;
};
// The Warnings block (nothing for an empty list); kind 3 is left to the end of the run.
void WriteWarningsBlock(KeyedFile& file, const std::vector<NumericOutputWarning>& warnings);
// The end-of-run lines of the kind-3 warnings.
void WriteTemperatureWarnings(KeyedFile& file, const std::vector<NumericOutputWarning>& warnings);

// The framed banner of a run branch: the label's lines centred in a frame of stars, then
// the one-line label. Width is the output width (WIDTH).
void WriteBranchBannerFrame(KeyedFile& file, const std::vector<std::string>& labelLines,
                            const std::string& oneLineLabel, int width);

// The data of the DC operating point tables.
struct OperatingPointTables {
  std::vector<std::string> nodeNames;  // analog nodes 1..N
  std::vector<double> nodeVoltages;
  std::vector<std::string> inductorNames;
  std::vector<double> inductorCurrents;
  std::vector<std::string> digitalNames;
  std::vector<char> digitalStates;     // one state character per digital node
};
void WriteOperatingPointTables(KeyedFile& file, const OperatingPointTables& tables,
                               const NumberFormat& format, char delimiter, int width);
// An operating-point value as the tables write it: the format's digits and kind, trailing
// zeros kept and a blank before positive values.
std::string FormatOperatingPointValue(double value, const NumberFormat& format);

}  // namespace qv
