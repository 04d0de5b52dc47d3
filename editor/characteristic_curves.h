#pragma once
// The characteristic curves the part attribute dialog can plot for a part: their names by
// the part's electrical type, in the order of the dialog's curve list (the index of a
// curve is its place in that list).
#include <string>
#include <vector>

namespace qv {

// The curve names of an electrical type; empty when the type has none.
std::vector<std::string> CharacteristicCurveNames(int electricalType);

}  // namespace qv
