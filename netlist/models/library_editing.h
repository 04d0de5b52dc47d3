#pragma once
// What the model library window does to a library document, without the window: the
// types it offers, the text of a value cell and the storing of an edited one, the name
// rules of Copy, Find Model Name's matching and the library written out as SPICE text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/models/model_library_doc.h"

namespace qv {

// Every analog model type but LPNP, in type order: the types a library window shows.
const std::vector<int>& LibraryWindowTypes();
// The offered type holding the most models (the first of equal counts); 0 when empty.
int BusiestLibraryType(const CLBRDoc& library);

// Every value of the model set to its type's table default.
void SetLibraryModelDefaults(LibraryModel& model);
// The text of a value cell: a real as FormatParameterValue gives it ("undefined" when
// not given), a state character as that character; a text parameter has none.
std::string LibraryCellText(const LibraryModel& model, int parameter);
// Stores an edited cell: a real value is read as a number ("undefined" is accepted when
// the parameter has no default) and must pass the parameter's range check; a state
// character is stored upper-cased. False when nothing was stored.
bool StoreLibraryCellText(LibraryModel& model, int parameter, std::string_view text);
// A name as the name edit stores it: at most 23 characters, others than identifier
// characters become underscores (binned BSIM3 and BSIM4 names keep their point).
std::string EditedLibraryModelName(int type, std::string_view text);

// The name a copy gets in the target: within its own library the name cut to 18
// characters with "_copy"; then, while the target's type has the name, the entered name
// with 1, 2, ... appended ("new" once the name is 23 characters long).
std::string CopyNameInTarget(const CLBRDoc& target, int type, const std::string& name, bool sameLibrary);
// Appends a copy of the named model of the type to the target (its values and memo);
// null when the source has no such model.
LibraryModel* CopyLibraryModel(const CLBRDoc& source, int type, const std::string& name, CLBRDoc& target);

struct LibraryMatch {
  int type = 0;
  int index = 0;  // within its type
};
// The first model of the type whose name matches the pattern (without case; ? one
// character, * ends the comparison as a match).
std::optional<LibraryMatch> FindModelInType(const CLBRDoc& library, int type, const std::string& pattern);
// The current type first, then every offered type in type order.
std::optional<LibraryMatch> FindModelInLibrary(const CLBRDoc& library, int currentType, const std::string& pattern);
// The first *.LBR file of the folder (in name order) that holds a model of exactly that
// name (without case) in an offered type; empty when none.
std::string FindModelOnDisk(const std::string& folder, const std::string& name, LibraryMatch& match);

// The library as SPICE text: a header naming the file, company and user (with the date
// stamp when one is given), then every named model of every offered type with its memo.
std::string LibraryAsSpiceText(const CLBRDoc& library, const std::string& fileName, const std::string& company,
                               const std::string& user, const std::string& dateStamp);

// Adds a library model for every analog .MODEL statement of the SPICE text outside
// .SUBCKT definitions (continuation lines joined), with the values its parameters give; a
// statement that cannot be read is reported and passed over. The number of models added.
int AddModelsFromSpiceText(CLBRDoc& library, std::string_view text);

}  // namespace qv
