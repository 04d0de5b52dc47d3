#pragma once
// The text expander: replaces the names of definitions (.DEFINE, .PARAM, .FUNC, macro
// parameters) in a text by their values, inside the scope the text stands in, until no
// definition is left. Every part attribute the compiler reads passes through it.
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

// Expands text in the scope into out (its old text is replaced). forceAll treats the
// whole text as if it stood in braces. mode: 0 keep the markers 0x02/0x01 around
// substituted values, 1 turn them into "(" and ")", 2 drop them. 0, 15055 after a reported
// error, or an error of on-demand library loading.
MessageId ExpandAttribute(AttributeExpander& expander, std::string& out, int scope,
                          std::string_view text, bool forceAll, int mode);

// A call of a definition with parameters: text[tokenStart, tokenStart + tokenLength) is the
// name. On success out is the definition's value with each parameter replaced by its
// argument and callEnd the position after the call's ")". Errors are reported; 15055.
MessageId ExpandDefineCall(const ExpansionCircuit* circuit, const std::string& text,
                           std::size_t tokenStart, std::size_t tokenLength,
                           const DefinitionEntry& entry, int scope, std::string& out,
                           std::size_t& callEnd);

// While the text begins with 0x02 and its matching 0x01 is the last character, the pair
// is removed and the text trimmed.
void StripRedundantMarkers(std::string& text);

// The expanded text of a part's attribute in the part's scope: mode 1 when evaluate is
// set, else mode 2 (always 2 for MODEL, FILE, TIMING MODEL and I/O MODEL). A FILE keeps
// only what stands between double quotes and is trimmed. On failure err receives the id
// and the result is empty.
std::string ExpandPartAttribute(AttributeExpander& expander, const CircuitElement* part,
                                int attribute, MessageId& err, bool evaluate);
std::string ExpandPartAttributeText(AttributeExpander& expander, const CircuitElement* part,
                                    int attribute, MessageId& err);
std::string ExpandPartAttributeValue(ExpansionCircuit& circuit, const CircuitElement* part,
                                     int attribute, MessageId& err);
// A model name for the part expanded as its MODEL attribute would be, without storing it in
// the part first.
std::string ExpandPartModelName(AttributeExpander& expander, const CircuitElement* part, std::string_view name,
                                MessageId& err);

// Fetches the definitions of the libraries the first time a compile needs them, and those
// of a macro scope's own file. 0 or the fetch's result.
MessageId LoadScopeLibraryDefinitions(ExpansionCircuit& circuit, int scope);

}  // namespace qv
