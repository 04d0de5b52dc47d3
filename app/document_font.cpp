/*
 * Replaces a circuit's text font, packing the old one into the undo step before the assignment
 * overwrites it.
 */
#include "app/document_font.h"

#include "circuit/cct_doc.h"
#include "core/font_records.h"
#include "core/undo_list.h"

namespace qv {

void SetDocumentFont(CCTDoc& document, const FontSpec& font, bool recordUndo) {
  if (recordUndo)
    if (UndoStep* step = document.BeginUndoStep(kUndoTextFont, "Font Change")) PackFontSpec(document.textFont, step->words);
  document.textFont = font;
}

}  // namespace qv
