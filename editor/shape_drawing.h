#pragma once
// Drawing shapes: one primitive of a shape (lines, rectangles, ellipses, diamonds, arcs,
// polygons, texts, blocks with pin marks, included shapes and the animated display
// primitives) turned by an orientation and moved to a part's origin, the walk over a
// shape's packed primitive list with its included shapes, and a placed part's shape.
// Coordinates are fine units (shape units): a part at grid (gx, gy) draws at (8 gx, 8 gy).
#include <cstdint>
#include <span>
#include <string_view>

#include "circuit/circuit_element.h"
#include "circuit/shape_primitives.h"
#include "editor/schematic_canvas.h"

namespace qv {

// Painter modes: 0 full colour; 2 without colours or fills (hollow brushes); 4 outline
// (texts as their rectangles, no display contents).
inline constexpr int kShapeFullColor = 0;
inline constexpr int kShapeNoFill = 2;
inline constexpr int kShapeOutline = 4;

// Draw flags.
inline constexpr unsigned kShapeDraw = 0x20;
inline constexpr unsigned kShapeHandles = 0x80;
inline constexpr unsigned kShapeDeviceUnits = 0x100;
inline constexpr unsigned kShapePlacedPart = 0x800;
inline constexpr unsigned kShapePartFlags = 0x920;  // draw, handles, placed part

// What all primitives of one shape share. For a placed part the caller gives the part's
// line colour, its fill and the selection colour; previews draw in colour 64.
struct ShapePainter {
  int mode = kShapeFullColor;
  SchematicCanvas* canvas = nullptr;
  const CircuitElement* part = nullptr;
  int fillColor = -1;        // -1: no fill colour of its own
  int penColor = 64;
  int selectionColor = 12;
  bool blockSelect = false;
  bool highlighted = false;
  int orientation = 0;
  int dx = 0, dy = 0;
  int depth = 0;             // nesting of included shapes
};

void InitShapePainter(ShapePainter& painter, SchematicCanvas& canvas, int mode);

// One primitive: its rectangle (the two points of a two-point primitive, else its
// bounds), code, primitive flags and payload, at the orientation and position.
void DrawShapePrimitives(ShapePainter& painter, const GridRect& rect, int code, std::uint16_t primitiveFlags,
                         std::span<const std::uint8_t> payload, int orientation, int dx, int dy, unsigned drawFlags);
// Every primitive of the shape at the orientation and position; 0 when the shape has no
// primitives.
int DrawShapeTree(ShapePainter& painter, const ShapeRecord& shape, int orientation, int x, int y, unsigned flags);
// A placed part: its shape at its origin in its orientation, or its AutoMacro pin box;
// 0 when the part's shape is missing.
int DrawComponentShape(ShapePainter& painter, const CircuitElement& part);
// The AutoMacro pin box: the turned box and a stub from every pin to it.
void DrawPinBox(ShapePainter& painter, const CircuitElement& part);

// What a shape drawn at the origin in the orientation can cover: its turned bounds and
// what its animated displays draw beyond their rectangles (a switch's contact dots, the
// values and scale marks beside a bar graph). A part's bounds take this, so that a redraw
// of the bounds takes all of the part.
GridRect ShapeDrawnExtent(const ShapeRecord& shape, int orientation);

// One character of a seven-segment readout ('0'-'9', '-', '.', 'E'/'e'; others blank).
void DrawSevenSegmentChar(ShapePainter& painter, int left, int top, int right, int bottom, char c);
// One segment: a hexagon along the segment with ends pointed over thickness / 2 - 2.
void DrawSegment(ShapePainter& painter, int x1, int y1, int x2, int y2, int thickness);

// The walk over a packed primitive list: code, flags and payload of each record; false
// when the data are cut short (the records read so far were visited).
template <class Visit>
bool ForEachPackedPrimitive(std::span<const std::uint8_t> data, Visit&& visit);

// Little-endian fields of a payload; 0 outside it.
std::int32_t PayloadInt32(std::span<const std::uint8_t> p, std::size_t offset);
std::int16_t PayloadInt16(std::span<const std::uint8_t> p, std::size_t offset);
GridRect PayloadRect(std::span<const std::uint8_t> p, std::size_t offset);

template <class Visit>
bool ForEachPackedPrimitive(std::span<const std::uint8_t> data, Visit&& visit) {
  if (data.size() < 2) return data.empty();
  const int count = PayloadInt16(data, 0);
  std::size_t at = 2;
  for (int i = 0; i < count; ++i) {
    if (at + kPrimitiveHeaderSize > data.size()) return false;
    const int code = PayloadInt16(data, at);
    const auto flags = static_cast<std::uint16_t>(PayloadInt16(data, at + 2));
    const std::int32_t size = PayloadInt32(data, at + 4);
    at += kPrimitiveHeaderSize;
    if (size < 0 || at + static_cast<std::size_t>(size) > data.size()) return false;
    visit(code, flags, data.subspan(at, static_cast<std::size_t>(size)));
    at += static_cast<std::size_t>(size);
  }
  return true;
}

}  // namespace qv
