#pragma once
// The drawing of a schematic as an undo step keeps it: a copy of the element and grid-text
// lists, the page array (text pages with a copy of their text), the text font, the
// window's split and tab state and the style of new graphic objects. Applying a step
// exchanges the snapshot with the document's state, so the same step then serves redo.
#include <list>
#include <vector>

#include "circuit/circuit_element.h"
#include "core/font_spec.h"
#include "core/key_writers.h"

namespace qv {

class CCirDoc;

struct SchematicPaneState {
  int splitX = 0, splitY = 0;
  int page[4] = {0, 0, 0, 0};
  int firstTab[4] = {0, 0, 0, 0};
  int tabSize[4] = {0, 0, 0, 0};
};

struct SchematicSnapshot {
  std::list<CircuitElement, NodePoolAllocator<CircuitElement>> elements;
  std::list<GridTextRecord> gridTexts;
  std::vector<CircuitPage> pages;
  FontSpec textFont;
  SchematicPaneState panes;
  // The style new graphic objects take: changing an object's style sets it, so its undo
  // gives it back too.
  DrawStyle objectDefaults;
};

// An element record with everything it owns (attributes, pin box, missing name); the
// compiler's links are not copied.
CircuitElement CopyElementRecord(const CircuitElement& source);

// The state of the document now (null when out of memory).
SchematicSnapshot* TakeSchematicSnapshot(const CCirDoc& document);
// Exchanges the snapshot with the document's state. Text pages keep their text objects
// (a view's editor holds them): their contents are exchanged instead.
void SwapSchematicSnapshot(CCirDoc& document, SchematicSnapshot& snapshot);

SchematicPaneState PaneStateOf(const CCirDoc& document);
void SetPaneState(CCirDoc& document, const SchematicPaneState& state);

}  // namespace qv
