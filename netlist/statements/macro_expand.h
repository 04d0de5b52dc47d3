#pragma once
// Schematic macros: a part whose component is of type Macro stands for another schematic
// circuit file (.MAC, or a .CIR used as a macro). Expanding it opens a scope of its own,
// copies the macro's parts into the circuit in that scope, reads the macro's statements
// (grid texts and text pages) and parameters into the scope, and maps the macro's nodes:
// a node carrying a label named like a pin of the calling part becomes the caller's node
// at that pin, every other node a new provisional node.
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;
class CircuitModel;

// Expands one macro part into a new scope (the last row of the scope table). nextNode is
// the last provisional node number given; the macro's inner nodes take the numbers after
// it. Every failure is reported once and gives 15055.
MessageId ExpandMacro(CompileDocument& document, CircuitElement& part, int& nextNode);

// The scope a part copied from a macro was placed in; -1 for any other part.
int MacroPartScope(const CircuitElement* part);

// The text of a page of a macro document opened by this compile; false for another
// document or a page without text.
bool MacroDocumentPageText(const void* document, int page, std::string_view& text);

// The name of a page of a document that defines a scope (the compiled circuit or a macro
// document); empty when there is none.
std::string ScopeDocumentPageName(const void* document, int page);

// Closes the macro documents of the previous compile and forgets the scopes of its
// copied parts (every flattening starts with it).
void ForgetMacroExpansions();

}  // namespace qv
