#include "tools/program_library/digital_shapes.h"

#include <cmath>
#include <string>

#include "tools/program_library/shape_builder.h"

namespace qv::symbols {
namespace {

using P = GridPoint;

// A quadratic curve from a to b pulled towards c, as a polyline of 8 strokes.
std::vector<P> Curve(P a, P c, P b) {
  std::vector<P> points;
  for (int i = 0; i <= 8; ++i) {
    const double t = i / 8.0, u = 1 - t;
    points.push_back({static_cast<int>(std::lround(u * u * a.x + 2 * u * t * c.x + t * t * b.x)),
                      static_cast<int>(std::lround(u * u * a.y + 2 * u * t * c.y + t * t * b.y))});
  }
  return points;
}

// The output of a gate whose body ends at x = end on the line y: a lead to the pin at
// x = 48, after an inversion bubble when the gate inverts.
void Output(ShapeBuilder& b, int end, int y, bool inverted) {
  if (inverted) {
    b.Circle(end + 4, y, 4);
    end += 8;
  }
  b.Line(end, y, 48, y);
}

// Two-input gates: inputs at (0, 0) and (0, 16), output at (48, 8).
ShapeRecord AndGate(const char* name, bool inverted) {
  ShapeBuilder b(name);
  const int flat = inverted ? 20 : 24;  // where the round front begins
  b.Polyline({{flat, -8}, {8, -8}, {8, 24}, {flat, 24}});
  b.Arc({flat - 16, -8, flat + 16, 24}, {flat, 24}, {flat, -8});
  b.Line(0, 0, 8, 0).Line(0, 16, 8, 16);
  Output(b, flat + 16, 8, inverted);
  return b.Finish();
}

// The OR body: a hollow back and two curves meeting at the tip; `exclusive` adds the
// second back line of XOR gates.
ShapeRecord OrGate(const char* name, bool inverted, bool exclusive) {
  ShapeBuilder b(name);
  const int tip = inverted ? 36 : 40;
  b.Polyline(Curve({8, -8}, {20, 8}, {8, 24}));
  b.Polyline(Curve({8, -8}, {28, -8}, {tip, 8}));
  b.Polyline(Curve({8, 24}, {28, 24}, {tip, 8}));
  // The back curve is 12.5 units in at the input lines.
  b.Line(0, 0, 12, 0).Line(0, 16, 12, 16);
  if (exclusive) b.Polyline(Curve({3, -8}, {15, 8}, {3, 24}));
  Output(b, tip, 8, inverted);
  return b.Finish();
}

// One-input gates: input at (0, 0), output at (48, 0).
ShapeRecord Buffer(const char* name, bool inverted) {
  ShapeBuilder b(name);
  const int tip = inverted ? 36 : 40;
  b.Polygon({{8, -12}, {8, 12}, {tip, 0}}, false);
  b.Line(0, 0, 8, 0);
  Output(b, tip, 0, inverted);
  return b.Finish();
}

// D flip-flop: D (0, 0), CLK (0, 16), Q (48, 0), QB (48, 16), PREB (24, -16) on top and
// CLRB (24, 32) below (both active low: bubbles).
ShapeRecord DFlipFlop() {
  return ShapeBuilder("DFF")
      .Rect(8, -8, 40, 24)
      .Line(0, 0, 8, 0)
      .Line(0, 16, 8, 16)
      .Polyline({{8, 12}, {13, 16}, {8, 20}})
      .Line(40, 0, 48, 0)
      .Line(40, 16, 48, 16)
      .Circle(24, -10, 2)
      .Line(24, -12, 24, -16)
      .Circle(24, 26, 2)
      .Line(24, 28, 24, 32)
      .Text("D", {10, -4, 16, 4}, 7)
      .Text("Q", {33, -4, 39, 4}, 7)
      .Text("Q", {33, 12, 39, 20}, 7)
      .Line(33, 11, 39, 11)
      .Finish();
}

// Three-input flip-flops (JK, gated SR): the inputs at (0, 0), (0, 16) and (0, 32), Q
// (48, 0), QB (48, 32), PREB (24, -16) on top and CLRB (24, 48) below (active low:
// bubbles). `clocked` marks the middle input as a falling-edge input (a bubble before the
// edge mark); otherwise it is labelled.
ShapeRecord ThreeInputFlipFlop(const char* name, const char* top, const char* middle, const char* bottom,
                               bool clocked) {
  ShapeBuilder b(name);
  b.Rect(8, -8, 40, 40)
      .Line(0, 0, 8, 0)
      .Line(0, 32, 8, 32)
      .Line(40, 0, 48, 0)
      .Line(40, 32, 48, 32)
      .Circle(24, -10, 2)
      .Line(24, -12, 24, -16)
      .Circle(24, 42, 2)
      .Line(24, 44, 24, 48)
      .Text(top, {10, -4, 16, 4}, 7)
      .Text(bottom, {10, 28, 16, 36}, 7)
      .Text("Q", {33, -4, 39, 4}, 7)
      .Text("Q", {33, 28, 39, 36}, 7)
      .Line(33, 27, 39, 27);
  if (clocked) {
    b.Line(0, 16, 4, 16).Circle(6, 16, 2).Polyline({{8, 12}, {13, 16}, {8, 20}});
  } else {
    b.Line(0, 16, 8, 16).Text(middle, {10, 12, 16, 20}, 7);
  }
  return b.Finish();
}

// D latch: D (0, 0), the gate G (0, 16), Q (48, 0), QB (48, 16), PREB and CLRB as on the
// D flip-flop.
ShapeRecord DLatch() {
  return ShapeBuilder("D Latch")
      .Rect(8, -8, 40, 24)
      .Line(0, 0, 8, 0)
      .Line(0, 16, 8, 16)
      .Line(40, 0, 48, 0)
      .Line(40, 16, 48, 16)
      .Circle(24, -10, 2)
      .Line(24, -12, 24, -16)
      .Circle(24, 26, 2)
      .Line(24, 28, 24, 32)
      .Text("D", {10, -4, 16, 4}, 7)
      .Text("G", {10, 12, 16, 20}, 7)
      .Text("Q", {33, -4, 39, 4}, 7)
      .Text("Q", {33, 12, 39, 20}, 7)
      .Line(33, 11, 39, 11)
      .Finish();
}

// Tri-state buffer: input (0, 0), enable (24, 16) below, output (48, 0).
ShapeRecord TristateBuffer(const char* name, bool inverted) {
  ShapeBuilder b(name);
  const int tip = inverted ? 36 : 40;
  b.Polygon({{8, -12}, {8, 12}, {tip, 0}}, false);
  b.Line(0, 0, 8, 0);
  // The lower edge of the body crosses x = 24 at y = 12 - 16 x 12 / (tip - 8).
  b.Line(24, 12 - 16 * 12 / (tip - 8), 24, 16);
  Output(b, tip, 0, inverted);
  return b.Finish();
}

// Pull-up: a resistor zigzag from the rail at the top down to the pin at (0, 16).
ShapeRecord PullUp() {
  return ShapeBuilder("Digital Pullup")
      .Line(-6, -8, 6, -8)
      .Line(0, -8, 0, -4)
      .Polyline({{0, -4}, {-3, -2}, {3, 1}, {-3, 4}, {3, 7}, {0, 9}})
      .Line(0, 9, 0, 16)
      .Finish();
}

// Pull-down: the pin at (0, -16) on top, a resistor zigzag down to the ground bars.
ShapeRecord PullDown() {
  return ShapeBuilder("Digital Pulldown")
      .Line(0, -16, 0, -9)
      .Polyline({{0, -9}, {-3, -7}, {3, -4}, {-3, -1}, {3, 2}, {0, 4}})
      .Line(0, 4, 0, 8)
      .Line(-6, 8, 6, 8)
      .Line(-4, 11, 4, 11)
      .Line(-2, 14, 2, 14)
      .Finish();
}

// Delay line: input (0, 0), output (48, 0); a box with a delayed step drawn inside.
ShapeRecord DelayLine() {
  return ShapeBuilder("Delay Line")
      .Rect(8, -10, 40, 10)
      .Line(0, 0, 8, 0)
      .Line(40, 0, 48, 0)
      .Polyline({{12, 5}, {22, 5}, {22, -5}, {36, -5}})
      .Arrow({13, -5}, {21, -5}, 3, 2)
      .Finish();
}

// Digital switch: the two-way switch between the '1' contact (top) and the '0' contact
// (bottom); its common contact is the output at (32, 0).
ShapeRecord DigitalSwitch() {
  return ShapeBuilder("Digital Switch")
      .Display(kPrimSwitch, {0, -16, 24, 16})
      .Text("1", {-8, -12, -2, -4}, 7)
      .Text("0", {-8, 4, -2, 12}, 7)
      .Line(24, 0, 32, 0)
      .Finish();
}

// Digital state: a box with a steady level drawn in it (its VALUE is shown beside it),
// output at (32, 0).
ShapeRecord DigitalState() {
  return ShapeBuilder("Digital State")
      .Rect(0, -8, 24, 8)
      .Line(4, -3, 20, -3)
      .Line(24, 0, 32, 0)
      .Finish();
}

// One-bit stimulus: a box with a pulse train, output at (32, 0).
ShapeRecord Stimulus() {
  return ShapeBuilder("Digital Stim")
      .Rect(0, -8, 24, 8)
      .Polyline({{3, 4}, {7, 4}, {7, -4}, {12, -4}, {12, 4}, {17, 4}, {17, -4}, {21, -4}})
      .Line(24, 0, 32, 0)
      .Finish();
}

}  // namespace

std::vector<ShapeRecord> MakeDigitalShapes() {
  return {AndGate("And", false),        AndGate("Nand", true),       OrGate("Or", false, false),
          OrGate("Nor", true, false),   OrGate("Xor", false, true),  OrGate("Xnor", true, true),
          Buffer("Buffer", false),      Buffer("Inverter", true),    DFlipFlop(),
          Stimulus(),                   ThreeInputFlipFlop("JKFF", "J", "", "K", true),
          ThreeInputFlipFlop("SR Latch", "S", "G", "R", false),      DLatch(),
          TristateBuffer("Tristate Buffer", false),                 TristateBuffer("Tristate Inverter", true),
          PullUp(),                     PullDown(),                  DelayLine(),
          DigitalSwitch(),              DigitalState()};
}

}  // namespace qv::symbols
