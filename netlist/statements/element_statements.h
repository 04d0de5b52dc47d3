#pragma once
// The element statements of a SPICE text: one handler per first letter, each turning its
// statement into a part of the circuit being compiled (element_part.h).
#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgNoChebyshev = 10902;  // "%EQuasivolt does not support CHEBYSHEV."

// The common form: name, count node words, the model word for types whose model is read
// by position, the rest into the main attribute. A bipolar transistor takes a fourth
// (substrate) node written "[node]" or as a number followed by more text.
MessageId ReadSimpleElement(const char* statement, int electricalType, int nodeCount);

// R, C and L: name, two nodes; then a model word and a value, or the value alone.
MessageId ReadTwoTerminalElement(const char* statement, int electricalType);

// E and G families: the keyword after the two output nodes (VALUE, TABLE, LAPLACE, FREQ
// or none) chooses the type.
MessageId ReadControlledSource(const char* statement, int plainType, int functionType,
                               int tableType, int laplaceType, int frequencyType);

// K: the inductor names, the coupling value and the model.
MessageId ReadCoupling(const char* statement);

// Installs every element handler of this module in the element table (program start).
void InstallElementHandlers();

}  // namespace qv
