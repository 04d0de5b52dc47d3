/*
 * Looks up the help text for the key behind a "Param:" prefix. Each such call reads the circuit's
 * text pages into a new table, so edited .HELP lines count at once.
 */
#include "editor/attribute_help.h"

#include "circuit/cir_doc.h"
#include "circuit/definition_help.h"
#include "core/text_utils.h"

namespace qv {

std::string ParameterHelpText(CCirDoc& d, std::string_view name) {
  constexpr std::string_view kPrefix = "Param:";
  // A bare "Param:" has no key to look up and gives an empty text.
  if (name.size() <= kPrefix.size() || !EqualNoCase(name.substr(0, kPrefix.size()), kPrefix)) return {};
  HelpTextTable table;
  for (int page = 0; page < static_cast<int>(d.circuit.pages.size()); ++page) {
    if (d.circuit.pages[static_cast<std::size_t>(page)].type != kPageText) continue;
    const TextBuffer* text = d.PageText(page);
    if (!text) continue;
    for (int i = 0; i < text->LineCount(); ++i) {
      std::string_view line = text->Line(i);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ParseHelpCommand(table, line);
    }
  }
  return FindHelpText(table, name.substr(kPrefix.size()));
}

}  // namespace qv
