/*
 * Lets editor code run and be inspected without a window or installed fonts. A Drawing holds a
 * document together with the component definitions its parts point to, and its helpers add
 * elements and return references for further changes. Page drawing goes to a RecordingCanvas,
 * which logs shapes and texts along with the pen and brush in force at that moment. Editing
 * functions and the canvas measure text by the same fixed rule, so expected sizes can be worked
 * out by hand.
 */
#pragma once
// Schematics built in code for the editor's tests: shapes made of primitives, components
// that use them, parts, wires and grid texts on a schematic document, a text measure of
// fixed character width, and a drawing surface that records what is drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/shape_primitives.h"
#include "core/color_table.h"
#include "editor/schematic_canvas.h"

namespace qv::test {

// Every character 6 fine units wide; a line is the font height plus 2 high.
inline TextExtent FixedMeasure(const FontSpec& font, std::string_view text) {
  // A negative height counts by its size and zero becomes 10. "R1" at height -12 thus measures 12
  // by 14. The width counts bytes, so a character stored in several bytes is wider.
  const int height = font.height ? (font.height < 0 ? -font.height : font.height) : 10;
  return TextExtent{6 * static_cast<int>(text.size()), height + 2};
}
inline const TextMeasure& FixedTextMeasure() {
  // Static, so the returned reference stays valid after the call and may be kept by the code under
  // test.
  static const TextMeasure measure = FixedMeasure;
  return measure;
}

// A shape from primitives; its bounds as given.
inline std::unique_ptr<ShapeRecord> MakeShape(const std::string& name, const std::vector<PackedPrimitive>& primitives,
                                              GridRect bounds) {
  auto shape = std::make_unique<ShapeRecord>();
  shape->name = name;
  shape->primitives = PackPrimitives(primitives);
  // The bounds are not worked out from the primitives; a caller that changes one must change the
  // other to match.
  shape->bounds = bounds;
  return shape;
}

// The braces take the flags before the payload, the reverse of the parameter order.
inline PackedPrimitive Prim(int code, const PrimitivePayload& payload, std::uint16_t flags = 0) {
  return PackedPrimitive{code, flags, payload};
}

// The shape is in fine units and the pins in grid units, 8 fine units to one grid unit: the right
// lead ends at 48, which is the pin at 6. Change both together or the leads miss their pins.
struct Fixture {
  // A resistor: a body 8..40 by -4..4 and two leads, pins at 0 and 6 grid units.
  std::unique_ptr<ShapeRecord> resistorShape =
      MakeShape("Test Resistor",
                {Prim(kPrimRectangle, MakeRectPayload({8, -4, 40, 4})), Prim(kPrimLine, MakeRectPayload({0, 0, 8, 0})),
                 Prim(kPrimLine, MakeRectPayload({40, 0, 48, 0}))},
                {0, -4, 48, 4});
  // Members are initialised in the order they are declared, so resistorShape must stay above this
  // line, which takes its raw pointer.
  std::unique_ptr<ComponentDefinition> resistor = MakeComponent(2, "Test Resistor", resistorShape.get(), {{0, 0}, {6, 0}});
  std::unique_ptr<ComponentDefinition> ground = MakeComponent(18, "Test Ground", nullptr, {{0, 0}});

  // The definition only points to the shape and does not own it, so the shape must live as long. A
  // null shape, as the ground has, leaves the pointer empty and sets a placeholder shape name.
  static std::unique_ptr<ComponentDefinition> MakeComponent(int type, const std::string& name, const ShapeRecord* shape,
                                                            const std::vector<GridPoint>& pins) {
    auto d = std::make_unique<ComponentDefinition>();
    d->type = type;
    d->name = name;
    d->shape = shape;
    d->shapeName = shape ? shape->name : "Missing Shape";
    for (const GridPoint& p : pins) {
      ComponentPin pin;
      pin.x = static_cast<std::int16_t>(p.x);
      pin.y = static_cast<std::int16_t>(p.y);
      d->pins.push_back(pin);
    }
    return d;
  }
};

// A schematic document with helpers.
class Drawing {
 public:
  // The color table is shared by all tests. It is built only while rows 1 and 15 both have color
  // 0, so a table already filled is left as it is.
  Drawing() {
    if (Colors().rows[1].color == 0 && Colors().rows[15].color == 0) BuildColorTable();
  }
  CCirDoc doc;
  Fixture lib;

  // The part keeps a pointer to the definition, which must outlive it. Tests go on using the
  // returned reference after adding more elements, so the document must not move its elements as
  // it grows.
  CircuitElement& Part(const ComponentDefinition& def, int x, int y, int rotation = 0, int page = 0) {
    CircuitElement& e = *doc.circuit.NewElement();
    e.kind = kElementPart;
    e.definition = &def;
    e.x1 = e.x2 = x;
    e.y1 = e.y2 = y;
    e.rotation = static_cast<std::int16_t>(rotation);
    e.page = page;
    // One entry for each pin, so a test can assign pinNodes by index at once.
    e.pinNodes.resize(def.pins.size());
    return e;
  }
  CircuitElement& Wire(int x1, int y1, int x2, int y2, int page = 0) {
    CircuitElement& e = *doc.circuit.NewElement();
    e.kind = kElementWire;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.page = page;
    return e;
  }
  // Made as a wire on page 0 and then given its real kind, so it must not be counted or looked up
  // before this returns.
  CircuitElement& Graphic(int type, int x1, int y1, int x2, int y2) {
    CircuitElement& e = Wire(x1, y1, x2, y2);
    e.kind = kElementGraphic;
    e.objectType = static_cast<std::int16_t>(type);
    return e;
  }
  GridTextRecord& Text(const std::string& text, int x, int y, int page = 0) {
    GridTextRecord& t = *doc.circuit.NewGridText();
    t.text = text;
    t.x = x;
    t.y = y;
    t.page = page;
    return t;
  }
  int Count(int kind) const {
    int n = 0;
    for (const CircuitElement& e : doc.circuit.elements) n += e.kind == kind;
    return n;
  }
  // Matches a wire drawn in either direction, but only by its exact ends: a longer wire covering
  // the same stretch does not count. The page is not compared.
  bool HasWire(int x1, int y1, int x2, int y2) const {
    for (const CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementWire && ((e.x1 == x1 && e.y1 == y1 && e.x2 == x2 && e.y2 == y2) ||
                                     (e.x1 == x2 && e.y1 == y2 && e.x2 == x1 && e.y2 == y1)))
        return true;
    return false;
  }
};

// What a page drawing did, one entry per call, in fine units.
struct DrawCall {
  std::string what;       // "line", "rect", "ellipse", "text", "polygon" ...
  std::vector<GridPoint> points;
  GridRect rect;
  std::string text;
  int rotation = 0;
  // Copies of the pen and brush set when the call was made. Fields that a kind of call does not
  // use keep their defaults.
  CanvasPen pen;
  CanvasBrush brush;
  CanvasColor color;
};

// Draws nothing and changes no coordinate: Zoom just reports the value given at construction. The
// raster mode is not logged with each call; only the last one set can be read.
class RecordingCanvas : public SchematicCanvas {
 public:
  explicit RecordingCanvas(double zoom = 1) : zoom_(zoom) {}
  double Zoom() const override { return zoom_; }
  void SetPen(const CanvasPen& pen) override { pen_ = pen; }
  void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
  void SetRaster(int mode) override { raster = mode; }
  void Line(GridPoint a, GridPoint b) override { Add("line", {a, b}); }
  void Lines(std::span<const GridPoint> ends) override {
    // Each pair of points becomes a "line" entry of its own, so four points count the same as two
    // calls of Line. A last point without a partner is ignored.
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) Add("line", {ends[i], ends[i + 1]});
  }
  void Polyline(std::span<const GridPoint> p) override { Add("polyline", {p.begin(), p.end()}); }
  void Polygon(std::span<const GridPoint> p) override { Add("polygon", {p.begin(), p.end()}); }
  void Rectangle(const GridRect& r) override { AddRect("rect", r); }
  void RoundRectangle(const GridRect& r, int, int) override { AddRect("roundrect", r); }
  void Ellipse(const GridRect& r) override { AddRect("ellipse", r); }
  // AddRect logs the bounding rectangle, and the start and end points are then set through the
  // reference it returns.
  void Arc(const GridRect& r, GridPoint s, GridPoint e) override { AddRect("arc", r).points = {s, e}; }
  void Pie(const GridRect& r, GridPoint s, GridPoint e) override { AddRect("pie", r).points = {s, e}; }
  void Bezier(GridPoint a, GridPoint b, GridPoint c, GridPoint d) override { Add("bezier", {a, b, c, d}); }
  void FillRect(const GridRect& r, CanvasColor color) override { AddRect("fill", r).color = color; }
  void Grid(const GridDots& dots) override {
    // The full settings go into grids; the entry in calls holds only the first and last dot, which
    // keeps the grid's place in the drawing order.
    grids.push_back(dots);
    Add("grid", {dots.first, dots.last});
  }
  TextExtent MeasureText(const FontSpec& font, std::string_view text) override { return FixedMeasure(font, text); }
  // The font is not logged, so a test can check text, anchor, rotation and color but not size or
  // typeface.
  void Text(const FontSpec&, std::string_view text, GridPoint anchor, int rotation, CanvasColor color) override {
    DrawCall& c = Add("text", {anchor});
    c.text = std::string(text);
    c.rotation = rotation;
    c.color = color;
  }

  std::vector<DrawCall> calls;
  std::vector<GridDots> grids;
  int raster = 0;

  int CountOf(const std::string& what) const {
    int n = 0;
    for (const DrawCall& c : calls) n += c.what == what;
    return n;
  }
  // Returns the first match or null. The pointer goes into calls, so it is no longer valid once
  // more is drawn.
  const DrawCall* FindText(const std::string& text) const {
    for (const DrawCall& c : calls)
      if (c.what == "text" && c.text == text) return &c;
    return nullptr;
  }

 private:
  // The returned reference is good only until the next call is added, since the vector may then
  // move its entries.
  DrawCall& Add(const std::string& what, std::vector<GridPoint> points) {
    DrawCall c;
    c.what = what;
    c.points = std::move(points);
    c.pen = pen_;
    c.brush = brush_;
    calls.push_back(std::move(c));
    return calls.back();
  }
  DrawCall& AddRect(const std::string& what, const GridRect& r) {
    DrawCall& c = Add(what, {});
    c.rect = r;
    return c;
  }
  double zoom_;
  CanvasPen pen_;
  CanvasBrush brush_;
};

}  // namespace qv::test
