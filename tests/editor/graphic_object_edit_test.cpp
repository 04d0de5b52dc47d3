// Graphic objects of a schematic without windows: adding one at the end of a drawing
// drag, resizing it by its handles, its style through the Change Object edit, restacking,
// the hit test that prefers selected objects, pictures, and undo of every such edit back
// to the very same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/selection_ops.h"
#include "core/state_registry.h"
#include "core/undo_list.h"
#include "editor/graphic_object_edit.h"
#include "editor/graphic_objects.h"
#include "editor/picture_objects.h"
#include "editor/schematic_hit_test.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

int g_graphicViewStandIn = 0;

// A drawing whose document keeps undo steps.
struct GraphicDrawing : test::Drawing {
  GraphicDrawing() {
    ResetGraphicObjectStyleWords();
    doc.mainView = &g_graphicViewStandIn;
    doc.circuit.hasView = true;
    doc.circuit.pages.resize(1);
  }
  std::vector<const CircuitElement*> Order() const {
    std::vector<const CircuitElement*> out;
    for (const CircuitElement& e : doc.circuit.elements) out.push_back(&e);
    return out;
  }
};

std::string GraphicFileText(CCirDoc& doc, const std::filesystem::path& path) {
  EXPECT_EQ(doc.WriteToFile(path.string()), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GraphicObjectAdd, EachTypeIsAddedOrRefusedAsItsShapeAllows) {
  struct Case {
    int type;
    GridRect drawn;
    bool added;
    GridRect stored;
    const char* label;
  };
  const Case cases[] = {
      // Closed shapes end normalised whatever the direction of the drag.
      {kObjectRectangle, {20, 18, 10, 12}, true, {10, 12, 20, 18}, "Add Rectangle"},
      {kObjectEllipse, {10, 18, 20, 12}, true, {10, 12, 20, 18}, "Add Ellipse"},
      {kObjectDiamond, {4, 4, 8, 9}, true, {4, 4, 8, 9}, "Add Diamond"},
      {kObjectRightBracket, {9, 9, 3, 1}, true, {3, 1, 9, 9}, "Add RightCurlyBracket"},
      // Lines, arcs and pies keep the direction they were drawn in.
      {kObjectLine, {20, 18, 10, 12}, true, {20, 18, 10, 12}, "Add Line"},
      {kObjectArc, {20, 18, 10, 12}, true, {20, 18, 10, 12}, "Add Arc"},
      // A line only needs two different ends; other shapes need width and height.
      {kObjectLine, {5, 5, 15, 5}, true, {5, 5, 15, 5}, "Add Line"},
      {kObjectLine, {5, 5, 5, 5}, false, {}, nullptr},
      {kObjectRectangle, {5, 5, 15, 5}, false, {}, nullptr},
      {kObjectPie, {5, 5, 5, 9}, false, {}, nullptr},
      // A picture without a size gets 20 by 20 from its first corner.
      {kObjectPicture, {7, 8, 7, 8}, true, {7, 8, 27, 28}, "Add Picture"},
  };
  for (const Case& c : cases) {
    GraphicDrawing d;
    CircuitElement* e = AddGraphicObject(d.doc, 0, c.type, c.drawn);
    ASSERT_EQ(e != nullptr, c.added) << c.type;
    if (!e) {
      EXPECT_TRUE(d.doc.circuit.elements.empty());
      EXPECT_EQ(UndoStepOf(d.doc), nullptr) << "a refused object leaves no undo step";
      continue;
    }
    EXPECT_EQ((GridRect{e->x1, e->y1, e->x2, e->y2}), c.stored) << c.type;
    EXPECT_EQ(e->kind, kElementGraphic);
    EXPECT_EQ(e->objectType, c.type);
    EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), c.label);
    // New objects are selected; the defaults of a picture leave it unselected.
    EXPECT_EQ(e->style.IsSelected(), c.type != kObjectPicture) << c.type;
    EXPECT_TRUE(d.doc.modified);
  }
}

TEST(GraphicObjectAdd, ANewObjectGoesBelowTheRestAndTakesTheDocumentDefaults) {
  GraphicDrawing d;
  CircuitElement& wire = d.Wire(0, 0, 10, 0);
  d.doc.styles.defaultObject = DrawStyle{3, 2, 9, 12, 4};
  CircuitElement* rect = AddGraphicObject(d.doc, 0, kObjectRectangle, {1, 1, 5, 5});
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(d.Order().front(), rect) << "the head of the list is drawn first";
  EXPECT_EQ(d.Order().back(), &wire);
  EXPECT_FALSE(wire.style.IsSelected());
  EXPECT_EQ(rect->style.weight, 3);
  EXPECT_EQ(rect->style.linePattern, 2);
  EXPECT_EQ(rect->style.colour, 9);
  EXPECT_EQ(rect->style.fillColour, 12);
  EXPECT_EQ(rect->style.fillPattern, 4);
  // A line takes the border but never a fill.
  CircuitElement* line = AddGraphicObject(d.doc, 0, kObjectLine, {1, 1, 5, 5});
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->style.colour, 9);
  EXPECT_EQ(line->style.fillColour, kDefaultColour);
  EXPECT_FALSE(rect->style.IsSelected()) << "only the newest object is selected";
}

TEST(GraphicObjectStyle, WordsStartEmptyExceptTheMeasuresAndTags) {
  ResetGraphicObjectStyleWords();
  for (int type = 1; type <= 15; ++type) {
    const bool arrow = type == kObjectMeasureV || type == kObjectTag || type == kObjectMeasureH;
    EXPECT_EQ(GetGraphicObjectStyleWord(type), arrow ? 1 : 0) << type;
  }
  EXPECT_EQ(NormaliseFlagForObjectType(kObjectRectangle), 0x8000u);
  EXPECT_EQ(NormaliseFlagForObjectType(kObjectPicture), 0x8000u);
  EXPECT_EQ(NormaliseFlagForObjectType(kObjectBothBrackets), 0x8000u);
  EXPECT_EQ(NormaliseFlagForObjectType(kObjectLine), 0u);
  EXPECT_EQ(NormaliseFlagForObjectType(kObjectPie), 0u);
}

TEST(GraphicObjectStyle, AChangedObjectSetsTheStyleOfTheNextOneOfItsType) {
  GraphicDrawing d;
  CircuitElement* line = AddGraphicObject(d.doc, 0, kObjectLine, {1, 1, 9, 1});
  ASSERT_NE(line, nullptr);
  ObjectStyleEdit edit = ObjectStyleOf(*line);
  edit.styleWord = 0x2004;  // end style circle, begin style open arrow
  edit.style.weight = 2;
  ASSERT_TRUE(ChangeObjectStyle(d.doc, *line, edit));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Change Object");
  EXPECT_EQ(line->styleFlags, 0x2004);
  EXPECT_EQ(line->style.weight, 2);
  EXPECT_TRUE(line->style.IsSelected()) << "the selection is not part of the style";
  CircuitElement* next = AddGraphicObject(d.doc, 0, kObjectLine, {1, 3, 9, 3});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->styleFlags, 0x2004);
  EXPECT_EQ(next->style.weight, 2);
  // A dotted rectangle border makes the next rectangle dotted; an unchanged edit is no step.
  CircuitElement* rect = AddGraphicObject(d.doc, 0, kObjectRectangle, {1, 5, 9, 9});
  ASSERT_NE(rect, nullptr);
  ObjectStyleEdit dotted = ObjectStyleOf(*rect);
  dotted.style.linePattern = 2;
  dotted.style.fillColour = 3;
  dotted.style.fillPattern = kFillPatternNone;
  ASSERT_TRUE(ChangeObjectStyle(d.doc, *rect, dotted));
  EXPECT_FALSE(ChangeObjectStyle(d.doc, *rect, dotted));
  CircuitElement* second = AddGraphicObject(d.doc, 0, kObjectRectangle, {11, 5, 19, 9});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->style.linePattern, 2);
  EXPECT_EQ(second->style.fillColour, 3);
  // A Line ignores a fill it cannot show.
  ObjectStyleEdit filled = ObjectStyleOf(*next);
  filled.style.fillColour = 5;
  filled.style.colour = 4;
  ASSERT_TRUE(ChangeObjectStyle(d.doc, *next, filled));
  EXPECT_EQ(next->style.fillColour, kDefaultColour);
}

TEST(GraphicObjectHandles, EachShapeOffersItsHandlesAndResizingMovesOnlyTheDraggedSides) {
  GraphicDrawing d;
  CircuitElement* line = AddGraphicObject(d.doc, 0, kObjectLine, {10, 20, 30, 10});
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(HandleMaskOfObject(*line), kHandlesLineEnds);
  // The two ends in pixels (say, 10 pixels a unit): the first end moves x1 and y1.
  const GridRect pixels{100, 200, 300, 100};
  EXPECT_EQ(HitTestObjectHandle(*line, pixels, {103, 197}), 0x500);
  EXPECT_EQ(HitTestObjectHandle(*line, pixels, {300, 100}), 0xA00);
  EXPECT_EQ(HitTestObjectHandle(*line, pixels, {200, 150}), 0) << "a line has no middle handles";
  EXPECT_EQ(HitTestObjectHandle(*line, pixels, {105, 200}), 0) << "5 pixels is beyond the tolerance";
  EXPECT_EQ(ResizedObjectRect(*line, 0x500, {5, 25}), (GridRect{5, 25, 30, 10})) << "a line keeps its direction";
  CircuitElement* diamond = AddGraphicObject(d.doc, 0, kObjectDiamond, {10, 10, 20, 20});
  ASSERT_NE(diamond, nullptr);
  EXPECT_EQ(HitTestObjectHandle(*diamond, {100, 100, 200, 200}, {100, 100}), 0) << "no corner handles";
  EXPECT_EQ(HitTestObjectHandle(*diamond, {100, 100, 200, 200}, {150, 100}), 0x400);
  CircuitElement* rect = AddGraphicObject(d.doc, 0, kObjectRectangle, {10, 10, 20, 20});
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(HitTestObjectHandle(*rect, {100, 100, 200, 200}, {200, 150}), 0x200);
  // Dragging the right side past the left flips nothing: the rectangle ends normalised.
  EXPECT_EQ(ResizedObjectRect(*rect, 0x200, {4, 0}), (GridRect{4, 10, 10, 20}));
  // An unselected object shows no handles.
  rect->style.flags = 0;
  EXPECT_EQ(HitTestObjectHandle(*rect, {100, 100, 200, 200}, {200, 150}), 0);
}

TEST(GraphicObjectHandles, AResizeIsOneStepAndAZeroSizedResultIsRefused) {
  GraphicDrawing d;
  CircuitElement* rect = AddGraphicObject(d.doc, 0, kObjectRectangle, {10, 10, 20, 20});
  ASSERT_NE(rect, nullptr);
  EXPECT_FALSE(ResizeGraphicObject(d.doc, *rect, {10, 10, 10, 20}));
  EXPECT_FALSE(ResizeGraphicObject(d.doc, *rect, {10, 10, 20, 20})) << "unchanged";
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Add Rectangle");
  ASSERT_TRUE(ResizeGraphicObject(d.doc, *rect, ResizedObjectRect(*rect, 0xA00, {40, 30})));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Resize Object");
  EXPECT_EQ((GridRect{rect->x1, rect->y1, rect->x2, rect->y2}), (GridRect{10, 10, 40, 30}));
  ASSERT_TRUE(UndoLastStep(d.doc));
  const CircuitElement& back = d.doc.circuit.elements.front();
  EXPECT_EQ((GridRect{back.x1, back.y1, back.x2, back.y2}), (GridRect{10, 10, 20, 20}));
}

TEST(GraphicObjectRestack, TheOneSelectedObjectMovesToEitherEndOfTheDrawingOrder) {
  GraphicDrawing d;
  CircuitElement& a = d.Wire(0, 0, 10, 0);
  CircuitElement& b = d.Wire(0, 2, 10, 2);
  CircuitElement& c = d.Wire(0, 4, 10, 4);
  EXPECT_FALSE(RestackSelectedObject(d.doc, 0, true)) << "nothing selected";
  a.style.flags = c.style.flags = kStyleSelected;
  EXPECT_FALSE(RestackSelectedObject(d.doc, 0, true)) << "two selected";
  c.style.flags = 0;
  EXPECT_FALSE(RestackSelectedObject(d.doc, 1, true)) << "another page";
  EXPECT_FALSE(RestackSelectedObject(d.doc, 0, false)) << "already at the back";
  ASSERT_TRUE(RestackSelectedObject(d.doc, 0, true));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "To Front");
  EXPECT_EQ(d.Order(), (std::vector<const CircuitElement*>{&b, &c, &a}));
  a.style.flags = 0;
  b.style.flags = kStyleSelected;
  ASSERT_TRUE(RestackSelectedObject(d.doc, 0, true));
  EXPECT_EQ(d.Order(), (std::vector<const CircuitElement*>{&c, &a, &b}));
  ASSERT_TRUE(RestackSelectedObject(d.doc, 0, false));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "To Back");
  EXPECT_EQ(d.Order(), (std::vector<const CircuitElement*>{&b, &c, &a}));
  ASSERT_TRUE(UndoLastStep(d.doc));
  ASSERT_EQ(d.doc.circuit.elements.size(), 3u);
  EXPECT_EQ(d.doc.circuit.elements.back().y1, 2) << "the order before Send to Back";
}

TEST(GraphicObjectHitTest, TheTopmostIsFoundFirstButASelectedObjectBeforeAnyOther) {
  GraphicDrawing d;
  CircuitElement* lower = AddGraphicObject(d.doc, 0, kObjectRectangle, {10, 10, 20, 20});
  ASSERT_NE(lower, nullptr);
  lower->style.fillColour = 3;  // filled: hit anywhere inside
  // Added objects go to the head; move the second to the tail so it is drawn last.
  CircuitElement* upper = AddGraphicObject(d.doc, 0, kObjectRectangle, {12, 12, 24, 24});
  ASSERT_NE(upper, nullptr);
  upper->style.fillColour = 3;
  ASSERT_TRUE(RestackSelectedObject(d.doc, 0, true));
  SetSelection(d.doc.circuit, kSelectElements, false);
  const GridPoint inBoth{8 * 15, 8 * 15};
  EXPECT_EQ(HitTestPage(d.doc, 0, inBoth, 0, test::FixedTextMeasure()).element, upper);
  lower->style.flags = kStyleSelected;
  EXPECT_EQ(HitTestPage(d.doc, 0, inBoth, 0, test::FixedTextMeasure()).element, lower);
  // Filters: selected only, no graphics, wires only.
  lower->style.flags = 0;
  EXPECT_EQ(HitTestPage(d.doc, 0, inBoth, kHitSelectedOnly, test::FixedTextMeasure()).element, nullptr);
  EXPECT_EQ(HitTestPage(d.doc, 0, inBoth, kHitNoGraphics, test::FixedTextMeasure()).element, nullptr);
  CircuitElement& wire = d.Wire(0, 15, 30, 15);
  EXPECT_EQ(HitTestPage(d.doc, 0, inBoth, kHitWiresOnly, test::FixedTextMeasure()).element, &wire);
  EXPECT_EQ(HitTestPage(d.doc, 1, inBoth, 0, test::FixedTextMeasure()).element, nullptr) << "another page";
}

TEST(PictureObjects, TheDialogsEditIsOneStepAndAPictureLeftWithoutAFileIsWithdrawn) {
  test::TempHome home;
  GraphicDrawing d;
  const std::filesystem::path file = home.path() / "pictures.cir";
  const std::string empty = GraphicFileText(d.doc, file);
  CircuitElement* picture = AddGraphicObject(d.doc, 0, kObjectPicture, {5, 5, 25, 20});
  ASSERT_NE(picture, nullptr);
  // Just drawn: its edit belongs to the step that added it.
  PictureEdit edit = PictureEditOf(*picture);
  EXPECT_TRUE(edit.file.empty());
  edit.file = "images/logo.png";
  edit.weight = 3;
  edit.borderColour = 4;
  ASSERT_TRUE(ApplyPictureEdit(d.doc, *picture, edit, false));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Add Picture");
  EXPECT_EQ(PictureEditOf(*picture).file, "images/logo.png");
  EXPECT_EQ(picture->style.weight, 3);
  const std::string withPicture = GraphicFileText(d.doc, file);
  EXPECT_NE(withPicture.find("images/logo.png"), std::string::npos) << withPicture;
  // A later edit is a step of its own; an over-long name is cut to the limit.
  edit.file = std::string(300, 'p') + ".png";
  ASSERT_TRUE(ApplyPictureEdit(d.doc, *picture, edit, true));
  EXPECT_STREQ(UndoStepOf(d.doc)->label.c_str(), "Change Picture");
  EXPECT_EQ(PictureEditOf(*picture).file.size(), kPicturePathLimit);
  ASSERT_TRUE(UndoLastStep(d.doc));
  EXPECT_EQ(GraphicFileText(d.doc, file), withPicture);
  ASSERT_TRUE(UndoLastStep(d.doc));
  EXPECT_EQ(GraphicFileText(d.doc, file), empty);
  // A new picture whose dialog chose no file is taken out with its step.
  ASSERT_NE(AddGraphicObject(d.doc, 0, kObjectPicture, {5, 5, 25, 20}), nullptr);
  WithdrawNewPicture(d.doc);
  EXPECT_TRUE(d.doc.circuit.elements.empty());
  EXPECT_EQ(UndoStepOf(d.doc), nullptr);
}

TEST(GraphicObjectUndo, DrawingResizingStylingAndRestackingGoBackToTheSameFile) {
  test::TempHome home;
  GraphicDrawing d;
  const std::filesystem::path file = home.path() / "graphics.cir";
  std::vector<std::string> states{GraphicFileText(d.doc, file)};
  auto record = [&] { states.push_back(GraphicFileText(d.doc, file)); };
  CircuitElement* rect = AddGraphicObject(d.doc, 0, kObjectRectangle, {10, 10, 30, 20});
  ASSERT_NE(rect, nullptr);
  record();
  CircuitElement* line = AddGraphicObject(d.doc, 0, kObjectLine, {12, 25, 40, 5});
  ASSERT_NE(line, nullptr);
  record();
  ASSERT_TRUE(ResizeGraphicObject(d.doc, *line, ResizedObjectRect(*line, 0xA00, {44, 2})));
  record();
  SetSelection(d.doc.circuit, kSelectElements, false);
  rect->style.flags = kStyleSelected;
  ObjectStyleEdit fill = ObjectStyleOf(*rect);
  fill.style.fillColour = 10;
  fill.style.fillPattern = 3;
  ASSERT_TRUE(ChangeObjectStyle(d.doc, *rect, fill));
  record();
  // The rectangle, added first, lies at the tail: Send to Back moves it to the head.
  ASSERT_TRUE(RestackSelectedObject(d.doc, 0, false));
  record();
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(UndoLastStep(d.doc)) << i;
    EXPECT_EQ(GraphicFileText(d.doc, file), states[i - 1]) << "undo to state " << i - 1;
  }
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(RedoNextStep(d.doc)) << i;
    EXPECT_EQ(GraphicFileText(d.doc, file), states[i]) << "redo to state " << i;
  }
}

}  // namespace
}  // namespace qv
