// The program's own shape and component libraries drawn as placed parts: every
// component's shape, in each of the eight orientations, draws something and stays inside
// the part's bounds, which are what a redraw of a moved or deleted part erases.
#include <gtest/gtest.h>

#include <string>

#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "core/state_registry.h"
#include "editor/element_geometry.h"
#include "editor/shape_drawing.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Loads the shape and component libraries from the program's data directory, given by a build-time
// macro, and draws every component in eight orientations on a recording canvas. Each recorded call
// is compared with the bounds computed for the same placed part. The fixture reads the shapes
// before the components and clears the global state around each test.
const std::string kProgramData = QV_PROGRAM_DATA;

class ShippedShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    const std::string shapes = kProgramData + "/Standard.shp";
    // Adding only registers the file; reading fills the entry. Index 0 is the right one because
    // the reset above left no other library registered.
    ASSERT_EQ(AddShapeLibrary(shapes), 0);
    ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[0], shapes, false), kMsgOk);
    ASSERT_EQ(ReadComponentLibrary(components, kProgramData + "/Demo.cmp", false), kMsgOk);
  }
  // The shape libraries are global, so they would otherwise stay loaded for tests that run later
  // in the same process.
  void TearDown() override { ResetAllState(); }

  test::TempHome home;
  ComponentLibraryFile components;
};

// All four edges count as inside, so a line drawn exactly on the right or bottom edge passes.
bool Inside(const GridRect& bounds, GridPoint p) {
  return p.x >= bounds.left && p.x <= bounds.right && p.y >= bounds.top && p.y <= bounds.bottom;
}
bool Inside(const GridRect& bounds, const GridRect& r) {
  // A recorded rectangle may have its corners in either order; once they are sorted, two opposite
  // corners are enough to prove the whole rectangle inside.
  const GridRect n = NormalizeRect(r);
  return Inside(bounds, GridPoint{n.left, n.top}) && Inside(bounds, GridPoint{n.right, n.bottom});
}

TEST_F(ShippedShapesTest, EveryPartDrawsInsideItsBounds) {
  ASSERT_FALSE(components.definitions.empty());
  int drawn = 0;
  for (const ComponentDefinition& d : components.definitions) {
    ASSERT_NE(d.shape, nullptr) << d.name;
    for (int orientation = 0; orientation < 8; ++orientation) {
      // A new drawing for each orientation keeps the part alone, so neither its bounds nor its
      // calls can depend on an earlier one.
      test::Drawing drawing;
      CircuitElement& part = drawing.Part(d, 40, 40, orientation);
      const GridRect bounds = GetElementBounds(part);
      test::RecordingCanvas canvas;
      ShapePainter painter;
      InitShapePainter(painter, canvas, kShapeFullColor);
      painter.penColor = 4;
      ASSERT_EQ(DrawComponentShape(painter, part), 1) << d.name;
      EXPECT_FALSE(canvas.calls.empty()) << d.name;
      for (const test::DrawCall& c : canvas.calls) {
        const std::string where = d.name + " orientation " + std::to_string(orientation) + ": " + c.what;
        // These calls carry their extent in rect. The others are checked point by point, which for
        // a text means its anchor.
        if (c.what == "rect" || c.what == "ellipse" || c.what == "roundrect" || c.what == "arc" || c.what == "pie") {
          EXPECT_TRUE(Inside(bounds, c.rect)) << where;
        } else {
          for (GridPoint p : c.points) EXPECT_TRUE(Inside(bounds, p)) << where << " (" << p.x << ", " << p.y << ")";
        }
      }
      ++drawn;
    }
  }
  // Guards against a loop that passes by doing nothing: three definitions, for example, must give
  // 24 drawn parts.
  EXPECT_EQ(drawn, 8 * static_cast<int>(components.definitions.size()));
}

}  // namespace
}  // namespace qv
