#pragma once
// A circuit document's text font, changed as one undo step.
#include "core/font_spec.h"

namespace qv {

class CCTDoc;

// Replaces the circuit's text font; with recordUndo as an undo step "Font Change".
void SetDocumentFont(CCTDoc& document, const FontSpec& font, bool recordUndo);

}  // namespace qv
