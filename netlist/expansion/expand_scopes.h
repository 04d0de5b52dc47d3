#pragma once
// The scope table of a circuit and the scoped names of definitions and parts: scope 0 is
// the global include file, scope 1 the circuit itself, scopes 2 and up one per expanded
// macro or subcircuit instance, named by their instance path (X1.X2).
#include <string>
#include <string_view>

#include "netlist/expansion/expand_records.h"

namespace qv {

inline constexpr const char* kGlobalIncludeScopeName = "'QVLTINC'";
inline constexpr const char* kGlobalIncludeFileName = "QVLT.INC";

// Makes the table two rows long: row 0 the global include file (in programDirectory),
// row 1 the circuit's own file, named by its title up to the first ".".
void InitScopeTable(ExpansionCircuit& circuit, const std::string& programDirectory);

// Makes room in the expander for definition tables of scopes 0 .. count - 1.
void EnsureDefinitionScopes(AttributeExpander& expander, int count);

// The upper-cased name for scope 1 or a negative scope, "'QVLTINC'.NAME" for scope 0 and
// "<scope name>.NAME" for other scopes (the scope names of the circuit; without a circuit,
// or for a scope it does not have, the name alone).
std::string MakeScopedName(const ExpansionCircuit* circuit, std::string_view name, int scope);

// Sets the path of a scope made for a call from callerScope: the caller's path (where the
// caller is a called scope with one), a point and tail, else tail alone.
void SetScopePath(ExpansionCircuit& circuit, int scope, int callerScope, std::string tail);

// The instance path of a scope (X1.X2), written out; empty for a scope the circuit does
// not have.
std::string ScopePathText(const ExpansionCircuit& circuit, int scope);

// The length of a scope's path (0 for a scope the circuit does not have).
std::size_t ScopePathLength(const ExpansionCircuit& circuit, int scope);

// Whether text is a scope's path, compared without case from its end.
bool ScopePathIsNoCase(const ExpansionCircuit& circuit, int scope, std::string_view text);

// The scoped PART attribute of a part in its scope; empty without a part or a name.
std::string GetScopedPartName(const ExpansionCircuit* circuit, const CircuitElement* part);

// The PART attribute upper-cased; empty without a part or a name.
std::string GetPartNameUpper(const CircuitElement* part);

// The path shown for a scope: its definition path, else the circuit's file.
const std::string& ScopePath(const ExpansionCircuit& circuit, int scope);

}  // namespace qv
