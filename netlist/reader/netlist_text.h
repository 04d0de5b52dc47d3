#pragma once
// Small text routines shared by the statement reader, the attribute expander and the
// device builders: one value token out of a value text, statement keywords, line breaks,
// keyword assignments and the sort order of numeric tables.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

class CircuitModel;
struct CircuitElement;

// Tells whether a name is a function the current circuit defines in the scope (.FUNC),
// so that a following "(" belongs to the value token as a call, as it does for the
// expression language's built-in functions. Installed by the definition tables.
using FunctionNameTest = bool (*)(std::string_view name, int scope);
FunctionNameTest SetValueTokenFunctionTest(FunctionNameTest test);

// Scans one value token at the text: numbers with exponent and suffix, names, function
// calls, bracketed and brace groups, and (when allowed) operators joining operands.
// Returns the length from the text's start, leading blanks included; the token goes to
// output when given (without blanks when stripBlanks is set).
std::size_t ScanValueToken(const char* text, int scope, std::string* output,
                           bool operatorsAllowed, bool stripBlanks);

// The keyword length when the text begins with the keyword of TextCommandPrefixTable's
// row (case-insensitive) followed by white space, the end or "("; otherwise 0. A failed
// row with a short form tries it: .INCLUDE/.INC, .OPTIONS/.OPT, .LIBRARY/.LIB and
// .PARAM/.FUNC.
int IsTextCommand(const char* text, int row);

// Every carriage return and line feed becomes a blank, in place; returns the text.
char* FlattenNewlines(char* text);

// Reports 11903 "%EExtra text '%s' found." for the part; returns 15055.
MessageId ReportExtraText(const void* part, const char* text);

// True when the first occurrence of the keyword in the text starts the text or follows
// a blank, and is followed by blanks and "=".
bool HasKeywordAssignment(const char* text, const char* keyword);

// The value of an analysis limit text (a number or an expression). When the value
// depends on quantities that change during a run, the current analysis document is
// told through the installed hook. error receives 0 or the failure (the value is then 0).
using AnalysisNumberFlagHook = void (*)();
AnalysisNumberFlagHook SetAnalysisNumberFlagHook(AnalysisNumberFlagHook hook);
double ComputeAnalysisNumber(const char* text, MessageId* error);
// True when the text computes without error.
bool IsAnalysisNumber(const char* text);

// The first part of the circuit's element list with a pin on the node, or null.
const CircuitElement* FindPartOnNode(const CircuitModel& circuit, int node);


}  // namespace qv
