#pragma once
// The .MODEL statement a part's model name stands for, as text: found on the circuit's
// own text pages, else in the library its model list names, and single parameters read
// from it. The attribute dialog's curve plot and the opamp supplies read models this way.
#include <string>

namespace qv {

class CCirDoc;

// The ".MODEL name ..." statement (with its "+" lines) of the circuit's text pages; empty
// when none defines the name.
std::string FindModelStatement(CCirDoc& document, const std::string& name);

// The statement of a model of the model type: the circuit's own, else that of the library
// the circuit's model list finds it in; empty when neither defines it.
std::string ModelStatementOf(CCirDoc& document, int modelType, const std::string& name);

// A parameter of a .MODEL statement text as a number; `fallback` when it is not given.
double ModelParameterOf(const std::string& statement, const std::string& parameter, double fallback);

}  // namespace qv
