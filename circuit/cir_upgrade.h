#pragma once
// What the circuit reader does to the circuit side of a file of an older version once all
// its sections are read: the remembered window placements of files before 8.00 are
// forgotten, parts of files up to 8.00 lose their SLIDER_MIN and SLIDER_MAX attributes,
// and every graphic object's style is completed (FixObjectStyleAfterRead). The analysis
// side is upgraded through the reader's analysis hook.
#include <cstdint>

#include "circuit/object_style.h"

namespace qv {

class CCirDoc;

// A style read from a file: no border colour becomes colour 4 unless the object is filled
// (a fillable type with a fill colour, or a Text or Picture); files before 8.00 with
// weight 1 take the finer line patterns (Dash..DashDotDot become their "6" forms).
void FixObjectStyleAfterRead(int type, ObjectStyle& style, std::int32_t fileVersion);

// The circuit window's placements in analysis and probe mode are marked unset.
void ClearCircuitWindowPlacements(CCirDoc& document);

// Files of 5.20 and older: a sample-and-hold part's "EXPR" attribute becomes its INPUT
// EXPR; a coupling (K) part loses its "Size" attribute.
void ConvertOldPartAttributes(CCirDoc& document);

// Files before 5.20 name their pages "Page 1", "Page 2" ... and their text page "Text".
void NameOldFormatPages(CCirDoc& document);

// Files before 8.00 forget the window placements; before 5.20 (the line format) the 4.00
// colours are converted and the pages named; 5.20 and older convert part attributes; 8.00
// and older lose the slider limits; 9.00 and later (a newer program) take the current
// preferences' colours and fonts; every graphic object's style is completed.
void UpgradeCircuitAfterRead(CCirDoc& document, std::int32_t fileVersion);

}  // namespace qv
