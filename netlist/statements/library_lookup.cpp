#include "netlist/statements/library_lookup.h"

namespace qv {

std::optional<SubcktPlace> FindLibrarySubckt(CompileDocument&, std::string_view) { return std::nullopt; }

}  // namespace qv
