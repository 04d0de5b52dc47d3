#pragma once
// The macro call of files before 7.00: one VALUE text "NAME(v1,v2,...)" instead of the
// FILE attribute and one "Param:NAME" attribute per parameter. Reading such a file turns
// the text into those attributes; writing one builds the text back from them. Both need
// the macro's parameter header ("(R=10,G=2)", from its .PARAMETERS statement), which the
// compiler's side reads through a hook.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class CCirDoc;
struct CircuitElement;

struct MacroHeaderHooks {
  // The parameter list of the named macro's .PARAMETERS statement from its "(" on; empty
  // when the macro file is not found or has none. `folder`: the calling circuit's folder.
  std::string (*readHeader)(std::string_view macroName, std::string_view folder) = nullptr;
  // Splits a list that begins after its "(" at its top-level commas; -1 when it does not
  // close.
  int (*splitArguments)(std::vector<std::string>& items, std::string_view text) = nullptr;
};
MacroHeaderHooks& MacroHeaderHookTable();

// The last macro name and header read (parts of one macro read its file once).
struct MacroHeaderCache {
  std::string name, header;
  bool valid = false;
};

// A Macro part of an older file: VALUE becomes FILE (the macro name, with VALUE's display
// flags and font) and one hidden "Param:" attribute per header parameter with the call's
// value in its place, placed right after FILE; VALUE is removed.
void ConvertOldMacroValue(CCirDoc& document, CircuitElement& part, std::string_view folder, MacroHeaderCache& cache);

// The VALUE text written for a Macro part in a file before 7.00: FILE without quotes and,
// when the header has a list, each parameter's "Param:" value (or the header default).
std::string BuildMacroValueText(const CircuitElement& part, std::string_view folder);

}  // namespace qv
