/*
 * Answers the add-part wizard's questions from the loaded component libraries and from SPICE text,
 * changing neither. Candidates for a shape pass through one filter, where a subcircuit must agree
 * in pin names and another part only in type. The results are pointers into the loaded libraries,
 * so they must not be kept once those libraries are freed.
 */
#include "libedit/new_part_choices.h"

#include <algorithm>
#include <cctype>

#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "core/text_utils.h"
#include "libedit/library_import.h"

namespace qv {

bool TypeHasModelFile(int type) {
  return type == kTypeSubckt || type == kTypeMacro || (IsValidElectricalType(type) && ElectricalTypeTable[type].modelType >= 0);
}

std::string FindSubcktStatement(std::string_view text, std::string_view name) {
  for (const std::string& statement : SplitSpiceStatements(text)) {
    std::size_t at = statement.find_first_not_of(" \t");
    if (at == std::string::npos || !StartsWithNoCase(std::string_view(statement).substr(at), ".SUBCKT")) continue;
    // Skips the seven characters of ".SUBCKT": in ".SUBCKT AMP 1 2" the search resumes at 7, finds
    // the name at 8 and its end at 11. A header without a name is passed over.
    at = statement.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos) continue;
    const std::size_t end = statement.find_first_of(" \t", at);
    if (EqualNoCase(std::string_view(statement).substr(at, end == std::string::npos ? std::string::npos : end - at), name))
      return statement;
  }
  return {};
}

// Sorted upper-case lists are compared, so repeated names count: A, A, B does not match A, B, B.
bool PinNamesMatch(const ComponentDefinition& a, const ComponentDefinition& b) {
  if (a.pins.size() != b.pins.size()) return false;
  auto names = [](const ComponentDefinition& d) {
    std::vector<std::string> out;
    for (const ComponentPin& pin : d.pins) {
      std::string name = pin.name;
      out.push_back(MakeUpper(name));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  return names(a) == names(b);
}

namespace {

bool SuitsPart(const ComponentDefinition& candidate, const ComponentDefinition& part) {
  if (&candidate == &part || !candidate.shape || candidate.shape == &g_autoMacroShape) return false;
  if (part.type == kTypeSubckt) return candidate.type == kTypeSubckt && PinNamesMatch(candidate, part);
  return candidate.type == part.type;
}

}  // namespace

std::vector<const ComponentDefinition*> ShapeExamplesFor(const ComponentDefinition& part, int* preselected) {
  std::vector<const ComponentDefinition*> rows;
  int own = -1;
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions) {
      if (!SuitsPart(d, part)) continue;
      if (std::any_of(rows.begin(), rows.end(), [&](const ComponentDefinition* r) { return r->shape == d.shape; })) continue;
      // The size before the push is the row this shape will get. With shapes S1, S2, S1, S3 the
      // rows are S1, S2, S3, and a part drawn with S2 preselects 1.
      if (own < 0 && d.shape == part.shape) own = static_cast<int>(rows.size());
      rows.push_back(&d);
    }
  if (preselected) *preselected = rows.empty() ? -1 : std::max(own, 0);
  return rows;
}

const ComponentDefinition* PinPlacementExample(const ComponentDefinition& part) {
  const auto& libraries = ComponentLibraries().g_componentLibraries;
  // The empty test must come before front() below, which is undefined on an empty list.
  if (libraries.empty() || part.type != kTypeSubckt || !part.shape) return nullptr;
  for (const ComponentDefinition& d : libraries.front().definitions)
    if (&d != &part && d.type == kTypeSubckt && d.shape == part.shape && PinNamesMatch(d, part)) return &d;
  return nullptr;
}

}  // namespace qv
