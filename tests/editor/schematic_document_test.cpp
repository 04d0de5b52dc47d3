// The schematic document's undo steps of the drawing, its change notification, and the
// pages: adding, deleting, moving and renaming them.
#include <gtest/gtest.h>

#include "circuit/schematic_snapshot.h"
#include "core/message_record.h"
#include "core/undo_list.h"
#include "editor/page_operations.h"
#include "editor/schematic_changes.h"
#include "editor/schematic_view_link.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using test::Drawing;

// Names in tab order, so one comparison checks both which pages exist and how they are arranged.
std::vector<std::string> PageNames(const CCirDoc& d) {
  std::vector<std::string> names;
  for (const CircuitPage& p : d.circuit.pages) names.push_back(p.name);
  return names;
}

// Records the updates the engine operations send to the window.
struct ViewRecorder {
  // The count starts again for each recorder. It is static because the installed lambda captures
  // nothing and so can't reach a member of the object.
  ViewRecorder() {
    g_updates = 0;
    SchematicViewLinkTable().update = [](CCirDoc&, int, int) { ++g_updates; };
  }
  // The hook is left null rather than put back to an earlier one, so two recorders must not
  // overlap.
  ~ViewRecorder() { SchematicViewLinkTable().update = nullptr; }
  static inline int g_updates = 0;
};

TEST(SchematicUndo, AStepKeepsTheDrawingAndTheSplitsAndSwapsBack) {
  Drawing d;
  // The document's own address merely serves as a non-null view.
  d.doc.mainView = &d.doc;  // steps are made for documents with a view
  d.Wire(0, 0, 10, 0);
  d.doc.splitterXs = 100;
  d.doc.panes[1].page = 0;
  TextBuffer* text = d.doc.PageText(1);
  text->SetText(".TRAN 1u 1m");
  // The step holds the state at the time of this call, so it has to come before the edit it is
  // meant to undo.
  d.doc.SaveUndo("Move");
  // The edit: a second wire, another split, other text.
  d.Wire(0, 5, 10, 5);
  d.doc.splitterXs = 300;
  text->SetText(".AC DEC 10 1 1MEG");
  // Undo exchanges the current state with the saved one, which is how the redo below can bring
  // back the second wire, the split at 300 and the .AC text.
  ASSERT_TRUE(UndoLastStep(d.doc));
  EXPECT_EQ(d.Count(kElementWire), 1);
  EXPECT_EQ(d.doc.splitterXs, 100);
  // Undo refills the existing buffer instead of replacing it, so pointers to a page's text stay
  // usable.
  EXPECT_EQ(d.doc.PageText(1), text) << "the page keeps its text object";
  EXPECT_EQ(text->Text(), ".TRAN 1u 1m");
  EXPECT_TRUE(d.doc.IsDirty());
  ASSERT_TRUE(RedoNextStep(d.doc));
  EXPECT_EQ(d.Count(kElementWire), 2);
  EXPECT_EQ(d.doc.splitterXs, 300);
  EXPECT_EQ(text->Text(), ".AC DEC 10 1 1MEG");
}

TEST(SchematicUndo, TheListIsShorterForLargerDrawings) {
  struct Case {
    std::size_t elements;
    int limit;
  };
  // Small drawings keep 200 steps, 4999 elements leave 20, and the limit is still 10 at 100000
  // elements.
  for (const Case& c : {Case{0, 200}, Case{499, 200}, Case{4999, 20}, Case{9090, 10}, Case{100000, 10}})
    EXPECT_EQ(SchematicUndoLimit(c.elements), c.limit) << c.elements;
  Drawing d;
  d.doc.mainView = &d.doc;
  for (int i = 0; i < 260; ++i) d.doc.SaveUndo("Step");
  // An empty drawing's limit is 200, and the list may hold one more than that. Without trimming,
  // the 260 saves would all remain.
  EXPECT_LE(d.doc.undoList.count, 201);
}

TEST(SchematicChanges, AnEditMarksTheDocumentAndTurnsNodeVoltagesOff) {
  Drawing d;
  ViewRecorder view;
  SetSchematicChangedHook(OnSchematicChanged);
  // Each state is first set to the opposite of what the change should leave, so the checks below
  // can't pass by accident.
  d.doc.circuit.viewFlags |= 2;
  d.doc.circuit.renumberNeeded = false;
  d.doc.SetDirty(0);
  d.doc.OnDocumentChanged();
  EXPECT_TRUE(d.doc.IsDirty());
  EXPECT_TRUE(d.doc.edited);
  EXPECT_TRUE(d.doc.circuit.renumberNeeded);
  EXPECT_EQ(d.doc.circuit.viewFlags & 2, 0u);
  EXPECT_EQ(ViewRecorder::g_updates, 1);
  // The hook outlives the test, so it must be removed or edits in later tests would call it. The
  // checks above are all non-fatal, so a failing one doesn't skip this line.
  SetSchematicChangedHook(nullptr);
}

TEST(Pages, NewPagesTakeTheNextFreeName) {
  Drawing d;  // Main, Text, Models, Info
  // The number is the new page's position counted from one: index 4 gives "Page 5". At index 5
  // "Page 6" is already used by the renamed first page, so the search moves on to "Page 7".
  EXPECT_EQ(AddPage(d.doc, 4, kPageSchematic, nullptr, false), 4);
  EXPECT_EQ(d.doc.circuit.pages[4].name, "Page 5");
  d.doc.circuit.pages[0].name = "Page 6";
  EXPECT_EQ(AddPage(d.doc, 5, kPageSchematic, nullptr, false), 5);
  EXPECT_EQ(d.doc.circuit.pages[5].name, "Page 7") << "Page 6 is taken";
  EXPECT_EQ(AddPage(d.doc, 6, kPageText, nullptr, false), 6);
  EXPECT_EQ(d.doc.circuit.pages[6].name, "Text 7");
  EXPECT_EQ(NewPageName(d.doc, kPageInfo), "Info");
}

TEST(Pages, AddingInsideMovesTheObjectsAndPanes) {
  Drawing d;
  CircuitElement& wire = d.Wire(0, 0, 5, 0, 1);
  GridTextRecord& text = d.Text("A", 1, 1, 0);
  d.doc.panes[0].page = 2;
  d.doc.activePane = 3;
  d.doc.mainView = &d.doc;
  // Page indexes from the insertion point on go up by one: the wire moves from 1 to 2 and the pane
  // from 2 to 3, while the text on page 0 stays.
  EXPECT_EQ(AddPage(d.doc, 1, kPageSchematic, nullptr, true), 1);
  EXPECT_EQ(wire.page, 2);
  EXPECT_EQ(text.page, 0);
  EXPECT_EQ(d.doc.panes[0].page, 3);
  EXPECT_EQ(d.doc.panes[3].page, 1) << "the active pane shows the new page";
  ASSERT_NE(UndoStepOf(d.doc), nullptr);
  EXPECT_EQ(std::string(UndoStepOf(d.doc)->label.c_str()), "Add Page");
  ASSERT_TRUE(UndoLastStep(d.doc));
  EXPECT_EQ(d.doc.circuit.pages.size(), 4u);
  // The restored drawing is the snapshot's: its wire lies on page 1 again.
  EXPECT_EQ(d.doc.circuit.elements.front().page, 1);
}

TEST(Pages, DeletingAPageWithObjectsAsks) {
  test::RecordingUi ui;
  Drawing d;
  AddPage(d.doc, 4, kPageSchematic, "Second", false);
  d.Wire(0, 0, 5, 0, 4);
  // Answering No must leave both the page and its wire in place. Yes removes the wire along with
  // the page.
  ui.buttonsToPress = {kButtonNo};
  EXPECT_FALSE(DeletePage(d.doc, 4));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(d.Count(kElementWire), 1);
  ui.buttonsToPress = {kButtonYes};
  EXPECT_TRUE(DeletePage(d.doc, 4));
  EXPECT_EQ(d.Count(kElementWire), 0);
  EXPECT_EQ(PageNames(d.doc), (std::vector<std::string>{"Main", "Text", "Models", "Info"}));
  // An empty page goes without a question.
  EXPECT_TRUE(DeletePage(d.doc, 2));
  // Still two messages, one for each question about the page with the wire.
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(Pages, EveryKindKeepsOnePage) {
  test::RecordingUi ui;
  Drawing d;
  AddPage(d.doc, 4, kPageSchematic, "Second", false);
  EXPECT_EQ(DeletablePages(d.doc), (std::vector<int>{0, 1, 2, 3, 4}));
  // Deleting both would leave no schematic page, so the whole request is refused with a message
  // and neither page goes.
  EXPECT_EQ(DeleteChosenPages(d.doc, {0, 4}), 0) << "both schematic pages";
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgNeedSchematicAndTextPage);
  // The result is the number of pages deleted. One schematic and one text page remain, so the
  // request is allowed.
  EXPECT_EQ(DeleteChosenPages(d.doc, {4, 2}), 2);
  EXPECT_EQ(PageNames(d.doc), (std::vector<std::string>{"Main", "Text", "Info"}));
  // Main and Text are now the last of their kinds and can't be chosen, but an info page isn't
  // required.
  EXPECT_EQ(DeletablePages(d.doc), (std::vector<int>{2})) << "only the info page";
}

TEST(Pages, MovingAPageRenumbersItsObjects) {
  Drawing d;  // 0 Main, 1 Text, 2 Models, 3 Info
  AddPage(d.doc, 4, kPageSchematic, "Fifth", false);
  CircuitElement& onMoved = d.Wire(0, 0, 1, 0, 1);
  CircuitElement& onThird = d.Wire(0, 0, 1, 0, 3);
  d.doc.panes[3].page = 1;
  // The target is an index from before the move. Taking page 1 out shifts the later tabs down, so
  // target 3 becomes 2; Models slips to 1, and Info with its wire stays at 3.
  EXPECT_TRUE(MovePage(d.doc, 1, 3));  // onto the tab at 3: lands at 2
  EXPECT_EQ(PageNames(d.doc), (std::vector<std::string>{"Main", "Models", "Text", "Info", "Fifth"}));
  EXPECT_EQ(onMoved.page, 2);
  EXPECT_EQ(onThird.page, 3);
  EXPECT_EQ(d.doc.panes[3].page, 2);
  EXPECT_TRUE(MovePage(d.doc, 2, 5));  // past the last tab: the end
  EXPECT_EQ(PageNames(d.doc), (std::vector<std::string>{"Main", "Models", "Info", "Fifth", "Text"}));
  EXPECT_EQ(onMoved.page, 4);
  EXPECT_EQ(onThird.page, 2);
  // Targets 2 and 3 both put page 2 back where it already is, so no move is reported.
  EXPECT_FALSE(MovePage(d.doc, 2, 2));
  EXPECT_FALSE(MovePage(d.doc, 2, 3)) << "dropped before itself";
}

TEST(Pages, RenamingKeepsNamesUnique) {
  test::RecordingUi ui;
  Drawing d;
  d.doc.mainView = &d.doc;
  EXPECT_EQ(RenamePage(d.doc, 0, "main"), kMsgOk) << "its own name in another case";
  EXPECT_EQ(d.doc.circuit.pages[0].name, "main");
  // Names are compared without regard to case, and a clash with another page leaves the old name
  // in place.
  EXPECT_EQ(RenamePage(d.doc, 0, "MODELS"), kMsgPageNameUsed);
  EXPECT_EQ(d.doc.circuit.pages[0].name, "main");
  const std::string long41(41, 'x');
  // A name over 40 characters is shortened, not refused: 41 become 40.
  EXPECT_EQ(RenamePage(d.doc, 0, long41), kMsgOk);
  EXPECT_EQ(d.doc.circuit.pages[0].name, std::string(40, 'x'));
  EXPECT_EQ(FindPageByName(d.doc, "models"), 2);
  EXPECT_EQ(FindModelsPage(d.doc), 2);
  EXPECT_EQ(CountSchematicPages(d.doc), 1);
  // The Models page counts as a text page beside Text, while Info doesn't.
  EXPECT_EQ(CountTextPages(d.doc), 2);
}

}  // namespace
}  // namespace qv
