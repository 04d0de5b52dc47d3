// Grid texts placed and changed as the Grid Text sheet does: stepped arrays whose texts
// count up, the instance limits, flags that are never snapped, and what a change marks
// (a colour only edits the document; a new text is a change of the circuit).
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "editor/grid_text_edit.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::Drawing;

// Lists the texts in the order of the document's list, so the tests also check the order in which
// an array is made.
std::vector<std::tuple<std::string, int, int>> Texts(const CCirDoc& doc) {
  std::vector<std::tuple<std::string, int, int>> out;
  for (const GridTextRecord& t : doc.circuit.gridTexts) out.emplace_back(t.text, t.x, t.y);
  return out;
}

class GridTextEditTest : public ::testing::Test {
 protected:
  // The drawing is a member and is built before this body runs, so the state is reset with the
  // document already in place.
  GridTextEditTest() { ResetAllState(); }
  GridTextValues Values(const std::string& text) {
    // Starts from the document's values for a new text, so a test changes just what it is about.
    GridTextValues v = NewGridTextValues(d.doc);
    v.text = text;
    return v;
  }
  Drawing d;
};

TEST(SteppedTexts, TheTrailingNumberCountsUp) {
  // The count applies to digits at the very end: "A12B" has none and gets a 1. Leading zeros keep
  // their width, as in R099 to R100, and N9 grows to N10.
  const std::pair<const char*, const char*> cases[] = {
      {"N1", "N2"}, {"OUT", "OUT1"}, {"N9", "N10"}, {"R099", "R100"}, {"A12B", "A12B1"}, {"7", "8"}};
  for (const auto& [text, next] : cases) EXPECT_EQ(NextSteppedText(text), next) << text;
}

TEST(SteppedTexts, InstanceCountsMustBePositiveAndTheirProductAtMost1024) {
  // The limit is on the product: 32 * 32 = 1024 passes, 33 * 32 = 1056 does not.
  const std::tuple<int, int, bool> cases[] = {{1, 1, true}, {0, 1, false}, {3, 0, false},
                                              {32, 32, true}, {33, 32, false}, {1024, 1, true}};
  for (const auto& [x, y, valid] : cases) EXPECT_EQ(SteppingIsValid({x, 5, y, 2}), valid) << x << " by " << y;
}

TEST_F(GridTextEditTest, AnArrayOfTextsStepsItsNamesAndPlaces) {
  // The stepping reads count and step across, then count and step down: 3 texts 5 apart give x =
  // 10, 15 and 20.
  EXPECT_EQ(AddGridTexts(d.doc, Values("N1"), 0, {10, 10}, {3, 5, 1, 2}, false, false), 3);
  EXPECT_EQ(Texts(d.doc), (std::vector<std::tuple<std::string, int, int>>{{"N1", 10, 10}, {"N2", 15, 10}, {"N3", 20, 10}}));
  for (const GridTextRecord& t : d.doc.circuit.gridTexts) EXPECT_TRUE(t.style.IsSelected());
  d.doc.circuit.gridTexts.clear();
  // Two rows going left and up: positions stop at 1.
  EXPECT_EQ(AddGridTexts(d.doc, Values("OUT"), 0, {4, 3}, {2, -5, 2, -2}, false, false), 4);
  // A row is filled before the next begins, and the names count on across rows. The second column
  // would be at 4 - 5 = -1 and is held at 1; the second row is at 3 - 2 = 1.
  EXPECT_EQ(Texts(d.doc), (std::vector<std::tuple<std::string, int, int>>{
                              {"OUT", 4, 3}, {"OUT1", 1, 3}, {"OUT2", 4, 1}, {"OUT3", 1, 1}}));
  d.doc.circuit.gridTexts.clear();
  EXPECT_EQ(AddGridTexts(d.doc, Values(""), 0, {4, 3}, {}, false, false), 0) << "an empty text makes nothing";
  EXPECT_TRUE(d.doc.circuit.gridTexts.empty());
}

TEST_F(GridTextEditTest, TextsSnapOntoAWireButFlagsNever) {
  d.Wire(10, 10, 20, 10);  // a wire one unit below the click
  // An empty stepping places a single text. Snapping moves it from y = 11 to the wire at y = 10
  // and leaves x alone.
  ASSERT_EQ(AddGridTexts(d.doc, Values("A"), 0, {11, 11}, {}, false, true), 1);
  ASSERT_EQ(AddGridTexts(d.doc, Values("HERE"), 0, {11, 11}, {}, true, true), 1);
  const auto texts = Texts(d.doc);
  EXPECT_EQ(texts[0], std::make_tuple(std::string("A"), 11, 10)) << "onto the wire below";
  EXPECT_EQ(texts[1], std::make_tuple(std::string("HERE"), 11, 11));
  EXPECT_TRUE(d.doc.circuit.gridTexts.back().flags & kGridTextFlag);
}

TEST_F(GridTextEditTest, AColourChangeEditsTheDocumentATextChangeChangesTheCircuit) {
  GridTextRecord& t = d.Text("IN", 5, 5);
  // Cleared after the text is placed, so a later true can come from the edits alone.
  d.doc.circuit.renumberNeeded = false;
  GridTextValues v = ValuesOfGridText(t);
  v.fillColour = 12;
  // False does not mean that nothing was applied: the colour is set and the document is dirty. The
  // result tells whether the circuit changed.
  EXPECT_FALSE(ApplyToGridText(d.doc, t, v, true));
  EXPECT_EQ(t.style.fillColour, 12);
  EXPECT_TRUE(d.doc.IsDirty());
  EXPECT_FALSE(d.doc.circuit.renumberNeeded) << "a colour is no change of the circuit";
  v.text = "OUT";
  EXPECT_TRUE(ApplyToGridText(d.doc, t, v, false));
  EXPECT_EQ(t.text, "OUT");
  EXPECT_TRUE(d.doc.circuit.renumberNeeded);
}

}  // namespace
}  // namespace qv
