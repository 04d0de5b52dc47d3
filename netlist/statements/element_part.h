#pragma once
// The common part creation of element statements: a part of the circuit being compiled
// with a component of the statement's electrical type, its node entries in the compiler's
// node-name table, its source location and the attributes that hold the statement's text.
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
class CircuitModel;

inline constexpr MessageId kMsgMissingNodes = 10908;  // "%EMissing nodes."

// Electrical type rows that element statements create.
enum ElementTypeRow : int {
  kRowResistor = 2, kRowInductor = 3, kRowCapacitor = 4, kRowDiode = 5, kRowNpn = 6,
  kRowNmos = 9, kRowISpice = 11, kRowTline = 15, kRowNjfet = 25, kRowVSpice = 30,
  kRowLfIofV = 31, kRowLfVofV = 33, kRowNfi = 35, kRowNpn4 = 36, kRowNfv = 37,
  kRowNtIofV = 39, kRowNtIofI = 40, kRowNtVofV = 41, kRowNtVofI = 42, kRowLtIofV = 43,
  kRowLtVofV = 45, kRowGaAsFet = 48, kRowGIofV = 50, kRowFIofI = 51, kRowEVofV = 52,
  kRowHVofI = 53, kRowDigitalInput = 54, kRowDigitalOutput = 55, kRowSwitchS = 115,
  kRowSwitchW = 116, kRowCoupling = 123, kRowIgbt = 147,
};

// The attribute that holds the rest of a statement of this type: the first default
// attribute of the type (VALUE, TABLE, LAPLACE, FREQ, REF, INDUCTORS ...), 0 for S.
int MainAttributeOfType(int electricalType);

// The circuit element lists new text parts go into; null when no circuit is compiled.
CircuitModel* TextPartDocument();

// A new part named name, of the type, in the circuit being compiled, with its source
// location, scope and component; it becomes the current statement part. 15002 when memory
// runs out, 15055 when no component could be made.
MessageId CreateTextPart(std::string_view name, int electricalType, CircuitElement** part);

// CreateTextPart, the source's dialect, then the node names in order (MapTextNode); the
// first failure stops. The part's pin count comes from its component; count may be less.
MessageId CreateTextPartWithNodes(std::string_view name, int electricalType,
                                  const std::string_view* nodeNames, int count,
                                  CircuitElement** part);

// Node entry of pin index: an empty name reports 10908 for the part and gives 15055; an
// optional pin of the enclosing subcircuit call takes its connection.
MessageId MapTextNode(CircuitElement& part, std::string_view name, int pinIndex);

// Stores the rest of a statement in the type's main attribute: blanks, continuation marks
// and comments skipped, "**" written "^", and outside SPICE3 and HSPICE sources LOG(...)
// written LN(...) so that it keeps its natural-logarithm meaning.
MessageId SetPartValueText(CircuitElement& part, const char* text, int electricalType);

// The rewriting of SetPartValueText on its own.
std::string RewriteValueText(std::string_view text, int dialect);

// Stores a text attribute of the part (15002 when memory runs out).
MessageId SetTextPartAttribute(CircuitElement& part, int attributeId, std::string_view text);

// The dialect of the source the statement comes from (undetermined without a source).
int CurrentStatementDialect();

}  // namespace qv
