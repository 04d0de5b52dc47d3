#pragma once
// Small services behind opening what defines a part and the help look-ups: the name of
// the subcircuit a call line uses, the first line of a statement that continues over
// "+" lines and the parameter help texts that ".HELP" lines give. (The message box keeps
// the help topics of its Syntax button itself.)
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The subcircuit name of a call line (X name, nodes, subcircuit, optional parameters):
// upper case, tabs as blanks, cut at ';', " TEXT:" and " PARAMS:", the last word. Empty
// when the text has no blank.
std::string SubcktNameFromLine(std::string_view text);

// The line (from 0) where the statement holding the given line begins: continuation
// lines begin with '+'.
int StatementFirstLine(const std::vector<std::string>& lines, int line);

// Keys and texts of ".HELP key "text"" lines, in statement order.
struct HelpTextTable {
  std::vector<std::string> keys;
  std::vector<std::string> texts;
};
// Reads a line when it is a .HELP line; true when it was one.
bool ParseHelpCommand(HelpTextTable& table, std::string_view line);
// The text of the first key equal to the key (ignoring case); empty when none.
std::string FindHelpText(const HelpTextTable& table, std::string_view key);

// The program's help file, without a folder.
inline constexpr const char* kHelpFileName = "qv8.hlp";

}  // namespace qv
