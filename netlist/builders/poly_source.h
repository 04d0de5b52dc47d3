#pragma once
// The SPICE controlled sources E, F, G and H read from their VALUE text: a plain list of
// controls with one gain, or POLY(n) with n controls and the polynomial's coefficients,
// optionally followed by IC= initial values of the controls. F and H name their
// controlling voltage sources, which are found once all devices exist.
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;

inline constexpr MessageId kMsgPolyBadNode = 10791;          // "%EBad controlling node '%s' in source."
inline constexpr MessageId kMsgPolyDimensions = 10792;       // "%EToo many dimensions in source."
inline constexpr MessageId kMsgPolyMissingNode = 10793;      // "%EMissing controlling node in source."
inline constexpr MessageId kMsgPolyBadLabel = 10794;         // "%EBad label or too few labels in source."
inline constexpr MessageId kMsgPolyCoefficients = 10795;     // "%EToo many coefficients in source."
inline constexpr MessageId kMsgPolyNeedsBraces = 10798;      // "...require curly brackets '{' '}'."
inline constexpr MessageId kMsgSourceNotFound = 10799;       // "%ECan't find the source '%s'."

// Builds the PolySource device of the part (types 50 to 53) from its expanded VALUE.
MessageId ParsePolySource(CircuitElement& part, std::string_view text);

// The controlling sources of the F and H devices, by name in each device's scope.
MessageId ResolvePolySourceControls(CompileDocument& document);
// Frees the controlling-source names (the compile's end).
MessageId FreePolySourceControls(CompileDocument& document);

// Reading steps; each skips the separators " ,()" before what it reads and advances the
// position past it.
int ReadPolyInteger(const char*& position, bool& valid);
std::string_view ReadPolyNodeName(const char*& position);
// A source name: it must begin with "V"; empty when there is none.
std::string_view ReadPolySourceName(const char*& position);
// One coefficient: a plain number, or an expression in braces; 10798 for an expression
// without braces, the evaluator's error otherwise.
MessageId ReadPolyCoefficient(const char*& position, const CircuitElement& part, double& out);
// Optional "+", optional "-", digits and points, an optional exponent, then only letters,
// digits or "_" (a scale suffix or unit).
bool IsPlainNumber(std::string_view text);

}  // namespace qv
