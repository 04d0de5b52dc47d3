/*
 * Scans the loaded component libraries for definitions whose text fits a search, and holds the one
 * shared search state, whose reset is registered at start-up. FindComponents trims the text, picks
 * the field's text from each candidate and compares it from the start with wildcards or anywhere
 * as a substring. The hits are pointers into the library lists, not copies, so they go stale when
 * those lists change. LibraryPathOfComponent compares the same addresses, so a copy of a
 * definition finds no path.
 */
#include "app/component_search.h"

#include <cctype>

#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kTypeShort = 14;
constexpr int kNamedTypeLimit = 148;  // types below this have a name to search

ComponentSearchState g_search;
void ResetSearch() { g_search = ComponentSearchState{}; }
const bool g_registered = RegisterStateReset(&ResetSearch);

std::string FieldText(const ComponentDefinition& d, ComponentSearchField field) {
  switch (field) {
    case ComponentSearchField::kName: return d.name;
    case ComponentSearchField::kShape: return d.shapeName;
    case ComponentSearchField::kDefinition:
      return IsValidElectricalType(d.type) && d.type < kNamedTypeLimit ? ElectricalTypeTable[d.type].typeName : "";
    case ComponentSearchField::kMemo: return d.memo;
    case ComponentSearchField::kAll: break;
  }
  return {};
}

bool FieldMatches(const std::string& field, std::string_view text, bool beginningOfLine) {
  if (beginningOfLine) return !WildcardMismatch(field, text);
  if (text.empty()) return true;
  // Here an empty field fits just an empty text, while in the wildcard branch above it also fits
  // "?" or "*".
  if (field.empty()) return false;
  const std::string pattern(text);
  return FindTextNoCase(field.c_str(), pattern.c_str()) != nullptr;
}

}  // namespace

ComponentSearchState& ComponentSearch() {
  (void)g_registered;
  return g_search;
}

// Pattern "r?s*" fits "Resistor": r equals R, ? skips the e, s equals s and * ends the test.
// Pattern "R1" fails on "R", as the field ends at index 1.
bool WildcardMismatch(std::string_view field, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    if (p == '*') return false;
    if (p == '?') continue;
    if (i >= field.size()) return true;
    if (std::toupper(static_cast<unsigned char>(p)) != std::toupper(static_cast<unsigned char>(field[i]))) return true;
  }
  return false;
}

std::vector<const ComponentDefinition*> FindComponents(std::string_view textIn, ComponentSearchField field,
                                                       bool beginningOfLine) {
  std::string text(textIn);
  TrimSpace(text);
  std::vector<const ComponentDefinition*> hits;
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions) {
      if (d.name.empty() || d.type == kTypeShort) continue;
      bool match = false;
      if (field == ComponentSearchField::kAll) {
        // Relies on the enum values 0 to 3 being the single fields; stopping at the first match
        // keeps a component from being listed twice.
        for (int f = 0; f < 4 && !match; ++f)
          match = FieldMatches(FieldText(d, static_cast<ComponentSearchField>(f)), text, beginningOfLine);
      } else {
        match = FieldMatches(FieldText(d, field), text, beginningOfLine);
      }
      if (match) hits.push_back(&d);
    }
  return hits;
}

std::string LibraryPathOfComponent(const ComponentDefinition* definition) {
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions)
      if (&d == definition) return library.stamp.path;
  return {};
}

}  // namespace qv
