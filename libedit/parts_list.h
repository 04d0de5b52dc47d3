#pragma once
// The component editor's parts list (a delimited text of chosen columns over a library or
// one group with its subgroups) and the bulk setting of cost and power per electrical type.
#include <optional>
#include <string>

#include "circuit/component_library.h"
#include "core/message_id.h"

namespace qv {

enum class PartsListDelimiter { kTab, kSemicolon, kComma, kSpace };
enum class PartsListQualifier { kDoubleQuote, kSingleQuote, kNone };

struct PartsListChoice {
  PartsListDelimiter delimiter = PartsListDelimiter::kSpace;
  PartsListQualifier qualifier = PartsListQualifier::kDoubleQuote;
  bool selectedGroupOnly = false;
  bool memo = false, definition = false, shape = false, cost = false, power = false;
};

// The list's text: a header line, then every component of the library in natural name
// order, or of the group and its subgroups, each group under a line with its path.
std::string FormatPartsList(const ComponentLibraryFile& library, const ComponentGroup* group,
                            const PartsListChoice& choice);
// Writes the list to the path; the file error on failure.
MessageId WritePartsList(const std::string& path, const ComponentLibraryFile& library, const ComponentGroup* group,
                         const PartsListChoice& choice);

// Sets cost and/or power of every loaded component of the electrical type; with onlyZero
// a value already set is kept. The number of fields changed.
int SetCostAndPower(int electricalType, std::optional<double> cost, std::optional<double> power, bool onlyZero);

}  // namespace qv
