// The displays of animated parts follow the last run: a meter's needle stands at its
// reading on the scale between LOW and HIGH, an LED left dark by the run is drawn hollow.
#include <gtest/gtest.h>

#include "editor/animated_readings.h"
#include "editor/shape_drawing.h"
#include "tests/editor/editor_fixture.h"

namespace qv::test {
namespace {

class AnimatedReadingsTest : public ::testing::Test {
 protected:
  Drawing d;
  void TearDown() override { AnimatedReadings().clear(); }
  // The calls of one display primitive drawn for the part into a 120 x 80 rectangle.
  std::vector<DrawCall> Draw(const CircuitElement& part, int code) {
    RecordingCanvas canvas;
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
    painter.part = &part;
    painter.penColor = 1;
    DrawShapePrimitives(painter, GridRect{0, 0, 120, 80}, code, 0, {}, 0, 0, 0, kShapeDraw | kShapePlacedPart);
    return canvas.calls;
  }
  // The meter's needle: its last line (only the scale's end texts follow it).
  static DrawCall Needle(const std::vector<DrawCall>& calls) {
    DrawCall needle;
    for (const DrawCall& c : calls)
      if (c.what == "line") needle = c;
    return needle;
  }
};

TEST_F(AnimatedReadingsTest, TheMeterNeedleStandsAtTheReading) {
  CircuitElement& meter = d.Part(*d.lib.resistor, 0, 0);
  SetAttributeValue(d.doc.circuit, meter, 64, "1");  // HIGH
  SetAttributeValue(d.doc.circuit, meter, 65, "0");  // LOW
  const DrawCall rest = Needle(Draw(meter, kPrimMeter));
  ASSERT_EQ(rest.points.size(), 2u);
  const GridPoint centre = rest.points[0];
  EXPECT_LT(rest.points[1].x, centre.x) << "no reading: the needle rests at LOW, on the left";
  AnimatedReadings()[&meter] = AnimatedReading{1.0, true};
  const DrawCall full = Needle(Draw(meter, kPrimMeter));
  EXPECT_NEAR(full.points[1].x - centre.x, centre.x - rest.points[1].x, 1) << "HIGH mirrors LOW";
  EXPECT_NEAR(full.points[1].y, rest.points[1].y, 1);
  AnimatedReadings()[&meter] = AnimatedReading{0.5, true};
  EXPECT_NEAR(Needle(Draw(meter, kPrimMeter)).points[1].x, centre.x, 1) << "half way: upright";
  AnimatedReadings()[&meter] = AnimatedReading{7.0, true};
  EXPECT_EQ(Needle(Draw(meter, kPrimMeter)).points[1], full.points[1]) << "beyond HIGH the needle stops there";
}

TEST_F(AnimatedReadingsTest, AnLedLeftDarkIsDrawnHollow) {
  CircuitElement& led = d.Part(*d.lib.resistor, 0, 0);
  const auto bodyFill = [&] {
    for (const DrawCall& c : Draw(led, kPrimAnalogLed))
      if (c.what == "ellipse") return c.brush.color;
    return CanvasColor{};
  };
  const CanvasColor lit = bodyFill();
  AnimatedReadings()[&led] = AnimatedReading{0.0, false};
  EXPECT_NE(bodyFill(), lit);
  EXPECT_EQ(bodyFill(), CanvasBrush{}.color);
  AnimatedReadings()[&led] = AnimatedReading{0.0, true};
  EXPECT_EQ(bodyFill(), lit);
}

}  // namespace
}  // namespace qv::test
