#pragma once
// The status-bar prompt of a command or control id: a few id ranges share one text, some
// texts are computed (recent files, last used components, library components, the
// second click of a two-node probe), the rest come from the string table.
#include <functional>
#include <string>

namespace qv {

// The string-table id that holds the prompt of a command or control id.
int MapPromptId(int id);

// Computed prompts that need other subsystems; unset: the id's own text is used.
struct PromptTextSources {
  // The first node of a two-node probe waiting for its second click (false: none).
  std::function<bool(std::string& firstNode)> probeFirstNode;
  // The label of a last used component command 17350..17359 (false: none).
  std::function<bool(int command, std::string& label)> lastUsedComponent;
  // The description of a component command (32000 up); false outside the range.
  std::function<bool(int command, std::string& description)> componentDescription;
};
PromptTextSources& PromptSources();

// The whole prompt text (empty when the table has no row): for ids the string table
// knows, its text; 18009 is cut at its first line feed.
std::string GetPromptText(int id);

// The text up to its first line feed (a command's text holds prompt, line feed, tool tip).
std::string FirstLine(const std::string& text);

}  // namespace qv
