#pragma once
// The automatic name of the macro a design creates: type, response, circuit and two
// requirement values joined by "_", as "L_B_S_1000_2000.MAC" in the first library
// folder.
#include <string>

namespace qv {

class CFilterDesigner;

// The two Design page texts that end the name, as typed: Mode 1 the passband (centre)
// and the stopband, Mode 2 the cutoff (centre, delay) and the order. Without the page
// the texts are the values as the page shows them ("%.16g").
struct MacroNameTexts {
  std::string first, second;
};
MacroNameTexts DesignPageNameTexts(const CFilterDesigner& designer);

void BuildAutoMacroName(CFilterDesigner& designer, const MacroNameTexts& texts);
void BuildAutoMacroName(CFilterDesigner& designer);

}  // namespace qv
