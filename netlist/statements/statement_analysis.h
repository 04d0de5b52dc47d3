#pragma once
// The analysis statements of a SPICE text: .TRAN, .AC, .NOISE, .DC, .TF, .SENS, .TEMP,
// .STEP, .WATCH, .PRINT, .PLOT, .TR, .IC and .NODESET. They create no parts. They fill the
// analysis settings of the circuit's analysis document (limits texts, curve rows, stepping
// entries, watch lists) the way the Analysis Limits window does, and collect initial
// conditions, node sets and time-step limits for the solver.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct AnalysisLimitsData;
struct CompileDocument;
struct DeviceInstance;
class HistoryList;
struct SteppingTable;

inline constexpr MessageId kMsgDistoInPrint = 10911;          // "%WCan't use DISTO in print/plot statement."
inline constexpr MessageId kMsgIllegalAnalysisType = 10917;   // "%EIllegal analysis type %s."
inline constexpr MessageId kMsgNodeNotDefined = 10924;        // "%ENode not defined."
inline constexpr MessageId kMsgExpectingDigitalState = 10925; // "%EExpecting a digital state but found '%s'."
inline constexpr MessageId kMsgInductorNotDefined = 10926;    // "%EInductor not defined."
inline constexpr MessageId kMsgExpectingValue = 10927;        // "%EExpecting a value but found '%s'."
inline constexpr MessageId kMsgSecondTr = 10940;              // "%ECan't have more than one .TR statement."
inline constexpr MessageId kMsgMissingValues = 10941;         // "%EMissing values."
inline constexpr MessageId kMsgTimesNotIncreasing = 10942;    // "%ETime values must be in increasing order."
inline constexpr MessageId kMsgStepNotPositive = 10943;       // "%EMaximum time step values must be > 0."
inline constexpr MessageId kMsgNegativeTime = 10944;          // "%ETime values must be >= 0."
inline constexpr MessageId kMsgIllegalWatchChar = 10950;      // "%EIllegal character in .Watch %c."

inline constexpr int kSensitivityOutputs = 10;

// What analysis statements fill. The analysis document owns the limits and the stepping
// entries; the circuit document owns the sensitivity outputs, the transfer function's
// input source and its output history. Null pointers: those statements change nothing.
struct AnalysisStatementTarget {
  AnalysisLimitsData* limits = nullptr;
  SteppingTable* stepping = nullptr;
  std::array<std::string, kSensitivityOutputs> sensitivityOutputs;
  std::string transferFunctionInput;
  HistoryList* transferFunctionOutputs = nullptr;
  // The Monte Carlo options of the kinds 0 to 3 that .MC sets: the option word
  // (distribution in bits 0-1, 0x1000 on), the runs and seed texts and the zero-tolerance
  // curve. Null: .MC changes nothing.
  std::array<int, 4>* monteCarloFlags = nullptr;
  std::array<std::string, 4>* monteCarloRuns = nullptr;
  std::array<std::string, 4>* monteCarloSeed = nullptr;
  std::array<int, 4>* monteCarloZeroTolerance = nullptr;
  std::array<std::string, 4>* monteCarloReportWhen = nullptr;
  // Set while a stepped run compiles the circuit again: the analysis settings are then
  // neither reset nor changed by the statements.
  bool regenerating = false;
};

// The target of the circuit being compiled (Compile().g_currentCircuitDoc->analysis).
AnalysisStatementTarget* CurrentAnalysisTarget();

// Entry types of the initial-condition table.
inline constexpr std::int16_t kInitialCondition = 1;
inline constexpr std::int16_t kNodeSet = 2;

// One initial condition or node set: "V" a node voltage (node2 0 when absent), "I" an
// inductor current, "D" a digital node state.
struct InitialConditionEntry {
  char letter = 'V';
  double value = 0.0;
  std::int16_t digitalState = 0;
  const DeviceInstance* inductor = nullptr;
  int node1 = 0;
  int node2 = 0;
  std::int16_t type = kInitialCondition;
};

// A .IC or .NODESET statement kept until the devices are built, with where it came from.
struct DeferredStatement {
  std::string text;
  int scope = 1;
  int line = 0;
  int page = 0;
  std::string fileName;
  const void* document = nullptr;
  bool fromFile = false;
};

struct TimeStepLimit {
  double maxStep = 0.0;
  double time = 0.0;
};

struct AnalysisStatementState {
  // Reader state, emptied with the reader: the print/plot row counter of the transient,
  // AC and DC kinds and the print/plot statement counter.
  std::array<int, 3> g_printRowCounters{};
  int g_printPlotStatements = 0;
  std::vector<DeferredStatement> g_deferredStatements;
  // Results for the run.
  std::vector<InitialConditionEntry> g_initialConditions;
  bool g_initialConditionsGiven = false;
  bool g_nodeSetsGiven = false;
  std::vector<TimeStepLimit> g_timeStepLimits;
  int g_textDialect = 0;  // the SPICE dialect of the text last read (0 before any)
};
AnalysisStatementState& AnalysisStatements();

// The handlers, entered through the dot-command table with the whole statement.
MessageId HandleTranStatement(const char* statement);
MessageId HandleAcStatement(const char* statement);
MessageId HandleNoiseStatement(const char* statement);
MessageId HandleDcStatement(const char* statement);
MessageId HandleTfStatement(const char* statement);
MessageId HandleSensStatement(const char* statement);
MessageId HandleTempStatement(const char* statement);
MessageId HandleStepStatement(const char* statement);
// .MC runs [GAUSS | UNIFORM | WCASE] [SEED=n] [ZERO] [REPORT condition]: Monte Carlo on
// for every kind; the condition is the rest of the statement.
MessageId HandleMonteCarloStatement(const char* statement);
MessageId HandleWatchStatement(const char* statement);
MessageId HandlePrintStatement(const char* statement);
MessageId HandlePlotStatement(const char* statement);
MessageId HandleTrStatement(const char* statement);
MessageId HandleIcStatement(const char* statement);

// Installs the handlers above in the dot-command table and empties the reader state with
// every reader reset (program start).
void InstallAnalysisStatementHandlers();

// Everything above and the options, global include and text page steps at once: the
// dot-command handlers, the definition statements' SPICE_FORMAT parse, and the compile
// pipeline's steps for text pages, QVLT.INC, global settings, the SPICE text pass, both
// .OPTIONS passes, .IC / .NODESET and the initial-condition table (program start).
void InstallStatementCompileSteps();

// Helpers over the statement token list (Compile().g_statementTokens, split by the
// handler):
// One DC sweep variable from the token index: method word, the variable (a source, TEMP,
// PARAM name, or model type, model name and "(" parameter ")"), LIST or start, stop and
// step. Fills the name and range texts and the method (1 linear, 2 log, 3 list); for
// variable 1 also the number of points. Returns the index after the values.
int ParseDcSweepVariable(int index, std::string& name, std::string& range, std::int32_t& method,
                         bool firstVariable);
// The tokens from the index, "," tokens skipped, up to the first token beginning with a
// letter, joined with ","; end receives the index where it stopped.
std::string JoinListValues(int index, int* end = nullptr);
// One output variable of .PRINT or .PLOT from the index: VDB(2) reads as DB(V(2)),
// IP(R1) as PH(I(R1)), INOISE(DB) as DB(INOISE); "[" and "]" are dropped. Returns the
// index after the variable.
int ParseOutputVariable(std::string& result, int index);

// .TR pairs {maximum time step, time}; the statement is split with flag 2 (SPICE text)
// or without it (schematic text pages). 0 or 15055 after a report.
MessageId ParseTimeStepLimits(const char* statement, bool spiceText);

// Modes of ProcessInitialConditions.
inline constexpr int kIcEmptyList = 1;
inline constexpr int kIcDefer = 2;
inline constexpr int kIcBuild = 3;
inline constexpr int kIcFree = 4;
// Mode 2 keeps a statement (upper-cased, line breaks turned into blanks) with its scope;
// mode 3 builds the initial-condition table from the kept statements and the capacitors
// and inductors with initial values (after the devices are built) and hands it to the
// solver; modes 1 and 4 drop the kept statements. 0, 15002, or 15055 after a report.
MessageId ProcessInitialConditions(int mode, const char* statement, int scope);

// The compile step of mode 3 (installed as the pipeline's processInitialConditions).
MessageId BuildInitialConditions(CompileDocument& document);

// The tables a compile fills for its run, emptied when a compile prepares (time-step
// limits, kept statements).
void ClearAnalysisStatementTables();

// The SPICE text pass with the steps that concern the analysis document: the stepping
// entries, watch list and limits are reset before the text is read (unless the circuit
// is being regenerated); afterwards print and plot rows are merged, the transient kind is
// set to "operating point only" when .OP came without .TRAN, the current kind gets its
// default rows, and the default model library is attached. Installed as the pipeline's
// readSpiceText step.
MessageId ReadSpiceTextWithAnalysis(CompileDocument& document);

}  // namespace qv
