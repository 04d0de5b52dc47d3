// Find on a schematic: a kind's hits one per step with one wrap, exact and partial
// matching without regard to case, All going through the kinds in order and coming back,
// a cursor whose object was deleted starting again, nothing found clearing the selection
// with its message, and the Current list's entries.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "editor/schematic_search.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using test::Drawing;

class SchematicSearchTest : public ::testing::Test {
 protected:
  SchematicSearchTest() {
    ResetAllState();
    r1 = &Named("R1", 10, 10);
    r10 = &Named("R10", 30, 10);
    c1 = &Named("C1", 50, 10);
    SetAttributeValue(d.doc.circuit, *c1, kAttrValue, "AB2");
    note = &d.Text("Note AB1", 5, 40);
  }
  CircuitElement& Named(const std::string& name, int x, int y) {
    CircuitElement& part = d.Part(*d.lib.resistor, x, y);
    SetAttributeValue(d.doc.circuit, part, kAttrPart, name);
    return part;
  }
  // The selected parts' names and grid texts, in document order.
  std::vector<std::string> Selected() const {
    std::vector<std::string> out;
    for (const CircuitElement& e : d.doc.circuit.elements)
      if (e.kind == kElementPart && e.style.IsSelected()) out.push_back(GetAttributeValue(&e, kAttrPart));
    for (const GridTextRecord& t : d.doc.circuit.gridTexts)
      if (t.style.IsSelected()) out.push_back(t.text);
    return out;
  }
  std::string Step(const std::string& text, int kind, bool exact = false) {
    const SchematicSearchHit hit = SearchSchematic(d.doc, text, kind, false, false, exact);
    const std::vector<std::string> selected = Selected();
    EXPECT_LE(selected.size(), 1u);
    EXPECT_EQ(hit.found, !selected.empty());
    return selected.empty() ? "" : selected.front();
  }
  test::RecordingUi ui;
  Drawing d;
  CircuitElement *r1 = nullptr, *r10 = nullptr, *c1 = nullptr;
  GridTextRecord* note = nullptr;
};

TEST_F(SchematicSearchTest, AKindsHitsComeOneByOneAndWrapOnce) {
  struct Case {
    const char* text;
    int kind;
    bool exact;
    std::vector<std::string> hits;
  } cases[] = {
      {"r1", kSearchPartName, false, {"R1", "R10", "R1", "R10"}},  // no regard to case, wraps
      {"R1", kSearchPartName, true, {"R1", "R1"}},                  // R10 is not R1 exactly
      {"test res", kSearchComponentType, false, {"R1", "R10", "C1", "R1"}},
      {"AB", kSearchAttributeText, false, {"C1", "C1"}},
      {"ab", kSearchGridText, false, {"Note AB1", "Note AB1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SearchSchematic(d.doc, "", c.kind, true, true, false);  // restart the cursors
    for (const std::string& expected : c.hits) EXPECT_EQ(Step(c.text, c.kind, c.exact), expected);
  }
  EXPECT_TRUE(ui.messages.empty());
}

// A text held by a grid text and an attribute: All finds the grid text first (the kind it
// starts in), then goes on through component types and attribute texts to the part, and
// round through part and node names back to the grid text.
TEST_F(SchematicSearchTest, AllGoesThroughTheKindsAndComesBack) {
  EXPECT_EQ(Step("AB", kSearchAll), "Note AB1");
  EXPECT_EQ(Step("AB", kSearchAll), "C1");
  EXPECT_EQ(Step("AB", kSearchAll), "Note AB1");
  EXPECT_EQ(SchematicSearch().category, kSearchGridText);
  // The hit is placed where the view must show it.
  SearchSchematic(d.doc, "", kSearchAll, true, true, false);
  const SchematicSearchHit hit = SearchSchematic(d.doc, "AB1", kSearchAll, false, true, false);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(hit.x, 5);
  EXPECT_EQ(hit.y, 40);
}

TEST_F(SchematicSearchTest, ACursorOnADeletedPartStartsItsKindAgain) {
  EXPECT_EQ(Step("R", kSearchPartName), "R1");  // the cursor now stands on R10
  d.doc.circuit.elements.remove_if([&](const CircuitElement& e) { return &e == r10; });
  EXPECT_EQ(Step("R", kSearchPartName), "R1");
}

TEST_F(SchematicSearchTest, NothingFoundClearsTheSelectionAndSaysSoUnlessQuiet) {
  EXPECT_EQ(Step("R10", kSearchPartName), "R10");
  EXPECT_EQ(Step("Q9", kSearchAll), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 15049);
  EXPECT_FALSE(SearchSchematic(d.doc, "Q9", kSearchPartName, false, true, false).found);
  EXPECT_EQ(ui.messages.size(), 1u) << "a quiet search shows nothing";
  EXPECT_FALSE(SearchSchematic(d.doc, "", kSearchPartName, false, false, false).found);
  EXPECT_EQ(ui.messages.size(), 1u) << "an empty text does nothing";
}

TEST_F(SchematicSearchTest, TheCurrentListHoldsEachNameOnce) {
  EXPECT_EQ(SchematicSearchEntries(d.doc, kSearchComponentType), std::vector<std::string>{"Test Resistor"});
  EXPECT_EQ(SchematicSearchEntries(d.doc, kSearchPartName), (std::vector<std::string>{"R1", "R10", "C1"}));
  EXPECT_EQ(SchematicSearchEntries(d.doc, kSearchGridText), std::vector<std::string>{"Note AB1"});
}

TEST(SchematicSearchKinds, LettersOfTheHistoryRoundTrip) {
  for (int kind : {kSearchPartName, kSearchNodeName, kSearchAttributeText, kSearchComponentType, kSearchGridText,
                   kSearchAll})
    EXPECT_EQ(SearchKindOfLetter(SearchKindLetter(kind)), kind);
  EXPECT_EQ(SearchKindOfLetter('x'), kSearchAll);
}

}  // namespace
}  // namespace qv
