#pragma once
// The drawing of one graphic object of a schematic (Line, Ellipse, Rectangle, Diamond,
// Arc, Pie, Picture, the curly brackets), its arrow heads and selection handles, through
// the page's drawing surface in one of the three draw modes (0 normal, 2 feedback, 4
// erase).
#include <cstdint>
#include <string>

#include "circuit/grid_rect.h"
#include "circuit/object_style.h"
#include "editor/schematic_canvas.h"

namespace qv {

enum GraphicObjectCode : int {
  kObjectLine = 1,
  kObjectEllipse = 2,
  kObjectRectangle = 3,
  kObjectDiamond = 4,
  kObjectArc = 5,
  kObjectPie = 6,
  kObjectMeasureV = 7,
  kObjectTag = 8,
  kObjectMeasureH = 9,
  kObjectPicture = 10,
  kObjectPoly = 11,
  kObjectText = 12,
  kObjectLeftBracket = 13,
  kObjectRightBracket = 14,
  kObjectBothBrackets = 15,
};

inline constexpr int kDrawNormal = 0;
inline constexpr int kDrawFeedback = 2;
inline constexpr int kDrawErase = 4;

// Handle masks.
inline constexpr unsigned kHandlesAll = 255;
inline constexpr unsigned kHandlesNormalized = 0xF0FF;
inline constexpr unsigned kHandlesSides = 90;
inline constexpr unsigned kHandlesLineEnds = 129;

struct GraphicObjectPainter {
  ObjectStyle style;            // line and fill colours 74: none
  int drawMode = kDrawNormal;
  bool schematicView = true;    // arrow size (width + 8) / 2
  GridRect rect;                // the two defining points, fine units, not normalised
  std::uint16_t arrowFlags = 0; // low nibble end arrow, high nibble start arrow; bit 1 rounded
  int type = 0;
  std::string pictureFile;
  int handleColor = 12;
  int backgroundColor = 15;
};

// Draws the object by type (the plot-only types draw nothing here).
void DrawGraphicObject(GraphicObjectPainter& painter, SchematicCanvas& canvas);

// The arc's centre and radii: the quarter ellipse between the two points.
struct ArcGeometry {
  GridPoint centre;
  int radiusX = 0, radiusY = 0;
};
ArcGeometry ArcOfRect(const GridRect& rect);

// Arrow heads at the tip of a line from `start`: styles 1 filled triangle, 2 open, 4
// circle, 8 diamond.
struct ArrowHead {
  GridPoint tip, wing1, wing2, back, diamond;
};
ArrowHead ComputeArrowHead(GridPoint start, GridPoint tip, int style, int size);
void DrawArrowHead(SchematicCanvas& canvas, GridPoint start, GridPoint tip, int style, int size);

// The arrow size of a schematic line of the width.
inline int SchematicArrowSize(int width) { return (width + 8) / 2; }

// The handles of a rectangle: mask bits 0x01 left-top, 0x08 centre-top, 0x20 right-top,
// 0x40 right-centre, 0x80 right-bottom, 0x10 centre-bottom, 0x04 left-bottom, 0x02
// left-centre; 0xF000 normalise first; 0x100 spreads the outer ones 3 outward.
void DrawObjectHandles(SchematicCanvas& canvas, GridRect rect, unsigned flags, int color, unsigned mask, int mode,
                       int backgroundColor);

}  // namespace qv
