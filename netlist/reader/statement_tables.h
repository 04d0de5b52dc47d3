#pragma once
// The command tables of the statement reader: dot commands by their command word,
// element statements by their first letter, and the dot commands that schematic text
// pages may hold. Handler rows start with a placeholder that reports 10996 until the
// statement's own handler is installed with SetDotCommandHandler / SetElementHandler
// (at program start, by the module that implements the statement).
#include <string_view>

#include "core/message_id.h"

namespace qv {

// Runs one statement (upper case, continuation lines joined, comments removed).
using StatementHandler = MessageId (*)(const char* statement);

inline constexpr MessageId kMsgUnknownCommand = 10905;     // "%EUnknown command."
inline constexpr MessageId kMsgNotSupportedYet = 10996;    // "%EThe statement '%s' is not supported yet."

// Flags of a dot command.
inline constexpr int kDotForTextPages = 1;    // belongs to schematic text pages (help)
inline constexpr int kDotInSpiceText = 2;     // accepted in SPICE text
inline constexpr int kDotInBodies = 4;        // also run inside subcircuit and macro bodies

struct DotCommandEntry {
  const char* name;          // without the point, upper case
  int helpId;                // help context id, 0 for none
  int flags;
  int reserved;              // always 0
  StatementHandler handler;  // null: accepted and ignored
  int adjustment;            // always 0
};

inline constexpr int kDotCommandCount = 42;
extern DotCommandEntry DotCommandTable[kDotCommandCount];

struct ElementHandlerEntry {
  StatementHandler handler;  // null for P and Y
  int adjustment;            // always 0
};
extern ElementHandlerEntry ElementHandlerTable[26];

struct TextCommandPrefix {
  const char* text;  // with its point
  int length;
};

// Rows of TextCommandPrefixTable; callers name a row by its number.
enum TextCommandRow : int {
  kTextCmdInclude = 0, kTextCmdInc, kTextCmdParameters, kTextCmdDefine, kTextCmdIc,
  kTextCmdNodeset, kTextCmdOptions, kTextCmdOpt, kTextCmdSkipLLoop, kTextCmdModel,
  kTextCmdLibrary, kTextCmdLib, kTextCmdMacro, kTextCmdParam, kTextCmdFunc, kTextCmdLoadop,
  kTextCmdTr, kTextCmdHelp, kTextCmdTf, kTextCmdSens, kTextCmdArray, kTextCmdWarning,
  kTextCmdPath,
};
inline constexpr int kTextCommandCount = 23;
extern const TextCommandPrefix TextCommandPrefixTable[kTextCommandCount];

// The row of a command name (without point, exact upper case), or -1.
int FindDotCommandRow(std::string_view name);

// Installs the handler of the row with that name; returns the previous handler. An
// unknown name changes nothing and returns null.
StatementHandler SetDotCommandHandler(std::string_view name, StatementHandler handler);

// Installs the handler of an element letter A to Z; returns the previous handler.
StatementHandler SetElementHandler(char letter, StatementHandler handler);

// The placeholder of statements whose handler is not installed: reports 10996 with the
// statement's first word and returns 15055.
MessageId HandleNotSupportedYet(const char* statement);

}  // namespace qv
