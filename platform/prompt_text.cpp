/*
 * Turns a command or control id into its prompt. GetPromptText asks for a waiting probe first,
 * then maps the id, tries the computed texts for its range, and falls back to the string table.
 * The callbacks sit in one shared PromptTextSources object, and an unset or declining callback
 * lets the search go on.
 */
#include "platform/prompt_text.h"

#include <cstdio>

#include "core/history_list.h"
#include "core/string_table.h"

namespace qv {

PromptTextSources& PromptSources() {
  static PromptTextSources sources;
  return sources;
}

int MapPromptId(int id) {
  switch (id) {
    case 1: return 18001;      // OK
    case 2: return 18002;      // Cancel
    case 9: return 18009;      // Help
    case 12321: return 18012;  // Apply
    case 16032: case 16057: return 16008;
    case 16033: case 16058: return 16009;
    case 16045: case 16060: return 16020;
    case 16046: case 16061: return 16021;
    case 16059: return 16011;
    case 16062: return 16023;
    default: break;
  }
  if (id >= 14603 && id <= 14612) return 14603;
  if (id >= 14573 && id <= 14582) return 14573;
  if (id >= 14652 && id <= 14661) return 14652;
  if (id >= 17371 && id <= 17380) return 17371;
  if (id >= 19800 && id <= 19815) return id;        // the fixed colour names
  // The grids lie 65 ids apart and share names: 19865 and 19930 both become 19800.
  if (id >= 19865 && id <= 19880) return id - 65;   // second and third colour grids
  if (id >= 19930 && id <= 19945) return id - 130;
  if ((id >= 19816 && id <= 19863) || (id >= 19881 && id <= 19928) || (id >= 19946 && id <= 19993))
    return 19816;                                    // the user palette's buttons
  // The low four bits are dropped, so 0xF060 to 0xF06F all give 0xEF06.
  if (id >= 61441 && id <= 61776) return ((id >> 4) & 0xFF) | 0xEF00;  // system menu
  return id;
}

std::string FirstLine(const std::string& text) {
  const auto end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

std::string GetPromptText(int id) {
  const PromptTextSources& sources = PromptSources();
  std::string computed;
  // A waiting probe overrides the prompt of every id, so this comes before the mapping.
  if (sources.probeFirstNode && sources.probeFirstNode(computed))
    return "First node is " + computed + ". Click again for the second node.";
  const int mapped = MapPromptId(id);
  // Id 18603 reads entry 3; the list is indexed without a check, so it must hold 20 entries. An
  // empty entry falls through to the string table.
  if (mapped >= 18600 && mapped <= 18619) {
    const std::string& file = RecentFileList().texts[static_cast<std::size_t>(mapped - 18600)];
    if (!file.empty()) return "Load " + file;
  }
  if (mapped >= 17350 && mapped <= 17359 && sources.lastUsedComponent &&
      sources.lastUsedComponent(mapped, computed))
    return computed;
  if (mapped >= 32000 && sources.componentDescription && sources.componentDescription(mapped, computed))
    return computed;
  const char* text = FindStringText(mapped);
  if (!text) return {};
  return mapped == 18009 ? FirstLine(text) : std::string(text);
}

}  // namespace qv
