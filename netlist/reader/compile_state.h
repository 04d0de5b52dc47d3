#pragma once
// The circuit compiler's globals, grouped in one record. A compile runs on the one user
// interface thread and its globals are valid for that one compile; ResetCompileState
// (registered with the state registry) returns them to their start-up values for tests.
#include <array>
#include <string>
#include <vector>

#include "core/token_list.h"
#include "netlist/reader/netlist_source.h"

namespace qv {

struct CompileDocument;  // netlist/compile_pipeline.h

inline constexpr int kIncludeStackSize = 16;     // row 0 the outer text, rows 1..15 includes
inline constexpr int kMaxIncludeDepth = kIncludeStackSize - 1;

// Where the first error of a compile came from, so that the message box can lead the
// user there. Kind 3: a line of a text page or file.
struct ErrorSourceRecord {
  int kind = 0;                   // 0 none, 3 a statement of a netlist source
  const void* document = nullptr;
  int windowKind = 0;             // 2 when the source is a file
  int line = 0;                   // statement start line, from 0
  int page = 0;
  std::string fileName;
  const void* part = nullptr;     // kind 1: the part on a schematic page
};

struct CompileState {
  // Compile pipeline.
  bool g_labelsRenamed = false;      // the user agreed to rename parts after an illegal label
  bool g_groundFound = false;        // a ground part or a node 0 was met
  bool g_lookupCompile = false;      // a translation, lookup or evaluation compile runs
  bool g_quietPrepare = false;       // definition errors give their codes without messages
  int g_prepareMode = 0;             // PrepareCircuit's mode: 0 runs and look-ups, 2 formulas
  bool g_translationMode = false;    // a netlist writer compiles for translation
  double g_gminResistance = 0.0;     // 1 / GMIN, set before flattening
  double g_maxTimeStep = 0.0;        // the MAXTIMESTEP option
  bool g_loadOperatingPoint = false;     // .LOADOP seen
  bool g_skipInductorLoopCheck = false;  // .SKIP_L_LOOP seen
  int g_stateCount = 0;              // integration states of the built devices
  bool g_noAnalogNodes = false;      // the compiled circuit has no analog node
  const void* g_currentCompilePart = nullptr;  // the part whose builder runs

  // Netlist reader.
  std::array<NetlistSource, kIncludeStackSize> g_includeStack;
  int g_includeDepth = -1;           // index of the current row; -1 the reader is idle
  bool g_keepStatementCase = false;  // the part attribute dialog is open
  bool g_keepRawStatements = false;  // raw reads keep their comments
  int g_defaultSpiceDialect = kDialectUndetermined;  // the program-wide preference
  TokenList g_statementTokens;       // the shared statement token list

  // Statement dispatch.
  int g_currentScope = 1;            // 1 the circuit itself; 0 the global include file
  const void* g_currentStatementPart = nullptr;  // the part an element handler creates
  bool g_operatingPointRequested = false;  // .OP seen
  bool g_tranStatementSeen = false;        // .TRAN seen

  ErrorSourceRecord g_errorSource;

  // Compile pipeline and device builders.
  CompileDocument* g_currentCircuitDoc = nullptr;  // the circuit being compiled
  int g_pinNodes[4] = {0, 0, 0, 0};  // nodes of pins 0..3 of g_currentCompilePart
  bool g_errorSourceOff = false;     // recording of error sources switched off
};

CompileState& Compile();

// Returns every field to its start-up value, closing the include stack's sources.
void ResetCompileState();

// The current row of the include stack, or null while the reader is idle.
NetlistSource* CurrentSource();

}  // namespace qv
