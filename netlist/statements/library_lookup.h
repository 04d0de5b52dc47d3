#pragma once
// Definitions the circuit does not hold itself, looked up in the model libraries of the
// circuit's library list and the library path.
#include <optional>
#include <string_view>

#include "netlist/expansion/expand_records.h"

namespace qv {

struct CompileDocument;

// The place of a .SUBCKT of the name in the circuit's libraries; none when no library
// defines it.
std::optional<SubcktPlace> FindLibrarySubckt(CompileDocument& document, std::string_view name);

}  // namespace qv
