#pragma once
// The prompt for a new text of a shape (the Text tool's click, the Object Editor's Add).
#include <string>

class QWidget;

namespace qv {

// The text typed for a new shape text, in the font of the last one (a font chosen in the
// prompt becomes the next texts' font too); empty when the user cancelled or typed nothing.
std::string AskNewShapeText(QWidget* owner);

}  // namespace qv
