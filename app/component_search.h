#pragma once
// Find Component's search over the loaded component libraries: which components carry a
// text in their name, shape, electrical type or memo. The dialog is window code
// (app/ui/find_component_dialog.cpp).
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ComponentDefinition;

enum class ComponentSearchField : int { kName = 0, kShape = 1, kDefinition = 2, kMemo = 3, kAll = 4 };

struct ComponentSearchState {
  ComponentSearchField field = ComponentSearchField::kName;
  bool beginningOfLine = true;
  std::string text;  // the text last used to choose a component to place
  // The component the schematic places next (by name; empty: none chosen yet).
  std::string currentComponent;
};
ComponentSearchState& ComponentSearch();

// True when the pattern does not match the start of the field: case ignored, "?" matches
// any one character (also past the field's end), "*" ends the comparison as a match; the
// field may go on after the pattern.
bool WildcardMismatch(std::string_view field, std::string_view pattern);

// Every component of every loaded library (library and list order) with a name, not a
// Short, one of whose fields matches the text (trimmed): at the start with wildcards when
// beginningOfLine, else anywhere, case ignored. An empty text matches every such
// component. Each component is listed once.
std::vector<const ComponentDefinition*> FindComponents(std::string_view text, ComponentSearchField field,
                                                       bool beginningOfLine);

// The path of the library that holds the component, empty when none.
std::string LibraryPathOfComponent(const ComponentDefinition* definition);

}  // namespace qv
