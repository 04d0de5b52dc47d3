#pragma once
// The definitions a macro made from part of a circuit takes along: the .MODEL and .DEFINE
// statements of the circuit's text pages (outside its subcircuits) and its grid texts
// that hold such statements, so that the boxed parts find their models and defines in
// the macro's own file.
#include <string>

#include "circuit/cir_doc.h"

namespace qv {

// The .MODEL and .DEFINE statements of the circuit's text pages that stand outside
// .SUBCKT/.ENDS, each with its "+" lines, each followed by CR LF.
std::string ModelAndDefineStatements(CCirDoc& source);

// Gives the macro's first text page those statements and copies the source's unselected
// grid texts that are .MODEL or .DEFINE statements to the macro's page 0.
void CopyModelStatements(CCirDoc& macro, CCirDoc& source);

}  // namespace qv
