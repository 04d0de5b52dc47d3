#pragma once
// Drawing one schematic page of a circuit onto a drawing surface: the grid, the wires,
// the parts with their shapes, pins and attribute texts, the graphic objects, the grid
// texts, the box region, the node decorations (connection dots, node labels, node-name
// value boxes) and the printed-page borders with their title blocks, in that order, each
// in the colours of the document's classes.
#include <vector>

#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"
#include "editor/graphic_objects.h"
#include "editor/schematic_canvas.h"

namespace qv {

// Display flags of a schematic (CircuitModel::viewFlags).
inline constexpr unsigned kShowNodeNumbers = 1;
inline constexpr unsigned kShowNodeVoltages = 2;
inline constexpr unsigned kShowPinConnections = 4;
inline constexpr unsigned kShowGridText = 16;
inline constexpr unsigned kShowAttributeText = 32;
inline constexpr unsigned kShowCrosshair = 512;

// Grid styles (command ids).
inline constexpr int kGridStyleNone = 17421;
inline constexpr int kGridStyleDots = 17422;
inline constexpr int kGridStyleBold5 = 17423;
inline constexpr int kGridStyleBold6 = 17424;
inline constexpr int kGridStyleBoldUser = 17425;

// Element flag bits read by the drawing.
inline constexpr std::uint8_t kOnDigitalPath = 0x20;
inline constexpr std::uint8_t kNodeHighlighted = 0x80;

struct PageRenderContext {
  CCirDoc* document = nullptr;
  SchematicCanvas* canvas = nullptr;
  AttributeTextCache* textCache = nullptr;
  int page = 0;
  GridRect visible;              // the fine rectangle to draw (culling)
  int deviceKind = 1;            // 1 screen, 2 printer, 5 picture
  bool screenLike = true;        // mapped as on screen (grid and borders)
  // The view's drawing state.
  int drawMode = kDrawNormal;
  int selectionMask = 0;         // an item takes part when (flags & mask) == value
  int selectionValue = 0;
  bool ignoreSelection = false;
  bool drawBox = true;
  bool xorOnly = false;          // only the parts (a dragged selection's ghost)
  bool markPaneDraw = false;     // only the attribute texts of parts
  bool redrawForDrag = false;
  // The range drawn: the whole lists, or one element or grid text.
  const CircuitElement* onlyElement = nullptr;
  const GridTextRecord* onlyGridText = nullptr;
  bool drawNothing = false;
  bool WholeRange() const { return !onlyElement && !onlyGridText && !drawNothing; }
  // The circuit's state.
  bool analysisActive = false;
  bool attributeDialogOpen = false;
  bool dynamicAc = false;
  int overrideColor = -1;        // monochrome output: every colour becomes this one
  int schematicPageCount = 1;
  int printedPageWidth = -1;     // fine units of one printed page; -1: none
  int printedPageHeight = -1;
  bool automaticPrintScale = false;
  // Results.
  int textLineHeight = 0;
  int elementsDrawn = 0;
};

// Sets the selection filter from a flag word (3 everything, 1 selected only, 2
// unselected only, 0 mask 1 with the value kept; bit 4 ignores selection, bit 16 leaves
// the box out); 128 toggles the XOR-only flag.
void SetDrawMode(PageRenderContext& context, int flags);

void DrawCircuitPage(PageRenderContext& context);

// The colour index drawn for a class colour on the background: the index XOR 15 when
// both have the same colour (the index is changed in place); true when changed.
bool AvoidBackgroundColor(int background, std::uint8_t& color);
bool AvoidBackgroundColor(int background, int& color);

// The grid's dots for a visible rectangle, or none (step 0) when no grid is drawn.
GridDots ComputeGridDots(const CCirDoc& document, const GridRect& visible, double zoom, int deviceKind);

// Node decorations and page borders (drawn by DrawCircuitPage).
void DrawNodeDecorations(PageRenderContext& context);
void DrawPageBorders(PageRenderContext& context);
// The title block of one tile: the expanded texts, the box and its lines.
void DrawTitleBlock(PageRenderContext& context, const GridRect& tile, int sheet, int sheetCount);

// Whether a connection dot of the page is drawn with the document's display flags.
bool IsConnectionDotShown(const CCirDoc& document, const NodeJunctionEntry& dot, int page, int highlightedNode);

}  // namespace qv
