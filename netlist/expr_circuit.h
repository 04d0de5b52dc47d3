#pragma once
// What expressions read of a compiled circuit: the node names by number and, per part
// that built devices, its nodes and the addresses of its values (resistance, current,
// branch current, charge, flux, powers). Published after every successful compile so
// that plot, watch and device expressions resolve V(OUT) or I(R1) straight to those
// addresses; the addresses stay valid until the simulation data is freed.
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct CompileDocument;
struct ExprCircuit;
struct ModelParameterRef;

// Fills the published circuit from the compile and makes it the expression engine's
// current circuit, with the solution vectors of the solver. The part table is made when
// an expression first reads a part (CircuitParts), from the same compile.
void PublishCircuitToExpressions(const CompileDocument& document);
// The same before the circuit's solution vectors exist: names and parts resolve, values
// read nothing yet (for expressions compiled only to check them).
void PublishCircuitNamesToExpressions(const CompileDocument& document);
// A compile that goes away leaves no part table to be made from it.
void ForgetPublishedParts(const CompileDocument& document);
// The expression engine no longer sees a circuit.
void WithdrawCircuitFromExpressions();
// A parameter of a published part's model instance by name: its index in the model type
// and, for a real-valued parameter, its working value (the value the devices read).
ModelParameterRef FindPublishedModelParameter(const void* model, std::string_view name);
// The current circuit's defines, parameters and braces substituted in a number text (the
// core's circuit text expander: limits fields, formulas), as in a part's attribute; false
// when no circuit is current.
bool ExpandCurrentCircuitText(const char* text, std::string* expanded, MessageId* error);
// The same for an output expression (a plot or print row, a compiled expression): the whole
// text is read as if it stood in braces, so a SPICE text circuit's bare definition names
// are read in it as the calculator reads them. A limits field keeps the attribute form: its
// names (the DC sweep's parameter) stay names.
bool ExpandCurrentCircuitExpression(const char* text, std::string* expanded, MessageId* error);
// The expression compiler's text expander (CompileExpressionText): the current circuit's
// definitions substituted; the text as given when no circuit is current.
MessageId ExpandExpressionTextOfCircuit(const void* owner, std::string_view text, std::string& out);

// Test seam: the published circuit, its part table made (for tests).
const ExprCircuit& PublishedCircuit();

}  // namespace qv
