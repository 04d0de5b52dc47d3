#pragma once
// The analysis statement writers: from the analysis settings of a circuit (limits texts,
// curve rows, stepping entries, watch lists) the SPICE statements .TRAN, .AC, .NOISE, .DC,
// .TEMP, .STEP, .WATCH, .PRINT and .PLOT in one of the SPICE dialects, and the write-back
// that replaces a SPICE text's analysis statements of the current kind by them. What the
// writers put down, the analysis statements read back to the same settings (within what
// the dialect can say: SPICE 2G, SPICE3 and HSPICE have no logarithmic or list DC sweep,
// and SPICE3 and HSPICE keep the temperature in .OPTIONS).
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct AnalysisKindLimits;
struct ExpansionCircuit;
struct AnalysisLimitsData;
struct SteppingEntry;
struct SteppingTable;
class TextBuffer;

struct AnalysisWriteContext {
  int dialect = 0;            // 19601 SPICE 2G, 19602 PSpice, 19603 SPICE3, 19604 HSPICE
  int lineWidth = 80;         // .PRINT / .PLOT lines longer than it continue on "+ " lines
  // The circuit whose definitions an output expression is expanded with in scope 1
  // (PSpice, SPICE3, HSPICE); null: the expression as written.
  ExpansionCircuit* circuit = nullptr;
};

std::string FormatTranStatement(const AnalysisKindLimits& transient);
std::string FormatAcStatement(const AnalysisLimitsData& limits);
std::string FormatNoiseStatement(const AnalysisLimitsData& limits, int dialect);
std::string FormatDcStatement(const AnalysisLimitsData& limits, int dialect);
// ".TEMP ..." of a list (commas become blanks) or of a range "high,low[,step]".
std::string FormatTempStatement(bool list, const std::string& text);
// ".STEP ..." of an entry in use; empty for one not in use.
std::string FormatStepStatement(const SteppingEntry& entry);
// ".WATCH KIND expressions"; empty when the kind's list is empty.
std::string FormatWatchStatement(const AnalysisLimitsData& limits, int kind);
// ".PRINT" / ".PLOT" of the kind's rows of one group ('0' for printed rows without a
// group); empty when no row is written. lineCounter counts the continuation lines.
std::string FormatPrintPlotStatement(const AnalysisLimitsData& limits, int kind, const AnalysisWriteContext& context,
                                     bool print, int& lineCounter, char group);
// An output expression in the dialect: node names, suffix forms (DB(V(2)) becomes VDB(2)),
// function names; a result that is not one call is put in parentheses.
std::string FormatOutputVariable(bool first, const std::string& expression, const std::string& prefix,
                                 const AnalysisWriteContext& context, bool noise);
std::string TranslateExpressionForDialect(const std::string& expression, int dialect, bool bracketNodes);
// Whether the AC rows that are plotted name INOISE or ONOISE.
bool RowsNameNoise(const AnalysisLimitsData& limits, int kind, const AnalysisWriteContext& context);

// The statements of the kind, each ending in CR LF; noisePresent adds .NOISE to an AC run.
std::string AnalysisStatementsText(const AnalysisLimitsData& limits, const SteppingTable* stepping, int kind,
                                   const AnalysisWriteContext& context, bool noisePresent);

// Replaces the analysis statements of the kind in a SPICE text (outside .SUBCKT
// definitions): every line of each statement is removed, comment and empty lines inside
// it excepted, and the new statements are put before the .END line (at the end without
// one). In SPICE3 and HSPICE the temperature goes into an .OPTIONS TEMP= instead. 0, or
// 15002 when the text cannot be read.
MessageId WriteBackAnalysisLimits(TextBuffer& text, const AnalysisLimitsData& limits, const SteppingTable* stepping,
                                  int kind, const AnalysisWriteContext& context);

}  // namespace qv
