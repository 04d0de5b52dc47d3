#pragma once
// Find Component (Ctrl+Shift+F): searches the loaded component libraries for a text in
// the components' names, shapes, electrical types or memos and returns the chosen one.
class QWidget;

namespace qv {

struct ComponentDefinition;

inline constexpr int kFindComponentCommand = 17308;

// Runs the dialog modally with the start text (null: the text last used for placing).
// When choosing for placing, the chosen component becomes the one to place next and the
// final search text is remembered (also when nothing was chosen). Returns the chosen
// component or null.
const ComponentDefinition* FindComponentDialog(QWidget* parent, bool forPlacing, const char* startText = nullptr);

}  // namespace qv
