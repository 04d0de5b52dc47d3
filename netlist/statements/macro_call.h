#pragma once
// How a macro part names the circuit file that defines it: its FILE attribute (a file
// name, completed with .MAC or .CIR along the library path), or an alias that a .MACRO
// statement of the circuit or of a model library turns into a file name and a list of
// parameter values ("AMP1 AMP(1K,2)").
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgMissingMacroValue = 10871;   // "%EMissing value for '%s'."
inline constexpr MessageId kMsgBadStatement = 10872;        // "%EBad '%s'."
inline constexpr MessageId kMsgMacroParameterCount = 10873; // "%EParameter count mismatch or ..."
inline constexpr MessageId kMsgBadMacroParameters = 10874;  // "%EBad parameters '%s'."
inline constexpr MessageId kMsgMacroPinNotDefined = 10877;  // "%EPin '%s' not defined."

// Splits a list that begins after its opening "(" at the commas outside nested
// parentheses, up to the ")" that closes it: each item copied without line breaks,
// trimmed, " =" closed up to "=". "()" gives 0 items. -1 when no ")" closes the list or
// anything but blanks follows it.
int SplitArgumentList(std::vector<std::string>& items, std::string_view text);

// The file a macro name stands for: quotes removed; without an extension NAME.MAC when a
// file of that name is found along the library path or in one of the folders given
// (the calling file's folder), else NAME.CIR when that is found; with an extension the
// name as found. Empty when no file is found.
std::string ResolveMacroFileName(std::string_view name, const std::vector<std::string>& folders);

struct MacroCall {
  std::string name;                 // the name as written, unquoted
  std::string path;                 // the file found; empty when none
  std::vector<std::string> values;  // the values of an explicit list
  bool valuesGiven = false;         // the list holds at least one value
};

// Splits a call text: with values, "NAME(v1,...)" into the name and its values (a list
// that does not close gives 10874, reported for the part, and 15055); without values the
// whole text is the name. The file is then looked for (ResolveMacroFileName).
MessageId ResolveMacroCall(const void* part, std::string_view text, bool withValues,
                           const std::vector<std::string>& folders, MacroCall& call);

}  // namespace qv
