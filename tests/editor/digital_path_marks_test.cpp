// A digital path on the schematic: its parts and the wires joining one part's pin to the
// next part's pin on the same node are marked (a wire of another node is not), marks are
// cleared for the next path, and a path without parts marks nothing.
#include <gtest/gtest.h>

#include "editor/digital_path_marks.h"
#include "editor/page_renderer.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::Drawing;

bool Marked(const CircuitElement& e) { return e.style.flags & kOnDigitalPath; }

TEST(DigitalPathMarks, PartsAndTheWiresBetweenThemOnTheirNode) {
  Drawing d;
  // Resistor shapes stand in for gates: pins at +0 and +6 grid units of the origin.
  CircuitElement& a = d.Part(*d.lib.resistor, 0, 0);   // pins 0,0 and 6,0
  CircuitElement& b = d.Part(*d.lib.resistor, 10, 4);  // pins 10,4 and 16,4
  CircuitElement& c = d.Part(*d.lib.resistor, 20, 4);  // pins 20,4 and 26,4
  a.pinNodes[0] = 1, a.pinNodes[1] = 2;
  b.pinNodes[0] = 2, b.pinNodes[1] = 3;
  c.pinNodes[0] = 3, c.pinNodes[1] = 4;
  CircuitElement& w1 = d.Wire(6, 0, 8, 0);
  CircuitElement& w2 = d.Wire(8, 0, 8, 4);
  CircuitElement& w3 = d.Wire(8, 4, 10, 4);
  CircuitElement& branch = d.Wire(8, 4, 8, 9);  // node 2 goes on elsewhere
  CircuitElement& w4 = d.Wire(16, 4, 20, 4);
  CircuitElement& other = d.Wire(0, 0, 0, 9);   // node 1
  EXPECT_EQ(MarkDigitalPath(d.doc, {&a, &b}), 0);
  for (const CircuitElement* e : {&a, &b, &w1, &w2, &w3}) EXPECT_TRUE(Marked(*e));
  for (const CircuitElement* e : {&c, &branch, &w4, &other}) EXPECT_FALSE(Marked(*e));
  // The next path replaces the marks.
  MarkDigitalPath(d.doc, {&b, nullptr, &c});
  EXPECT_FALSE(Marked(a));
  EXPECT_FALSE(Marked(w1));
  EXPECT_TRUE(Marked(b) && Marked(c));
  EXPECT_FALSE(Marked(w4)) << "a part the compiler made breaks the chain";
  MarkDigitalPath(d.doc, {&b, &c});
  EXPECT_TRUE(Marked(w4));
  EXPECT_EQ(MarkDigitalPath(d.doc, {nullptr}), -1);
  ClearDigitalPathMarks(d.doc);
  for (const CircuitElement& e : d.doc.circuit.elements) EXPECT_FALSE(Marked(e));
}

}  // namespace
}  // namespace qv
