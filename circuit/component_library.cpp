/*
 * Keeps the one list of loaded component libraries and offers small operations on it and on a
 * single definition: finding a library by path, linking a shape, and reading name and pins from a
 * header line. The list is cleared by the registered state reset. An index from
 * FindComponentLibrary is only good until the list changes.
 */
#include "circuit/component_library.h"

#include <cctype>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/shape_primitives.h"
#include "core/state_registry.h"

namespace qv {
namespace {

ComponentLibraryState g_libraries;

void ResetLibraries() { g_libraries.g_componentLibraries.clear(); }

[[maybe_unused]] const bool g_registered = RegisterStateReset(ResetLibraries);

// Splits at white space; a comma is a token of its own.
std::vector<std::string> SplitHeader(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == ',') {
      tokens.emplace_back(",");
      ++i;
    } else {
      std::size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != ',')
        ++end;
      tokens.emplace_back(text.substr(i, end - i));
      i = end;
    }
  }
  return tokens;
}

}  // namespace

ComponentLibraryState& ComponentLibraries() { return g_libraries; }

int FindComponentLibrary(std::string_view path) {
  const auto& libraries = g_libraries.g_componentLibraries;
  for (int i = 0; i < static_cast<int>(libraries.size()); ++i)
    if (NamesEqualNoCase(libraries[i].stamp.path, path)) return i;
  return -1;
}

void SetComponentShape(ComponentDefinition& definition, const ShapeRecord* shape) {
  definition.shape = shape;
  if (!shape) return;
  definition.shapeName = shape == &g_autoMacroShape ? std::string("AutoMacro") : shape->name;
}

MessageId ParseMacroHeaderPins(ComponentDefinition& definition, std::string_view header) {
  std::vector<std::string> tokens;
  try {
    tokens = SplitHeader(header);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  if (tokens.size() >= 2) definition.name = tokens[1];
  std::vector<std::string> pinNames;
  // From ".SUBCKT AMP in, out PARAMS: G=1" the tokens after the name give the pins in and out; the
  // walk stops at PARAMS:, which must be spelled in capitals to be seen.
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t == "OPTIONAL:" || t == "PARAMS:" || t == "TEXT:") break;
    if (t == ",") continue;
    pinNames.push_back(t);
  }
  try {
    // The pins are built aside and moved in at the end, so running out of memory halfway leaves
    // the old ones whole; a header without pins leaves none.
    std::vector<ComponentPin> pins(pinNames.size());
    for (std::size_t i = 0; i < pins.size(); ++i) pins[i].name = pinNames[i];
    definition.pins = std::move(pins);
  } catch (const std::bad_alloc&) {
    // The new name stays; the pins are left as they were.
  }
  return kMsgOk;
}

}  // namespace qv
