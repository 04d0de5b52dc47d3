/*
 * Holds the tables that lead from a command word or element letter to the function that runs the
 * statement, with the calls that look up and replace their handlers. The few handlers defined here
 * set a flag in the shared compile state or accept the statement without effect. Most other rows
 * start with HandleNotSupportedYet, and the module that implements a statement swaps its own
 * handler in before statements are read.
 */
#include "netlist/reader/statement_tables.h"

#include <cstring>

#include "netlist/reader/compile_state.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_include.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

MessageId AcceptWithoutEffect(const char*) { return kMsgOk; }

// The statement's text is not looked at; its presence sets the flag, and nothing here clears it
// again.
MessageId HandleOp(const char*) {
  Compile().g_operatingPointRequested = true;
  return kMsgOk;
}

MessageId HandleLoadop(const char*) {
  Compile().g_loadOperatingPoint = true;
  return kMsgOk;
}

MessageId HandleSkipLLoop(const char*) {
  Compile().g_skipInductorLoopCheck = true;
  return kMsgOk;
}

// Both are compile-time constants, so the tables below are filled before any run-time
// initialisation of globals. A handler installed at program start therefore cannot be overwritten
// by the table's own initial values.
constexpr StatementHandler kPending = &HandleNotSupportedYet;
constexpr StatementHandler kNoEffect = &AcceptWithoutEffect;

}  // namespace

// Flags add up the kDot values: 7 is text pages, SPICE text and bodies (1 + 2 + 4), 3 is the first
// two. The number of rows must equal kDotCommandCount, since a missing row would have a null name,
// which FindDotCommandRow would compare.
DotCommandEntry DotCommandTable[kDotCommandCount] = {
    {"MODEL", 7000, 7, 0, kPending, 0},
    {"DC", 7001, 2, 0, kPending, 0},
    {"OP", 7002, 2, 0, &HandleOp, 0},
    {"TF", 7023, 2, 0, kPending, 0},
    {"NODESET", 7003, 7, 0, kPending, 0},
    {"SENS", 7027, 2, 0, kPending, 0},
    {"PROBE", 0, 2, 0, kNoEffect, 0},
    {"INC", 7016, 7, 0, &HandleIncludeStatement, 0},
    {"INCLUDE", 7016, 7, 0, &HandleIncludeStatement, 0},
    {"LIB", 7015, 3, 0, kPending, 0},
    {"LIBRARY", 7015, 3, 0, kPending, 0},
    {"AC", 7004, 2, 0, kPending, 0},
    {"NOISE", 7005, 2, 0, kPending, 0},
    {"DISTO", 0, 2, 0, kNoEffect, 0},
    {"TRAN", 7006, 2, 0, kPending, 0},
    {"IC", 7007, 7, 0, kPending, 0},
    {"FOUR", 0, 2, 0, kNoEffect, 0},
    {"PRINT", 7008, 2, 0, kPending, 0},
    {"WIDTH", 0, 2, 0, kNoEffect, 0},
    {"PLOT", 7014, 2, 0, kPending, 0},
    {"OPTIONS", 7009, 3, 0, kPending, 0},
    {"SKIP_L_LOOP", 0, 1, 0, &HandleSkipLLoop, 0},
    {"TEMP", 7013, 2, 0, kPending, 0},
    {"END", 7010, 2, 0, kNoEffect, 0},
    {"SUBCKT", 7011, 3, 0, nullptr, 0},
    {"ENDS", 7012, 3, 0, nullptr, 0},
    {"MACRO", 7017, 1, 0, nullptr, 0},
    {"DEFINE", 7020, 3, 0, kPending, 0},
    {"OPT", 7009, 3, 0, kPending, 0},
    {"PARAMETERS", 7021, 1, 0, nullptr, 0},
    {"PARAM", 7018, 7, 0, kPending, 0},
    {"FUNC", 7029, 7, 0, kPending, 0},
    {"LOADOP", 7022, 3, 0, &HandleLoadop, 0},
    {"TR", 7028, 3, 0, kPending, 0},
    {"TIE", 7024, 1, 0, nullptr, 0},
    {"HELP", 7025, 1, 0, nullptr, 0},
    {"STEP", 7030, 2, 0, kPending, 0},
    {"MC", 0, 2, 0, kPending, 0},
    {"WATCH", 7031, 2, 0, kPending, 0},
    {"PATH", 7032, 3, 0, &HandlePathStatement, 0},
    {"WARNING", 7033, 1, 0, nullptr, 0},
    {"ARRAY", 7034, 1, 0, nullptr, 0},
};

// P and Y have no element statement.
ElementHandlerEntry ElementHandlerTable[26] = {
    {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0},  // A-E
    {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0},  // F-J
    {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0},  // K-O
    {nullptr, 0},  {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0},  // P-T
    {kPending, 0}, {kPending, 0}, {kPending, 0}, {kPending, 0}, {nullptr, 0},   // U-Y
    {kPending, 0},                                                              // Z
};

// The order must match TextCommandRow, because callers pick a row by number. Where one command
// begins another, as .INC begins .INCLUDE, the longer one stands first, so a prefix search from
// row 0 meets it first. The length counts the point: 4 for ".INC".
const TextCommandPrefix TextCommandPrefixTable[kTextCommandCount] = {
    {".INCLUDE", 8}, {".INC", 4},    {".PARAMETERS", 11}, {".DEFINE", 7},      {".IC", 3},
    {".NODESET", 8}, {".OPTIONS", 8}, {".OPT", 4},         {".SKIP_L_LOOP", 12}, {".MODEL", 6},
    {".LIBRARY", 8}, {".LIB", 4},    {".MACRO", 6},       {".PARAM", 6},       {".FUNC", 5},
    {".LOADOP", 7},  {".TR", 3},     {".HELP", 5},        {".TF", 3},          {".SENS", 5},
    {".ARRAY", 6},   {".WARNING", 8}, {".PATH", 5},
};

int FindDotCommandRow(std::string_view name) {
  for (int row = 0; row < kDotCommandCount; ++row)
    if (name == DotCommandTable[row].name) return row;
  return -1;
}

// Changes one row only. Commands with two spellings, such as INC and INCLUDE or OPTIONS and OPT,
// need a call for each. Null is also returned when the row's previous handler was null, as for
// SUBCKT, so it does not prove that the name is unknown.
StatementHandler SetDotCommandHandler(std::string_view name, StatementHandler handler) {
  int row = FindDotCommandRow(name);
  if (row < 0) return nullptr;
  StatementHandler previous = DotCommandTable[row].handler;
  DotCommandTable[row].handler = handler;
  return previous;
}

// The letter must be upper case; a lower-case one changes nothing and gives null. P and Y also
// give null at their first installation.
StatementHandler SetElementHandler(char letter, StatementHandler handler) {
  if (letter < 'A' || letter > 'Z') return nullptr;
  StatementHandler previous = ElementHandlerTable[letter - 'A'].handler;
  ElementHandlerTable[letter - 'A'].handler = handler;
  return previous;
}

// A null statement is read as an empty text, which leaves the reported word empty. Comment
// skipping is off because handlers receive statements with comments already removed.
MessageId HandleNotSupportedYet(const char* statement) {
  char word[kWordBufferSize];
  const char* text = statement ? statement : "";
  NextWord(word, text, false);
  return ReportStatementError(kMsgNotSupportedYet, Compile().g_currentStatementPart, word);
}

}  // namespace qv
