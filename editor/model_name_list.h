#pragma once
// The model names a part may pick in its attribute dialog: the models of its type in the
// circuit's model libraries (NOM.LIB and the libraries its .LIB statements name), then the
// models of that type that the circuit's own text pages define.
#include <string>
#include <vector>

namespace qv {

class CCirDoc;
struct CompileDocument;

// A listed model and the library file that defines it (empty: the circuit's own text).
struct ListedModel {
  std::string name;
  std::string libraryPath;
};

// Points a look-up document at the circuit and its library list: its own file, NOM.LIB,
// then the files its .LIB statements name.
void PrepareLibraryLookup(CCirDoc& document, CompileDocument& compile);

// Library models first, in library order, then the circuit's own; each name once.
std::vector<ListedModel> ListModelNames(CCirDoc& document, int modelType);

}  // namespace qv
