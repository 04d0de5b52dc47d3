#pragma once
// The SPICE text export's settings and its output: the dialect and choices the export
// dialog keeps while the program runs, the line list every SPICE writer appends to, and
// the statement services the writers share (the .OPTIONS statement of a dialect, KEY=value
// items of a statement, whether a value must be braced, a model's parameter text).
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct ModelEntry;

// One line (or several joined) of the text being built.
struct OutputLine {
  std::string text;  // usually ends in "\n"
  int scope = 0;     // 1 the top level, a higher number a subcircuit or macro body
  int active = 1;    // 0: copied text that the sorting leaves in place
};

struct SpiceExportSettings {
  int dialect = 19602;
  int expandSubckt = 1;
  int analyses = 1;              // 1 Transient, 2 AC, 4 DC, 8 TF, 0x10 SENS
  std::string sourceText;        // the circuit's path: the first output line
  std::string outputPath;
  std::string subcktName;
  std::string subcktPins;
  int optionsLine = 1;
  int makeSubckt = 0;
  int report = 0;
  int subcktWritten = 0;
  int addToNomLib = 0;
  int nextNameNumber = 0;
  int runAnalyses = 0;
  int lastScope = 1;
  bool usesPower = false;        // an expression used POWER(x,y): its .func is written
  std::vector<OutputLine> outputLines;
};

SpiceExportSettings& SpiceExport();

// The dialect's name as the file's last line writes it ("SPICE2G", "PSPICE", "SPICE3").
const char* SpiceExportDialectName(int dialect);

// Appends a formatted line (cut at 1,370 characters) of the scope.
OutputLine& AppendOutputLine(int scope, const char* format, ...) __attribute__((format(printf, 2, 3)));
OutputLine& AppendOutputLineV(int scope, const char* format, va_list args);
// A new empty active line at the tail.
OutputLine& NewOutputLine(int scope);
// printf-style append to a string.
void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ".OPTIONS ACCT LIST OPTS" and the items the dialect takes from the options table. With
// wrap, an item that would carry the line past the WIDTH option starts a new line
// ("\r\n+" with continuation, else "\r\n").
std::string BuildOptionsStatement(int dialect, bool wrap, bool continuation);

// Finds the KEY item of a statement text ("KEY value" or "KEY=value", at the start or
// after a blank or "("); copies it to buffer (when given and shorter than 685
// characters), and with remove or a replacement takes it out of the text or replaces it.
// Without the item a replacement is appended. Continuation marks "\n+" become blanks.
void ExtractKeywordValue(std::string& text, std::string_view key, std::string* buffer, bool remove,
                         const std::string* replacement);

// Whether a value must be put in braces to stand as one value in SPICE: not when it
// starts with "{" or ends with "}" or is a number (scale suffixes allowed).
bool ValueNeedsBraces(std::string_view value);

// Appends a model row's converted parameter text in the dialect's form: upper case
// without parentheses for SPICE 2G, no parentheses for HSPICE, else in parentheses that
// close before a trailing comment or line break.
void AppendModelParameterText(std::string& out, ModelEntry& row, int dialect);

}  // namespace qv
