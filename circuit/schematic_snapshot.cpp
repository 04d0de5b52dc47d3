/*
 * Copies a schematic's drawing state out of the document and trades it back in.
 * TakeSchematicSnapshot makes an independent copy through CopyElementRecord and PaneStateOf;
 * SwapSchematicSnapshot exchanges it with the live state, so a second swap brings back what the
 * first one replaced. After a swap, element bounds are marked stale and a renumbering is
 * requested.
 */
#include "circuit/schematic_snapshot.h"

#include <memory>
#include <new>
#include <utility>

#include "circuit/cir_doc.h"

namespace qv {

// Members are copied one by one, so a new CircuitElement member that undo must keep has to be
// added here.
CircuitElement CopyElementRecord(const CircuitElement& source) {
  CircuitElement e;
  e.definition = source.definition;
  e.pinNodes = source.pinNodes;
  e.attributes = source.attributes;
  e.bounds = source.bounds;
  e.x1 = source.x1;
  e.y1 = source.y1;
  e.x2 = source.x2;
  e.y2 = source.y2;
  e.page = source.page;
  e.style = source.style;
  e.spiceFormat = source.spiceFormat;
  e.kind = source.kind;
  e.styleFlags = source.styleFlags;
  e.objectType = source.objectType;
  e.rotation = source.rotation;
  e.wireNode = source.wireNode;
  e.origin = source.origin;
  e.showCurrent = source.showCurrent;
  e.showPower = source.showPower;
  e.showCondition = source.showCondition;
  e.showPackagePins = source.showPackagePins;
  e.showPinMarkers = source.showPinMarkers;
  e.attributesChanged = 1;
  e.boundsStale = source.boundsStale;
  if (source.MacroBox()) e.Extras().autoMacroBox = std::make_unique<AutoMacroBox>(*source.MacroBox());
  if (!source.MissingComponentName().empty()) e.Extras().missingComponentName = source.MissingComponentName();
  return e;
}

SchematicPaneState PaneStateOf(const CCirDoc& d) {
  SchematicPaneState s;
  s.splitX = d.splitterXs;
  s.splitY = d.splitterYs;
  for (int i = 0; i < 4; ++i) {
    s.page[i] = d.panes[i].page;
    s.firstTab[i] = d.panes[i].firstTab;
    s.tabSize[i] = d.panes[i].tabSize;
  }
  return s;
}

void SetPaneState(CCirDoc& d, const SchematicPaneState& s) {
  d.splitterXs = s.splitX;
  d.splitterYs = s.splitY;
  for (int i = 0; i < 4; ++i) {
    d.panes[i].page = s.page[i];
    d.panes[i].firstTab = s.firstTab[i];
    d.panes[i].tabSize = s.tabSize[i];
  }
}

SchematicSnapshot* TakeSchematicSnapshot(const CCirDoc& document) {
  try {
    auto snapshot = std::make_unique<SchematicSnapshot>();
    for (const CircuitElement& e : document.circuit.elements) snapshot->elements.push_back(CopyElementRecord(e));
    snapshot->gridTexts = document.circuit.gridTexts;
    snapshot->pages = document.circuit.pages;
    // Copying the pages shared their TextBuffer pointers. Without a new buffer here, later edits
    // to the document's text would change the snapshot too.
    for (CircuitPage& page : snapshot->pages)
      if (page.text) page.text = std::make_shared<TextBuffer>(*page.text);
    snapshot->textFont = document.textFont;
    snapshot->objectDefaults = document.styles.defaultObject;
    snapshot->panes = PaneStateOf(document);
    // Ownership passes to the caller.
    return snapshot.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SwapSchematicSnapshot(CCirDoc& document, SchematicSnapshot& snapshot) {
  CircuitModel& circuit = document.circuit;
  circuit.elements.swap(snapshot.elements);
  circuit.gridTexts.swap(snapshot.gridTexts);
  // The selected attribute's part has just moved into the snapshot with the old elements, so both
  // pointers are dropped.
  circuit.selectedAttribute = nullptr;
  circuit.selectedAttributePart = nullptr;
  circuit.pages.swap(snapshot.pages);
  // The text objects stay with the document: the k-th text page of each side trade
  // their objects and then their contents.
  std::size_t j = 0;
  for (CircuitPage& page : circuit.pages) {
    if (!page.text) continue;
    while (j < snapshot.pages.size() && !snapshot.pages[j].text) ++j;
    if (j == snapshot.pages.size()) break;
    std::shared_ptr<TextBuffer>& outgoing = snapshot.pages[j++].text;
    // Suppose the document read "new" and the snapshot "old". After pages.swap, page.text is the
    // snapshot's object; this swap gives the document its own object back, still reading "new".
    // restored then takes "old", the snapshot's object gets "new", and the document's object gets
    // "old".
    std::swap(page.text, outgoing);
    const std::string restored = outgoing->Text();
    outgoing->SetText(page.text->Text());
    page.text->SetText(restored);
  }
  std::swap(document.textFont, snapshot.textFont);
  std::swap(document.styles.defaultObject, snapshot.objectDefaults);
  // Read before SetPaneState overwrites it, as the snapshot takes over the document's present
  // panes.
  const SchematicPaneState panes = PaneStateOf(document);
  SetPaneState(document, snapshot.panes);
  snapshot.panes = panes;
  for (CircuitElement& e : circuit.elements) {
    e.boundsStale = 1;
    e.attributesChanged = 1;
  }
  circuit.renumberNeeded = true;
}

}  // namespace qv
