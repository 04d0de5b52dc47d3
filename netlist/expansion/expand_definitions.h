#pragma once
// The definition tables of the attribute expander: storing .DEFINE, .PARAM, .FUNC and
// macro-parameter definitions per scope, parsing the statements that declare them and
// finding them again.
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

// Stores one definition. parameters is the list with its parentheses ("(A,B)", "()") or
// empty; value is upper case outside quotes; tolerancePrefix may be null. 0 or 15055.
MessageId AddDefinition(AttributeExpander& expander, std::string_view name,
                        std::string_view parameters, std::string_view value,
                        const SourceRef& source, int kind, const char* tolerancePrefix);


// Parses a .DEFINE (kind 3), .PARAM (13) or .FUNC (14) statement. 0 when the statement is
// not of that kind or was stored; 15055 or 15002 after a failure.
MessageId ParseDefineStatement(AttributeExpander& expander, const char* statement,
                               const SourceRef& source, int kind);

// The index of the entry named name (without case) in the scope, or -1.
int FindDefinitionIndex(const AttributeExpander& expander, int scope, std::string_view name);

// True when the name is a .FUNC of the current circuit seen from the scope (the value
// token scanner's function test).
bool IsCircuitFunction(std::string_view name, int scope);

// The first entry without parameters over all scopes whose scoped name matches, or null.
DefinitionEntry* FindDefineByScopedName(ExpansionCircuit& circuit, std::string_view scopedName);

// The entry that a token of an expanded text names in the scope at the brace depth (the
// kind rules of plain text, braces and netlist export applied); resolves dotted names
// through the scope table. Null when none.
DefinitionEntry* FindDefinition(AttributeExpander& expander, std::string_view token, int depth,
                                int scope);

// True for one double-quoted string, one group in parentheses or braces spanning the whole
// text, or a number with an optional exponent and scale suffix.
bool IsSingleOperand(std::string_view text);

// Splits a list text at commas outside parentheses, brackets, braces and quotes; each
// piece is trimmed. A blank text gives no pieces.
std::vector<std::string> SplitTopLevelArguments(std::string_view text);

// Upper case outside double quotes.
std::string UpperOutsideQuotes(std::string_view text);

// True when an .ARRAY of the scope has the name (exact comparison).
bool ArrayNameExists(const ExpansionCircuit& circuit, std::string_view name, int scope);

}  // namespace qv
