#pragma once
// How the schematic editor's engine operations reach the window that shows a schematic:
// the window layer installs the link while schematic windows exist; without it (no
// windows, engine tests) the operations change the document and nothing is drawn.
namespace qv {

class CCirDoc;

// Update flags of the schematic view.
inline constexpr int kViewUpdateDrawRange = 0x8;       // draw the current range
inline constexpr int kViewUpdateWholeRange = 0x10;     // the range is the whole document
inline constexpr int kViewUpdateRepaint = 0x20;        // full repaint
inline constexpr int kViewUpdateNodeCheck = 0x400;     // renumber nodes when needed
inline constexpr int kViewUpdateWireIndex = 0x20000;   // refresh the wire index first
inline constexpr int kViewUpdateFull = 56;             // everything again
// Beyond the view's own bits: the pages changed (tabs, layout and the panes' pages).
inline constexpr int kViewUpdatePages = 0x1000000;

struct SchematicViewLink {
  // Updates the document's window with the flags; `page` a page whose tab is to be shown
  // (-1 none).
  void (*update)(CCirDoc& document, int flags, int page) = nullptr;
};
SchematicViewLink& SchematicViewLinkTable();

// The installed link's update, when there is one.
void UpdateSchematicView(CCirDoc& document, int flags, int page = -1);

}  // namespace qv
