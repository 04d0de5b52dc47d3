#pragma once
// Definitions the circuit does not hold itself, looked up through the index files of the
// model libraries in the circuit's library list (its .LIB statements and the default
// library NOM.LIB, found along the LIBRARY path).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

struct CompileDocument;
struct ModelDocument;

// The full paths of the libraries a look-up searches, in order (the circuit's own file
// and a default library that is not installed left out).
std::vector<std::string> SearchedLibraryPaths(const CompileDocument& document);

// The place of a .SUBCKT of the name in the circuit's libraries; none when no library
// defines it.
std::optional<SubcktPlace> FindLibrarySubckt(CompileDocument& document, std::string_view name);

// Reads the .MODEL of the type and name from the first library that defines it into the
// model table; its row, or -1 (error receives a failed library's id, reported).
int FindLibraryModel(CompileDocument& document, ModelDocument& models, int type, std::string_view name,
                     MessageId& error);

// The binned form: a model NAME.n of the type whose LMIN <= L <= LMAX and WMIN <= W <= WMAX.
int FindBinnedLibraryModel(CompileDocument& document, ModelDocument& models, int type, std::string_view name,
                           double w, double l);

// The rest of a library's ".MACRO NAME ..." statement (what the name stands for); none
// when no library defines the name.
std::optional<std::string> FindLibraryMacro(CompileDocument& document, std::string_view name);

// The global .PARAM and .FUNC statements of the circuit's libraries (kind 8), read into
// the circuit as statements of its own text; a name the circuit defines itself keeps its
// definition. A macro scope's file (kind 12) holds none beyond what its expansion read.
// 0, or the first failure (reported).
MessageId LoadLibraryDefinitions(CompileDocument& document, ExpansionCircuit& circuit, int scope, int kind);

// Adds a library (quotes removed, "" for NOM.LIB, resolved along the LIBRARY path, then
// beside the circuit) to the circuit's list unless it is there; a file that cannot be
// found is reported (15022) and gives 15055.
MessageId AddLibraryFile(CompileDocument& document, const std::string& name);

}  // namespace qv
