#pragma once
// Subcircuit definitions read from SPICE text, once per call: the calling part (electrical
// type Subckt) opens a new scope, its .SUBCKT definition is located (nested in the body
// of the enclosing definition, in the circuit's own text and its include files, in the
// file its FILE attribute names, in the model libraries), the header maps the definition
// pins onto the caller's nodes and declares the parameters, and the body's statements are
// dispatched in the new scope.
#include <optional>
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;

inline constexpr MessageId kMsgCantFindSubckt = 10903;      // "%ECan't find subckt %s."
inline constexpr MessageId kMsgPinNameMismatch = 10904;
inline constexpr MessageId kMsgTooManySubcktNodes = 10909;  // "%EToo many nodes passed to subckt '%s'."
inline constexpr MessageId kMsgMissingEnds = 10918;         // "%EMissing .ENDS for .SUBCKT %s."
inline constexpr MessageId kMsgTooFewSubcktNodes = 10919;   // "%EToo few nodes passed to subckt '%s'."
inline constexpr MessageId kMsgDuplicateCallValue = 10929;  // "%EDuplicate definition for %s %s."
inline constexpr MessageId kMsgNotSubcktParam = 10930;      // "%ENot a SUBCKT param %s."
inline constexpr MessageId kMsgCantGroundPin = 10953;       // "%ECan't ground pin %s."
inline constexpr MessageId kMsgRecursiveMacro = 10878;      // "%ERecursive macro found '%s'."

// Expands the subcircuit call into a new scope (the last row of the scope table). Every
// failure is reported once and gives 15055: a call whose definition cannot be found or
// read is an error, never skipped.
MessageId ReadSubcircuitDefinition(CompileDocument& document, CircuitElement& part);

// The file of the definition whose body is being read ("" outside a definition).
std::string CurrentDefinitionFile();

// Finds the top-level .SUBCKT of the name in a file (its include files followed), scanning
// each file once per compile. None when the file has no such definition or cannot be read.
std::optional<SubcktPlace> FindSubcktInFile(const std::string& path, std::string_view name);

// Forgets the definitions located by an earlier compile (their texts may have changed).
void ForgetSubcktCatalogs();

}  // namespace qv
