// The component editor, the shape editor and the import wizard on Qt's offscreen platform:
// library edits saved and read back, a new symbol drawn and assigned and drawn by the
// schematic's shape painter, a vendor subcircuit imported with a template's shape.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/circuit_element.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "editor/shape_drawing.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "libedit/component_pins.h"
#include "libedit/library_groups.h"
#include "libedit/parts_list.h"
#include "libedit/ui/add_part_wizard.h"
#include "libedit/ui/component_editor.h"
#include "libedit/ui/pin_placement_view.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_editor.h"
#include "tests/libedit/ui/edited_shape_geometry.h"
#include "tests/libedit/ui/shape_text_tool.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/file_prompt_answer.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::WhenModalShows;

// Reads the file as raw bytes, so line ends arrive as they were written. A file that can't be
// opened gives an empty string, which makes a later search for text in it fail rather than throw.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks up by object name, not by the text on the button, and at any depth below the dialog. The
// result is null when there is no such button, and callers click it at once, so the name must
// match the dialog's.
QPushButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }

// Gives each test its own copies of the shipped shape and component libraries in a temporary home,
// loaded into the process-wide registries the editors work on. Tests can therefore edit and save
// freely, and compare the live library with what is read back from the copy.
class LibraryEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: the registries outlive a single test, and Library() takes the first entry,
    // which has to be the copy loaded below.
    ResetAllState();
    shapesPath = home.path() / "Standard.shp";
    componentsPath = home.path() / "Demo.cmp";
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Standard.shp", shapesPath);
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.cmp", componentsPath);
    const int s = AddShapeLibrary(shapesPath.string());
    // AddShapeLibrary returns the new entry's index; the reference is taken from the registry so
    // that reading fills the registered library and not a copy.
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
    ASSERT_EQ(ReadShapeLibrary(shapes, shapesPath.string(), false), kMsgOk);
    UpdateFileWritable(shapes.stamp, shapesPath.string());
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    ASSERT_EQ(ReadComponentLibrary(library, componentsPath.string(), false), kMsgOk);
    // The path goes into the stamp first, because the call below is handed nothing but the stamp
    // to find the file by.
    library.stamp.path = componentsPath.string();
    UpdateFileWritable(library.stamp);
    // The tests save over this copy, so a read-only copy stops the test here instead of showing up
    // later as a puzzling difference in the saved file.
    ASSERT_TRUE(library.stamp.writable);
    const fs::path libraryFolder = home.path() / "library";
    fs::create_directories(libraryFolder);
    fs::copy_file(QV_PROGRAM_DATA_DIR "/library/NOM.LIB", libraryFolder / "NOM.LIB");
    // Points the library folder setting into the temporary home, so a wizard that copies a vendor
    // file and adds a line to NOM.LIB changes the copy made above. The setting carries its closing
    // slash.
    Paths().userPaths[kPathLibrary] = libraryFolder.string() + "/";
  }
  // Runs before the members are destroyed, so the registries are emptied while the temporary home
  // still exists.
  void TearDown() override { ResetAllState(); }
  // Holds the Demo.cmp copy, since SetUp adds it to a freshly reset registry. It is fetched anew
  // at each use, so a test sees the library as it is after the latest command.
  ComponentLibraryFile& Library() { return ComponentLibraries().g_componentLibraries.front(); }
  // Needs a loaded library with at least one group below the root; neither is checked here.
  ComponentGroup& FirstGroup() { return *Library().groupRoot->children.front(); }
  // Compares names exactly, case included, and returns the first match or null. Tests call it
  // again after an edit, which also proves that the change reached the library and not just a
  // field of the dialog.
  ComponentDefinition* Named(const std::string& name) {
    for (ComponentDefinition& d : Library().definitions)
      if (d.name == name) return &d;
    return nullptr;
  }

  // Declared first and so destroyed last, after the recording user interface and the paths.
  test::TempHome home;
  // Stands in for the user at message boxes: a test puts its answers in buttonsToPress before the
  // command that asks, and reads what was shown from messages.
  test::RecordingUi ui;
  fs::path shapesPath, componentsPath;
};

// One long editing session whose steps build on each other: add, rename, price, undo, group, sort,
// delete. The file is then saved and compared with the library in memory, so the final loop covers
// the earlier edits together.
TEST_F(LibraryEditorsTest, EditorEditsSaveAndReadBackEqual) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  ASSERT_NE(editor.Tree()->topLevelItemCount(), 0);
  // The selected group decides where the added part goes, so a group is selected before the
  // command.
  editor.SelectGroup(&FirstGroup());
  editor.DispatchCommand(kCmdAddPart);
  ASSERT_NE(editor.CurrentDefinition(), nullptr);
  EXPECT_EQ(editor.CurrentDefinition()->name, "new_1");
  auto* name = editor.findChild<QLineEdit*>("Name");
  name->setText("MYPART");
  // setText does not emit editingFinished, which normally comes from Return or from leaving the
  // field. The editor takes the text over on that signal, so the test emits it by hand.
  emit name->editingFinished();
  EXPECT_EQ(editor.CurrentDefinition()->name, "MYPART");
  // A name some other component has is refused.
  name->setText(Library().definitions.front().name.c_str());
  emit name->editingFinished();
  EXPECT_EQ(editor.CurrentDefinition()->name, "MYPART");
  ASSERT_FALSE(ui.messages.empty());
  // The add-part wizard refuses a name in use with this same message, as its own test below
  // checks.
  EXPECT_EQ(ui.messages.back().messageId, 13621);
  auto* cost = editor.findChild<QLineEdit*>("Cost");
  cost->setText("3.5");
  emit cost->editingFinished();
  EXPECT_EQ(Named("MYPART")->cost, 3.5);
  // Undo brings the cost back, Redo the new one.
  editor.DispatchCommand(kCmdUndo);
  // Back to 0, the cost a newly added part starts with.
  EXPECT_EQ(Named("MYPART")->cost, 0);
  editor.DispatchCommand(kCmdRedo);
  EXPECT_EQ(Named("MYPART")->cost, 3.5);

  // A new group below the first one.
  editor.SelectGroup(&FirstGroup());
  // The answer has to be set up before the command is dispatched: the dialog is modal, so
  // DispatchCommand returns only once the dialog has closed.
  WhenModalShows([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    // A fatal assertion in a lambda leaves only the lambda; the test body goes on when the dialog
    // closes.
    ASSERT_NE(input, nullptr);
    input->setTextValue("My Group");
    input->accept();
  });
  editor.DispatchCommand(kCmdAddGroup);
  // Adding a group also makes it the current one, which is how the test gets hold of it.
  ComponentGroup* added = editor.CurrentGroup();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->name, "My Group");
  EXPECT_EQ(added->parent, &FirstGroup());
  // A group with parts is kept; the empty new group goes.
  editor.SelectGroup(&FirstGroup());
  editor.DispatchCommand(kCmdDelete);
  // The refusal is seen from the message; the next steps then still use the group as the first
  // one.
  EXPECT_EQ(ui.messages.back().messageId, 13623);
  editor.SelectGroup(added);
  editor.DispatchCommand(kCmdDelete);
  // Holds because the first group of the shipped library has no groups of its own, so removing the
  // added one leaves none.
  EXPECT_TRUE(FirstGroup().children.empty());
  // Added straight to the library and not through a command. It gives the saved file a nested
  // group, which the last two checks of this test look for.
  AddGroup(Library(), FirstGroup(), "Kept Group");
  // Sorting the first group puts its parts in name order.
  editor.SelectGroup(&FirstGroup());
  // Accepts the sort dialog as it opens, so the check below also fixes that its starting choice is
  // by name.
  WhenModalShows([](QWidget* dialog) { Button(dialog, "OK")->click(); });
  editor.DispatchCommand(kCmdSort);
  std::vector<std::string> sorted;
  // Collects the names in the library's own order, not the tree's, so sorting must have moved the
  // definitions themselves.
  for (const ComponentDefinition& d : Library().definitions)
    if (d.groupId == FirstGroup().id) sorted.push_back(d.name);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    // is_sorted wants a strict "less than", hence < 0: two equal names must not count as out of
    // order. The order is that of CompareNatural, which can differ from plain string order.
    return CompareNatural(a.c_str(), b.c_str()) < 0;
  }));
  // Deleting a component.
  ComponentDefinition* gone = &Library().definitions.back();
  // Copied before the command, because the pointer is of no use once its definition is deleted.
  const std::string goneName = gone->name;
  editor.SelectDefinition(gone);
  editor.DispatchCommand(kCmdDelete);
  EXPECT_EQ(Named(goneName), nullptr);

  // Yes answers the question about saving the changes. CloseEditor returns true when the editor
  // really closes.
  ui.buttonsToPress = {kButtonYes};
  EXPECT_TRUE(editor.CloseEditor());
  ComponentLibraryFile read;
  // Read into a separate object, so the comparison is between the file and the live library and
  // not between the library and itself.
  ASSERT_EQ(ReadComponentLibrary(read, componentsPath.string(), false), kMsgOk);
  // Fatal on purpose: the loop below advances a second iterator in step with the first, and with
  // unequal sizes it could run past the end.
  ASSERT_EQ(read.definitions.size(), Library().definitions.size());
  auto a = read.definitions.begin();
  for (const ComponentDefinition& d : Library().definitions) {
    EXPECT_EQ(a->name, d.name);
    EXPECT_EQ(a->groupId, d.groupId);
    // Compared exactly, with no tolerance: a cost has to be written with enough digits to read
    // back as the same double.
    EXPECT_EQ(a->cost, d.cost);
    ++a;
  }
  ASSERT_EQ(read.groupRoot->children.front()->children.size(), 1u);
  EXPECT_EQ(read.groupRoot->children.front()->children.front()->name, "Kept Group");
}

// A resistor's pin count is fixed by its type: the editor shows no count field for it;
// a gate shows how many inputs it has.
TEST_F(LibraryEditorsTest, CountFieldsShowOnlyForTypesThatCount) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  // Finds the first library part of an electrical type given by the type's name, or null; the
  // tests for null below stop the test before such a pointer is used.
  auto firstOfType = [&](const char* type) -> ComponentDefinition* {
    for (ComponentDefinition& d : Library().definitions)
      if (d.type == FindElectricalTypeByName(type)) return &d;
    return nullptr;
  };
  ComponentDefinition* resistor = firstOfType("Resistor");
  ComponentDefinition* gate = firstOfType("AND");
  ASSERT_NE(resistor, nullptr);
  ASSERT_NE(gate, nullptr);
  // Both fields exist whatever part is selected. The editor shows or hides them, so they can be
  // looked up once and kept over a change of selection.
  auto* data1 = editor.findChild<QLineEdit*>("Data1");
  auto* data2 = editor.findChild<QLineEdit*>("Data2");
  ASSERT_TRUE(data1 && data2);
  editor.SelectDefinition(resistor);
  // isVisibleTo asks whether the field would show if the editor does, so the answer depends on the
  // field and the widgets between, not on the state of the window.
  EXPECT_FALSE(data1->isVisibleTo(&editor)) << "no \"Pins 0\" for a two-pin part";
  // Pictures are saved only when the variable names a folder; the checks are the same with and
  // without it.
  if (const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR"); !folder.isEmpty())
    editor.grab().save(QString::fromLocal8Bit(folder) + "/component-editor-resistor.png");
  EXPECT_FALSE(data2->isVisibleTo(&editor));
  editor.SelectDefinition(gate);
  ASSERT_TRUE(data1->isVisibleTo(&editor));
  // The shown field must also hold the selected gate's own number, not one left over from an
  // earlier selection.
  EXPECT_EQ(data1->text().toInt(), gate->data1);
  bool labelled = false;
  // The label is found through its buddy, the field it belongs to. Removing '&' drops the shortcut
  // marker, so "&Inputs" compares equal to "Inputs".
  for (QLabel* l : editor.findChildren<QLabel*>())
    labelled = labelled || (l->buddy() == data1 && l->text().remove('&') == "Inputs" && l->isVisibleTo(&editor));
  EXPECT_TRUE(labelled) << "a gate's first count is its inputs";
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

// The editor opens wide enough for its tree: every group and part shown reads whole (the
// dialog shrank to its layout's size on opening, and 'Semiconductors (15)' read 'Semicond...').
TEST_F(LibraryEditorsTest, TheTreeShowsItsGroupsAndPartsWhole) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectDefinition(Named("Resistor"));
  // Lets waiting layout and scroll events take effect, since the loop below measures where the
  // rows really are.
  QApplication::processEvents();
  auto* tree = editor.findChild<QTreeWidget*>("Tree");
  ASSERT_TRUE(tree);
  int shown = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem* item = *it;
    // The rectangle is in viewport coordinates and is empty for an item inside a closed group. A
    // top at or beyond the viewport's height means the row lies below the part on view; both kinds
    // are skipped.
    const QRect room = tree->visualItemRect(item);
    // The file's own line holds its path, as long as the user's folders make it.
    if (!item->parent() || room.isEmpty() || room.top() >= tree->viewport()->height()) continue;
    ++shown;
    const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
    // Asks for four pixels to spare: a name 100 pixels wide needs a row at least 104 wide.
    EXPECT_LE(needed, room.width() - 4) << item->text(0).toStdString() << " is cut in a tree " << tree->width()
                                        << " wide (editor " << editor.width() << ")";
  }
  // Without this, a tree with its groups closed would pass, since hardly a row would be measured.
  EXPECT_GT(shown, 10);
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

TEST_F(LibraryEditorsTest, ClosingWithNoReadsTheFilesAgain) {
  // The count in the untouched library, to which both the kept change and the discarded one are
  // compared.
  const std::size_t before = Library().definitions.size();
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectGroup(&FirstGroup());
  editor.DispatchCommand(kCmdAddPart);
  // The part is in the live library as soon as the command is done, not only after saving. That is
  // why answering No has something to take back.
  EXPECT_EQ(Library().definitions.size(), before + 1);
  ui.buttonsToPress = {kButtonCancel};
  EXPECT_FALSE(editor.CloseEditor());  // Cancel keeps the editor and the change
  EXPECT_EQ(Library().definitions.size(), before + 1);
  ui.buttonsToPress = {kButtonNo};
  EXPECT_TRUE(editor.CloseEditor());
  // The count alone shows that the added part is gone from the live library too, not just left out
  // of the file.
  EXPECT_EQ(Library().definitions.size(), before);
}

TEST_F(LibraryEditorsTest, PartsListAndCostTotalsMatchTheLibrary) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  // With the root selected the commands cover the whole library; the parts list below is expected
  // to have one row for each definition.
  editor.SelectGroup(Library().groupRoot.get());
  // Every resistor without a cost gets 2.5.
  int resistors = 0, unpriced = 0;
  for (const ComponentDefinition& d : Library().definitions) {
    if (d.type != kTypeResistor) continue;
    ++resistors;
    // The comparison adds 1 for a resistor without a cost and 0 for the others. The count is taken
    // before the dialog changes the costs.
    unpriced += d.cost == 0;
  }
  ASSERT_GT(resistors, 0);
  // The result texts are copied out while the dialog is open, because its labels can't be relied
  // on after the command returns.
  std::string firstResult, secondResult;
  WhenModalShows([&](QWidget* dialog) {
    dialog->findChild<QCheckBox*>("CostBox")->setChecked(true);
    dialog->findChild<QLineEdit*>("Cost")->setText("2.5");
    auto* types = dialog->findChild<QComboBox*>("Definition");
    types->setCurrentIndex(types->findText("Resistor"));
    Button(dialog, "Set")->click();
    firstResult = dialog->findChild<QLabel*>("Result")->text().toStdString();
    // Every resistor has a cost now: a second Set of only zero values finds nothing.
    Button(dialog, "Set")->click();
    secondResult = dialog->findChild<QLabel*>("Result")->text().toStdString();
    Button(dialog, "Close")->click();
  });
  editor.DispatchCommand(kCmdSetCostPower);
  // Values set through this dialog count as a change to save, like edits in the fields.
  EXPECT_TRUE(editor.Modified());
  // With 3 unpriced resistors, for example, the text must read "3 value(s) of Resistor components
  // set."
  EXPECT_EQ(firstResult, std::to_string(unpriced) + " value(s) of Resistor components set.");
  EXPECT_EQ(secondResult, "No Resistor component had a value to set.");
  const fs::path listPath = home.path() / "parts.txt";
  WhenModalShows([&](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("File")->setText(listPath.string().c_str());
    dialog->findChild<QRadioButton*>("Semicolon")->setChecked(true);
    dialog->findChild<QRadioButton*>("None")->setChecked(true);
    dialog->findChild<QCheckBox*>("Cost")->setChecked(true);
    dialog->findChild<QCheckBox*>("Power")->setChecked(true);
    Button(dialog, "OK")->click();
  });
  editor.DispatchCommand(kCmdPartsList);
  // Count rows and sum the cost column of the written file.
  std::istringstream lines(ReadText(listPath));
  // The heading is read on its own first, so the loop counts only component rows.
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Name;Cost;Power");
  int rows = 0;
  double cost = 0;
  while (std::getline(lines, line)) {
    ++rows;
    // Works from the right, so a semicolon within a name does no harm. In "R;2.5;0" the last one
    // is at 5, the search from 4 backwards finds the one at 1, and the text from 2 on is "2.5;0".
    const std::size_t a = line.rfind(';', line.rfind(';') - 1);
    // stod stops at the semicolon after the cost, so "2.5;0" gives 2.5. It throws if there is no
    // number, so a cost of zero must be written out as well.
    cost += std::stod(line.substr(a + 1));
  }
  double expected = 0;
  for (const ComponentDefinition& d : Library().definitions) expected += d.cost;
  EXPECT_EQ(rows, static_cast<int>(Library().definitions.size()));
  // A tolerance is used here because these are sums of doubles that went through text.
  EXPECT_NEAR(cost, expected, 1e-9);
  int priced = 0;
  // Only the resistors that had no cost may now have 2.5. The equality holds as long as no shipped
  // resistor costs exactly 2.5 to begin with.
  for (const ComponentDefinition& d : Library().definitions) priced += d.type == kTypeResistor && d.cost == 2.5;
  EXPECT_EQ(priced, unpriced);
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

// Presses, drags and releases on the drawing area with the tool.
void Draw(CShapeEditDlg& editor, const char* tool, GridPoint from, GridPoint to) {
  // Triggering the action makes its tool the current one, so each call stands alone, whatever tool
  // was used before.
  editor.findChild<QAction*>(tool)->trigger();
  ShapeArea* area = editor.Area();
  // The points are grid units that the area itself converts to pixels, so the drawn shape doesn't
  // depend on the zoom.
  QTest::mousePress(area, Qt::LeftButton, {}, area->ToPixel(from));
  QTest::mouseMove(area, area->ToPixel(to));
  QTest::mouseRelease(area, Qt::LeftButton, {}, area->ToPixel(to));
}

// Follows one symbol along the whole way: drawn in the shape editor, saved to the shape library,
// given to a component, saved with it, and finally painted, where single pixels are checked.
TEST_F(LibraryEditorsTest, ANewSymbolIsSavedAssignedAndDrawnAsEdited) {
  {
    // The block ends the shape editor's life before its file is read and before the component
    // editor opens.
    CShapeEditDlg shapes(nullptr);
    shapes.show();
    ASSERT_NE(shapes.AddNewShape("MYSYM"), nullptr);
    EXPECT_EQ(shapes.AddNewShape("mysym"), nullptr);  // names are unique ignoring case
    Draw(shapes, "Line", {kShapeOrigin, kShapeOrigin}, {kShapeOrigin + 48, kShapeOrigin});
    Draw(shapes, "Rectangle", {kShapeOrigin + 8, kShapeOrigin - 16}, {kShapeOrigin + 40, kShapeOrigin - 8});
    Draw(shapes, "Arc", {kShapeOrigin + 8, kShapeOrigin + 8}, {kShapeOrigin + 40, kShapeOrigin + 24});
    test::PlaceTextWithTool(shapes, {kShapeOrigin + 8, kShapeOrigin - 32}, "AMP");
    EXPECT_EQ(shapes.Edited().size(), 4u);
    // A click selects the line; Delete and then Revert.
    shapes.findChild<QAction*>("Select")->trigger();
    // Halfway along the 48-unit line. The rectangle ends 8 units above this row and the arc begins
    // 8 below it, so only the line can be hit.
    QTest::mouseClick(shapes.Area(), Qt::LeftButton, {}, shapes.Area()->ToPixel({kShapeOrigin + 24, kShapeOrigin}));
    QTest::keyClick(shapes.Area(), Qt::Key_Delete);
    EXPECT_EQ(shapes.Edited().size(), 3u);
    // Drawing the line again puts it at the end of the list, which is why the saved order is
    // rectangle, arc, text, line.
    Draw(shapes, "Line", {kShapeOrigin, kShapeOrigin}, {kShapeOrigin + 48, kShapeOrigin});
    ui.buttonsToPress = {kButtonYes};
    // With Yes queued, this command leaves the window hidden and the new shape in the file, as the
    // checks after it show.
    shapes.DispatchCommand(23);
    EXPECT_FALSE(shapes.isVisible());
  }
  // The file holds the new shape with its four primitives, moved to the shape's origin.
  ShapeLibraryFile read;
  ASSERT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
  ShapeRecord* saved = FindShapeInLibrary(read, "MYSYM");
  ASSERT_NE(saved, nullptr);
  const auto primitives = UnpackPrimitives(saved->primitives);
  // Has to come before the list is used: the result is an optional, empty when the stored bytes
  // can't be unpacked.
  ASSERT_TRUE(primitives.has_value());
  std::vector<int> codes;
  for (const PackedPrimitive& p : *primitives) codes.push_back(p.code);
  EXPECT_EQ(codes, (std::vector<int>{kPrimRectangle, kPrimArc, kPrimText, kPrimLine}));
  // The last primitive is the redrawn line. It ended at kShapeOrigin + 48 in the editor, and 48 is
  // left once the origin is subtracted.
  EXPECT_EQ(ReadRect(primitives->back().payload, 0).right, 48);

  // The component editor gives a component the new shape; the library file keeps it.
  ComponentDefinition* part = nullptr;
  for (ComponentDefinition& d : Library().definitions)
    if (d.type == kTypeResistor) {
      part = &d;
      break;
    }
  ASSERT_NE(part, nullptr);
  // The file is read into a separate library further down, where this definition is another
  // object, so it has to be found again by name.
  const std::string partName = part->name;
  {
    CComponentEditorDlg editor(nullptr);
    editor.show();
    editor.SelectDefinition(part);
    auto* shape = editor.findChild<QComboBox*>("Shape");
    const int row = shape->findText("MYSYM");
    // findText gives -1 for a missing entry, and setting index -1 would clear the choice instead
    // of failing, so the row is checked first.
    ASSERT_GE(row, 0);
    shape->setCurrentIndex(row);
    // The choice reaches the definition at once, before anything is saved.
    EXPECT_EQ(part->shapeName, "MYSYM");
    ui.buttonsToPress = {kButtonYes};
    EXPECT_TRUE(editor.CloseEditor());
  }
  ComponentLibraryFile components;
  ASSERT_EQ(ReadComponentLibrary(components, componentsPath.string(), false), kMsgOk);
  const ComponentDefinition* stored = nullptr;
  for (const ComponentDefinition& d : components.definitions)
    if (d.name == partName) stored = &d;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->shapeName, "MYSYM");

  // A part of it drawn by the schematic's shape painter at grid (10, 10), at 100 %.
  CircuitElement element;
  // Uses the definition read from the file, so the picture depends on what was saved. The element
  // keeps a plain pointer into components, which must stay alive while it is drawn.
  element.definition = stored;
  element.x1 = 10;
  element.y1 = 10;
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before pixels are
    // read or the picture is saved.
    QPainter painter(&image);
    QtSchematicCanvas canvas(painter, GridPoint{0, 0}, 1.0, QPointF(0, 0));
    ShapePainter shapePainter;
    InitShapePainter(shapePainter, canvas, kShapeFullColor);
    shapePainter.penColor = 0;
    EXPECT_EQ(DrawComponentShape(shapePainter, element), 1);
  }
  // Anything not pure white counts as ink, including the pale rim of a smoothed line. The points
  // expected to be empty are therefore chosen some pixels away from any stroke.
  auto inked = [&](int x, int y) { return image.pixelColor(x, y) != QColor(Qt::white); };
  // Grid position 10 is pixel 80, as a grid step is 8 units and the scale is 1. The second number
  // is the offset the shape was drawn with, so 80 + 24 is the middle of the line.
  EXPECT_TRUE(inked(80 + 24, 80));      // the line along the origin's row
  EXPECT_TRUE(inked(80 + 24, 80 - 16));  // the rectangle's top edge
  EXPECT_TRUE(inked(80 + 8, 80 - 12));   // its left edge
  EXPECT_TRUE(inked(80 + 24, 80 + 8));   // the arc's top
  EXPECT_FALSE(inked(80 + 24, 80 - 12)); // inside the rectangle: nothing
  EXPECT_FALSE(inked(80 + 60, 80));      // past the line's end
  if (const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR"); !folder.isEmpty())
    image.save(QString::fromLocal8Bit(folder) + "/shape-editor-symbol-drawn.png");
}

// Clicks one point of a polygon (the press starts it, the release adds the point).
void ClickPolygonPoint(CShapeEditDlg& editor, GridPoint at) {
  QTest::mouseClick(editor.Area(), Qt::LeftButton, {}, editor.Area()->ToPixel(at));
}

// Each step needs the selection the one before leaves behind: the pasted pair is what Rotate
// turns, and the turned pair is what Mirror Box copies.
TEST_F(LibraryEditorsTest, APolygonIsCopiedPastedTurnedUndoneAndMirroredWithTheKeys) {
  const int o = kShapeOrigin;
  {
    CShapeEditDlg shapes(nullptr);
    shapes.show();
    // The editing keys are the window's shortcuts: they work in the active window.
    shapes.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shapes));
    ASSERT_NE(shapes.AddNewShape("EDITS"), nullptr);
    ShapeArea* area = shapes.Area();
    Draw(shapes, "Rectangle", {o, o - 16}, {o + 16, o});
    // A closed polygon of three points; the fourth click, on the first point, closes it.
    shapes.findChild<QAction*>("POLY CLOSED")->trigger();
    // Three corners of a triangle to the right of the rectangle, which ends at o + 16; the two
    // stay apart and are told apart later by position.
    for (GridPoint p : {GridPoint{o + 24, o - 16}, GridPoint{o + 40, o - 16}, GridPoint{o + 40, o}})
      ClickPolygonPoint(shapes, p);
    EXPECT_EQ(shapes.Edited().size(), 1u) << "the polygon is still open";
    ClickPolygonPoint(shapes, {o + 24, o - 16});
    ASSERT_EQ(shapes.Edited().size(), 2u);
    EXPECT_EQ(shapes.Edited().back().code, kPrimPolyClosed);
    // Select All, Copy; a click on an empty point; Paste puts the copies there.
    shapes.findChild<QAction*>("Select")->trigger();
    // Both primitives lie in the rows from o - 16 to o, so a click at o + 16 hits nothing and
    // clears the selection. Rotate being disabled proves it.
    QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({o, o + 16}));
    EXPECT_FALSE(shapes.findChild<QAction*>("Rotate")->isEnabled()) << "nothing selected";
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(shapes.findChild<QAction*>("Rotate")->isEnabled());
    QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
    // Does two jobs: it drops the selection and marks the point where the paste will go.
    QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({o, o + 16}));
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(shapes.Edited().size(), 4u);
    // Rotate the pasted pair; Undo turns it back, a second Undo turns it again.
    auto packed = [&shapes] {
      // Packs each primitive into its stored form, so that whole states of the drawing can be
      // compared by value.
      std::vector<PrimitivePayload> out;
      for (const ShapeEditPrimitive& n : shapes.Edited()) out.push_back(PackEditPrimitive(n));
      return out;
    };
    shapes.findChild<QAction*>("Rotate")->trigger();
    // Kept to compare with the state after the second Undo.
    const std::vector<PrimitivePayload> rotated = packed();
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    // The originals keep places 0 and 1, so 2 is the pasted rectangle. Its top was at o - 16 in
    // the original and is at the clicked row, o + 16, in the copy.
    EXPECT_EQ(ReadRect(packed()[2], 0).top, o + 16);
    // Undo here swaps between two states: a second press takes back the first one instead of going
    // further into the past.
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(packed(), rotated);
    // Mirror Box to the right of the rotated pair.
    WhenModalShows([](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "Mirror");
      test::PressButton(dialog, kIdOk);
    });
    shapes.findChild<QAction*>("Mirror Box")->trigger();
    // Mirroring adds copies and keeps what it mirrors: four primitives plus the two selected ones
    // make six.
    ASSERT_EQ(shapes.Edited().size(), 6u);
    ui.buttonsToPress = {kButtonYes};
    shapes.DispatchCommand(23);
  }
  ShapeLibraryFile read;
  ASSERT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
  ShapeRecord* saved = FindShapeInLibrary(read, "EDITS");
  ASSERT_NE(saved, nullptr);
  const auto primitives = UnpackPrimitives(saved->primitives);
  ASSERT_TRUE(primitives.has_value());
  // Compares the whole saved geometry at once, so a wrong turn, paste point or mirror axis shows
  // up here even where the counts were right.
  EXPECT_EQ(test::SavedShapeGeometry(*primitives), test::ExpectedEditedShape());
}

TEST_F(LibraryEditorsTest, PinsAreDraggedToOtherGridPoints) {
  ComponentDefinition* part = &Library().definitions.front();
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectDefinition(part);
  PinPlacementView* view = editor.Placement();
  // Guards the use of pin 0 below.
  ASSERT_GT(part->PinCount(), 0);
  const int x = part->pins[0].x, y = part->pins[0].y;
  const QPoint from = view->PinPoint(0);
  // Two grid steps down, each 8 units, times the zoom: at a zoom of 1.5 that is 24 pixels. x stays
  // the same, so the check can tell a move in one direction from a move in both.
  const QPoint to = from + QPoint(0, static_cast<int>(2 * 8 * view->Zoom()));
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  QTest::mouseMove(view, to);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
  EXPECT_EQ(part->pins[0].x, x);
  // Pins are held in grid steps, not pixels or units, so the drag shows as exactly 2.
  EXPECT_EQ(part->pins[0].y, y + 2);
  EXPECT_TRUE(editor.Modified());
  editor.DispatchCommand(kCmdUndo);
  // A single Undo takes back the whole drag.
  EXPECT_EQ(part->pins[0].y, y);
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

// The Pins view writes each pin's name beside its pin, off the symbol: "Plus" stood on the
// resistor. Every shipped part whose pin names come from its type is checked in the view
// (the names measured in the view's font), and the resistor's drawing is looked at: no
// symbol ink under its names.
TEST_F(LibraryEditorsTest, ThePinsViewWritesPinNamesOffTheSymbol) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  PinPlacementView* view = editor.Placement();
  // The mode is asked of the class, not of this view, so it is shared between views. In another
  // mode the positions checked below would mean nothing.
  ASSERT_EQ(PinPlacementView::ViewMode(), PinPlacementView::kModePins);
  // The comparisons are strict, so rectangles that only share an edge do not meet: a name ending
  // at 16 is clear of a body beginning at 16.
  const auto meets = [](const GridRect& a, const GridRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  int checked = 0;
  for (ComponentDefinition& d : Library().definitions) {
    // Parts without a shape have no body to compare with, and those on the one shared automatic
    // macro shape are recognised by its address.
    if (!d.shape || d.shape == &g_autoMacroShape) continue;
    editor.SelectDefinition(&d);
    for (int n = 0; n < d.PinCount(); ++n) {
      const ComponentPin& pin = d.pins[static_cast<std::size_t>(n)];
      if (pin.kind != 0 || pin.hasAttachedText) continue;
      // Put in order first, because the tests below need left <= right and top <= bottom.
      const GridRect body = NormalizeRect(d.shape->bounds);
      // Pins are counted in grid steps and bounds in units of 8 to the step: a pin at (2, 0) is at
      // 16 units across.
      const GridPoint at{pin.x * 8, pin.y * 8};
      // A pin inside the body is left out, since a name next to it would lie on the symbol in any
      // case.
      const bool onEdge = at.x <= body.left || at.x >= body.right || at.y <= body.top || at.y >= body.bottom;
      if (!onEdge) continue;
      EXPECT_FALSE(meets(view->PinTextRect(n), body)) << d.name << " pin " << GetPinName(d, n);
      ++checked;
    }
  }
  // Shows that the filters above left enough pins for the loop to mean something.
  EXPECT_GT(checked, 50);

  ComponentDefinition* resistor = Named("Resistor");
  ASSERT_NE(resistor, nullptr);
  editor.SelectDefinition(resistor);
  // Its names are shown with "Display Pin Names" ticked (the shipped resistor has it off).
  auto* names = editor.findChild<QCheckBox*>("Display Pin Names");
  ASSERT_NE(names, nullptr);
  // Clicks six pixels from the left edge, on the tick mark itself; the middle of a wide check box
  // can lie beyond its text, where a click does nothing.
  if (!names->isChecked()) QTest::mouseClick(names, Qt::LeftButton, {}, QPoint(6, names->height() / 2));
  // Without a shown name the ink count below would be zero for the wrong reason.
  ASSERT_TRUE(view->ShowsPinName(0));
  QApplication::processEvents();
  const QImage image = view->grab().toImage();
  // The symbol's ink: its black lines, antialiased to greys (the names are green, the pin
  // marks blue).
  for (int n = 0; n < resistor->PinCount(); ++n) {
    const GridRect r = view->PinTextRect(n);
    // The name's rectangle is turned into the view's pixels, which are also the image's pixels as
    // long as the device pixel ratio is 1.
    const QRect name(view->WorldToPixel({r.left, r.top}), view->WorldToPixel({r.right, r.bottom}));
    int ink = 0;
    // Both loops stop short of the far edge, so a symbol line that only touches the name's box is
    // not counted.
    for (int y = name.top(); y < name.bottom(); ++y)
      for (int x = name.left(); x < name.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Counts dark greys: the channels lie within 10 of each other and red is below 160. So
        // (90, 92, 95) counts, a green such as (0, 128, 0) does not, and neither does a light
        // (200, 200, 200).
        ink += std::abs(c.red() - c.green()) < 10 && std::abs(c.green() - c.blue()) < 10 && c.red() < 160;
      }
    EXPECT_EQ(ink, 0) << GetPinName(*resistor, n) << " lies on the symbol";
  }
  if (const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR"); !folder.isEmpty())
    editor.grab().save(QString::fromLocal8Bit(folder) + "/component-editor-pin-names.png");
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

TEST_F(LibraryEditorsTest, TheImportWizardAddsTheOpampWithATemplatesShape) {
  // A folder apart from the library folder, so that finding the file in the library folder
  // afterwards proves it was copied there.
  const fs::path vendor = home.path() / "vendor";
  fs::create_directories(vendor);
  fs::copy_file(test::TestDataDir() / "libedit" / "qvop.lib", vendor / "qvop.lib");
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectGroup(&FirstGroup());
  // Filled while the wizard is open, as its list can't be relied on once the command has returned.
  std::vector<std::string> status;
  WhenModalShows([&](QWidget* wizard) {
    wizard->findChild<QLineEdit*>("LibraryFile")->setText((vendor / "qvop.lib").string().c_str());
    Button(wizard, "Next")->click();
    Button(wizard, "Next")->click();
    auto* list = wizard->findChild<QListWidget*>("PartStatus");
    for (int i = 0; i < list->count(); ++i) status.push_back(list->item(i)->text().toStdString());
    Button(wizard, "Finish")->click();
  });
  editor.DispatchCommand(kCmdImportWizard);
  ASSERT_FALSE(status.empty());
  // The blank at the start belongs to the text of the row.
  EXPECT_EQ(status.front(), " Added QVOP using Opamp Subckt");
  const ComponentDefinition* made = Named("QVOP");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->shapeName, "Opamp");
  EXPECT_NE(made->shape, nullptr);
  EXPECT_EQ(made->PinCount(), 5);
  // The imported part goes to the group that was selected before the wizard opened.
  EXPECT_EQ(made->groupId, FirstGroup().id);
  // The file is copied to the library folder and named in its nom.lib.
  EXPECT_TRUE(fs::exists(home.path() / "library" / "qvop.lib"));
  EXPECT_NE(ReadText(home.path() / "library" / "NOM.LIB").find(".lib \"qvop.lib\""), std::string::npos);
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

// The add-part wizard's page title (what the user reads at the top of each page).
std::string WizardPage(QWidget* wizard) { return wizard->findChild<QLabel*>("PageTitle")->text().toStdString(); }

TEST_F(LibraryEditorsTest, TheAddPartWizardMakesASubcircuitWithTheShapeAndPinsOfASimilarPart) {
  const fs::path vendor = home.path() / "vendor";
  fs::create_directories(vendor);
  fs::copy_file(test::TestDataDir() / "libedit" / "qvop.lib", vendor / "qvop.lib");
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectGroup(&FirstGroup());
  std::vector<std::string> pages;
  std::vector<int> refusals;
  std::vector<std::string> shapeRows;
  test::ShownFilePrompt browse;
  std::string browsed;
  WhenModalShows([&](QWidget* wizard) {
    auto next = [&] {
      // Notes the title after each click, so a refused Next shows up as the same title twice.
      Button(wizard, "Next")->click();
      pages.push_back(WizardPage(wizard));
    };
    // An empty name and a name in use are refused on the Name page.
    next();
    wizard->findChild<QLineEdit*>("PartName")->setText("Resistor");
    next();
    // The blanks around the name are deliberate: the finished part is looked up as "QVOP", so the
    // wizard has to trim them.
    wizard->findChild<QLineEdit*>("PartName")->setText(" QVOP ");
    next();
    // Subckt is the definition at first; the file's .SUBCKT QVOP gives the pins. Browse
    // asks for a subcircuit file, starting in the library folder.
    next();
    // Set up before the click, because the file prompt holds up the program until it is answered.
    test::AnswerNextFilePrompt(browse, (vendor / "qvop.lib").string());
    QTest::mouseClick(Button(wizard, "Browse"), Qt::LeftButton);
    browsed = wizard->findChild<QLineEdit*>("PartFile")->text().toStdString();
    next();
    auto* shapes = wizard->findChild<QTreeWidget*>("Shapes");
    ASSERT_TRUE(shapes);
    for (int i = 0; i < shapes->topLevelItemCount(); ++i)
      shapeRows.push_back(shapes->topLevelItem(i)->text(0).toStdString() + "|" + shapes->topLevelItem(i)->text(1).toStdString());
    test::ExpectColumnsReadWhole(shapes);
    next();
    wizard->findChild<QLineEdit*>("Memo")->setText("Our amplifier");
    next();
    // Row 3 is expected again below as the value 3 in the palette bits of the mask.
    wizard->findChild<QListWidget*>("Palettes")->setCurrentRow(3);
    next();
    wizard->findChild<QCheckBox*>("ShowPinNames")->setChecked(true);
    next();
    wizard->findChild<QCheckBox*>("AssignName")->setChecked(true);
    next();
    Button(wizard, "Finish")->click();
  });
  // Cleared so that the list below holds only what the wizard itself had to say.
  ui.messages.clear();
  editor.DispatchCommand(kCmdAddPartWizard);
  for (const MessageRecord& m : ui.messages) refusals.push_back(m.messageId);
  // Ten presses give ten titles; the first two are the refusals, which stay on Name.
  EXPECT_EQ(pages, (std::vector<std::string>{"Name", "Name", "Definition", "File", "Shape", "Memo", "Palette", "Display",
                                             "Assign Component Name", "Finish"}));
  // The first refusal is for the empty name, the second for "Resistor", which the library already
  // has.
  EXPECT_EQ(refusals, (std::vector<int>{12617, 13621}));
  EXPECT_EQ(browse.title, "Browse");
  EXPECT_EQ(browse.filters, "subckt (*.LIB *.lib *.CKT *.ckt)");
  EXPECT_EQ(browse.folder, test::PromptFolderOf((home.path() / "library").string()));
  EXPECT_EQ(browsed, (vendor / "qvop.lib").string());
  // Only the five-pin subcircuit with pins 1 to 5 suits it: the Opamp shape, once.
  ASSERT_EQ(shapeRows.size(), 1u);
  EXPECT_EQ(shapeRows[0], "Opamp|Opamp Subckt");
  const ComponentDefinition* made = Named("QVOP");
  ASSERT_NE(made, nullptr);
  const ComponentDefinition* example = Named("Opamp Subckt");
  ASSERT_NE(example, nullptr);
  EXPECT_EQ(made->type, kTypeSubckt);
  EXPECT_EQ(made->shapeName, "Opamp");
  EXPECT_EQ(made->memo, "Our amplifier");
  EXPECT_EQ(made->groupId, FirstGroup().id);
  EXPECT_EQ(made->mask & kMaskPaletteBits, 3);
  // Masks out three flags and expects all of them set. Two were ticked in the wizard; the part's
  // own display flag was not touched, so it comes from the wizard's starting state.
  EXPECT_EQ(made->mask & (kMaskShowPart | kMaskShowPinNames | kMaskCopyNameToModel),
            kMaskShowPart | kMaskShowPinNames | kMaskCopyNameToModel);
  // Fatal, because the loop indexes five pins.
  ASSERT_EQ(made->PinCount(), 5);
  for (int i = 0; i < 5; ++i) {
    // The two sources meet here: the names 1 to 5 come from the subcircuit in the file, the
    // positions from the similar part.
    EXPECT_EQ(made->pins[static_cast<std::size_t>(i)].name, std::to_string(i + 1));
    EXPECT_EQ(made->pins[static_cast<std::size_t>(i)].x, example->pins[static_cast<std::size_t>(i)].x) << i;
    EXPECT_EQ(made->pins[static_cast<std::size_t>(i)].y, example->pins[static_cast<std::size_t>(i)].y) << i;
  }
  EXPECT_EQ(editor.CurrentDefinition(), made);
  // The file is copied to the library folder and named in nom.lib; the next run starts with it.
  EXPECT_TRUE(fs::exists(home.path() / "library" / "qvop.lib"));
  EXPECT_NE(ReadText(home.path() / "library" / "NOM.LIB").find(".lib \"qvop.lib\""), std::string::npos);
  // A second run offers that file on its File page.
  std::string offered;
  WhenModalShows([&](QWidget* wizard) {
    // Two presses of Next are enough this time: from Name to Definition, then to File, where the
    // remembered path is read.
    wizard->findChild<QLineEdit*>("PartName")->setText("QVOP2");
    Button(wizard, "Next")->click();
    Button(wizard, "Next")->click();
    offered = wizard->findChild<QLineEdit*>("PartFile")->text().toStdString();
    Button(wizard, "Cancel")->click();
  });
  editor.DispatchCommand(kCmdAddPartWizard);
  // What is remembered is the path the user chose, not that of the copy in the library folder.
  EXPECT_EQ(offered, (vendor / "qvop.lib").string());
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

// Walks back and forth through the wizard to show that the page order follows the chosen
// definition: a subcircuit gets the File page, a battery goes straight to Shape.
TEST_F(LibraryEditorsTest, TheAddPartWizardSkipsTheFilePagesForABatteryAndRefusesAMissingSubcircuit) {
  const fs::path vendor = home.path() / "vendor";
  fs::create_directories(vendor);
  fs::copy_file(test::TestDataDir() / "libedit" / "qvop.lib", vendor / "qvop.lib");
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectGroup(&FirstGroup());
  std::vector<std::string> pages;
  WhenModalShows([&](QWidget* wizard) {
    // Like next in the test above, but also for Back, so the noted titles trace both directions.
    auto press = [&](const char* button) {
      Button(wizard, button)->click();
      pages.push_back(WizardPage(wizard));
    };
    wizard->findChild<QLineEdit*>("PartName")->setText("NOTINFILE");
    press("Next");
    press("Next");  // Subckt: File
    wizard->findChild<QLineEdit*>("PartFile")->setText((vendor / "qvop.lib").string().c_str());
    press("Next");  // refused: NOTINFILE is not in the file
    press("Back");
    auto* types = wizard->findChild<QListWidget*>("Definitions");
    // Changing the type after going back must change the route; the File page already visited must
    // not come up again.
    types->setCurrentItem(types->findItems("Battery", Qt::MatchExactly).front());
    press("Next");  // Shape: no file for a battery
    press("Back");  // Definition
    press("Next");
    press("Next");  // Memo
    press("Next");  // Palette
    press("Next");  // Display
    EXPECT_TRUE(wizard->findChild<QCheckBox*>("ShowValue")->isEnabled());
    EXPECT_FALSE(wizard->findChild<QCheckBox*>("ShowModel")->isEnabled());
    press("Next");  // Finish: no Assign Component Name page
    press("Back");
    Button(wizard, "Cancel")->click();
  });
  editor.DispatchCommand(kCmdAddPartWizard);
  // Twelve presses, twelve titles. File appears twice in a row because the third press was
  // refused.
  EXPECT_EQ(pages, (std::vector<std::string>{"Definition", "File", "File", "Definition", "Shape", "Definition", "Shape",
                                             "Memo", "Palette", "Display", "Finish", "Display"}));
  ASSERT_FALSE(ui.messages.empty());
  // The last message is the one about the missing subcircuit, so the battery's pages raised none
  // after it.
  EXPECT_EQ(ui.messages.back().messageId, 12626);
  EXPECT_EQ(Named("NOTINFILE"), nullptr) << "Cancel adds nothing";
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

TEST_F(LibraryEditorsTest, AMissingFileNameKeepsTheWizardOnItsFirstPage) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectGroup(&FirstGroup());
  bool stayed = false;
  WhenModalShows([&](QWidget* wizard) {
    // Cleared explicitly, so the test doesn't depend on what the field holds when the wizard
    // opens.
    wizard->findChild<QLineEdit*>("LibraryFile")->setText("");
    Button(wizard, "Next")->click();
    // A field on a hidden page is not visible, so this tells whether the first page is still the
    // one shown. It is read before Cancel closes the wizard.
    stayed = wizard->findChild<QLineEdit*>("LibraryFile")->isVisible();
    Button(wizard, "Cancel")->click();
  });
  editor.DispatchCommand(kCmdImportWizard);
  EXPECT_TRUE(stayed);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, 13025);
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

}  // namespace
}  // namespace qv
