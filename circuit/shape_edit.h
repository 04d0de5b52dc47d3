#pragma once
// The edit form of a shape: a list of primitive nodes with bounding rectangles, flags and
// payloads, included shapes expanded into sub-lists. The shape editor and the circuit
// file's shape reader build it; the geometry operations here move, resize, flip, rotate,
// bound, hit-test and select its primitives.
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "circuit/grid_rect.h"
#include "circuit/shape_primitives.h"

namespace qv {

struct IncludedShapeList;

struct ShapeEditPrimitive {
  std::int16_t code = 0;
  std::int16_t visible = 1;
  std::uint16_t flags = 0;
  GridRect bounds;
  PrimitivePayload payload;                    // every code but the included shape
  std::unique_ptr<IncludedShapeList> included;  // code 1

  bool IsSelected() const { return (flags & kPrimSelected) != 0; }
};

using ShapeEditList = std::list<ShapeEditPrimitive>;

struct IncludedShapeList {
  ShapeEditList primitives;
  std::int16_t orientation = 0;
  const ShapeRecord* shape = nullptr;
  std::string name;
};

// Options of AddEditPrimitive and CopySelectedPrimitives.
inline constexpr unsigned kAddMarkNew = 0x1;        // add: flag the node newly added
inline constexpr unsigned kCopyClearTarget = 0x1;   // copy: empty the target first
inline constexpr unsigned kCopyCut = 0x4;           // copy: remove the copied nodes
inline constexpr unsigned kAddUnresolved = 0x20;    // add an included shape not found
inline constexpr unsigned kTransformAll = 0x1;      // transform every node, not the selection


// Adds a primitive from its packed payload moved by (dx, dy); null for an unknown code,
// an included shape that cannot be resolved (unless kAddUnresolved) or too deep a nesting.
ShapeEditPrimitive* AddEditPrimitive(ShapeEditList& list, const PrimitivePayload& payload, int dx,
                                     int dy, int code, std::uint16_t flags, unsigned options);
void RemoveEditPrimitive(ShapeEditList& list, ShapeEditPrimitive& node);
void FreeEditPrimitiveList(ShapeEditList& list);
void CopySelectedPrimitives(ShapeEditList& source, ShapeEditList& target, int dx, int dy,
                            unsigned options);
// The packed payload of a node (an included shape as its include record).
PrimitivePayload PackEditPrimitive(const ShapeEditPrimitive& node);

void OffsetShapePrimitive(ShapeEditPrimitive& node, int dx, int dy);
// Resizes into the rectangle; false when refused (a polygon into a zero-width rectangle).
bool SetPrimitiveRect(ShapeEditPrimitive& node, const GridRect& rect);
// Flips or turns a primitive by orientation code 1..7 about (cx, cy).
void TransformPrimitive(ShapeEditPrimitive& node, int code, int cx, int cy);
void TransformPrimitives(ShapeEditList& list, int code, unsigned options, int cx, int cy);

GridRect LineHitRect(const ShapeEditPrimitive& node);
// Mask 0: the unselected nodes; else the nodes with any bit of the mask.
int GetPrimitiveListBounds(const ShapeEditList& list, GridRect* rect, unsigned mask);

// Resize handles of a rectangle: bits 0x01 top-left, 0x02 top, 0x04 top-right, 0x08 left,
// 0x10 right, 0x20 bottom-left, 0x40 bottom, 0x80 bottom-right; arc end points 0x10000
// (start) and 0x20000 (end).
inline constexpr int kArcStartHandle = 0x10000;
inline constexpr int kArcEndHandle = 0x20000;
int HitTestResizeHandles(const GridRect& rect, GridPoint point, int tolerance, int handleMask);
// The first node hit at the point; a handle hit is reported through handle.
ShapeEditPrimitive* HitTestPrimitives(ShapeEditList& list, GridPoint point, int* handle);

// Block payloads: marks on the left and right of a tall rectangle, else top and bottom,
// 12 units outside it; count per side -1 fills the side at the spacing.
std::optional<PrimitivePayload> CreateBlockPayload(const GridRect& rect,
                                                   const PrimitivePayload* templateBlock,
                                                   int spacing, int countPerSide);
void UpdateBlockBounds(ShapeEditPrimitive& node);

}  // namespace qv
