/*
 * Lists the model names a circuit can use for one model type. The circuit's path and its .LIB
 * lines first form a list of library files; the indexes of the libraries searched are then
 * filtered by base type, and the circuit's own .MODEL statements come last. Text pages are read
 * anew on each call, so the list follows their current text.
 */
#include "editor/model_name_list.h"

#include <algorithm>
#include <sstream>

#include "circuit/cir_doc.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/reader/compile_document.h"
#include "netlist/statements/library_index.h"
#include "netlist/statements/library_lookup.h"

namespace qv {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The words of a statement line (blanks and tabs separate them).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Calls back for every line of the circuit's text pages.
template <typename F>
void ForEachTextLine(CCirDoc& document, F&& f) {
  for (const CircuitPage& page : document.circuit.pages) {
    if (page.type == kPageSchematic || !page.text) continue;
    std::istringstream in(page.text->Text());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      f(line);
    }
  }
}

}  // namespace

void PrepareLibraryLookup(CCirDoc& document, CompileDocument& compile) {
  compile.circuit = &document.circuit;
  compile.filePath = document.PathName();
  compile.libraryFiles.push_back(compile.filePath);
  compile.libraryFiles.push_back("");  // NOM.LIB
  ForEachTextLine(document, [&](const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 2) return;
    const std::string command = Upper(w[0]);
    if (command != ".LIB" && command != ".LIBRARY") return;
    // The rest of the line is taken instead of the second word, so that a file name with blanks
    // stays whole: ".LIB my parts.lib ; old" gives "my parts.lib" with the blanks around it.
    std::string rest = line.substr(line.find(w[0]) + w[0].size());
    if (const std::size_t semi = rest.find(';'); semi != std::string::npos) rest.resize(semi);
    compile.libraryFiles.push_back(rest);
  });
}

std::vector<ListedModel> ListModelNames(CCirDoc& document, int modelType) {
  std::vector<ListedModel> names;
  // The first entry of a name wins, compared with case, so a model found in a library keeps that
  // path and a later one of the same name is dropped.
  auto add = [&](const std::string& name, const std::string& path) {
    if (name.empty()) return;
    for (const ListedModel& m : names)
      if (m.name == name) return;
    names.push_back(ListedModel{name, path});
  };
  const int base = BaseModelType(modelType);
  CompileDocument compile;
  PrepareLibraryLookup(document, compile);
  std::vector<std::pair<std::string, int>> ownModels;
  ForEachTextLine(document, [&](const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return;
    const std::string command = Upper(w[0]);
    if (command == ".MODEL" && w.size() > 2) {
      // "AKO:base" comes before the type keyword.
      std::string keyword = StartsWithNoCase(w[2], "AKO:") && w.size() > 3 ? w[3] : w[2];
      // In ".MODEL QX AKO:QY NPN(BF=50)" the fourth word is taken and cut here to NPN.
      if (const std::size_t open = keyword.find('('); open != std::string::npos) keyword.resize(open);
      ownModels.emplace_back(Upper(w[1]), FindModelType(keyword));
    }
  });
  for (const std::string& path : SearchedLibraryPaths(compile)) {
    MessageId error = 0;
    const LibraryIndex* index = LoadLibraryIndex(path, error);
    // A library whose index cannot be loaded is passed over and the list goes on without it.
    if (!index) continue;
    for (const LibraryIndexRecord& r : index->records)
      if (r.kind == kIndexModel && BaseModelType(r.type) == base)
        add(r.name, index->files[static_cast<std::size_t>(r.file)].path);
  }
  // The circuit's own models follow the libraries and carry an empty path; a negative type is left
  // out.
  for (const auto& [name, type] : ownModels)
    if (type >= 0 && BaseModelType(type) == base) add(name, {});
  return names;
}

}  // namespace qv
