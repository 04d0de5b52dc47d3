// Edit > Find on a schematic through the main window: the Find dialog's node and part
// name searches select their hits, Repeat Last Find (F3) walks on through the part names
// and wraps, the history goes into the settings file with each text's kind.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/settings_file.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/element_geometry.h"
#include "editor/schematic_search.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_find_dialog.h"
#include "editor/ui/schematic_view.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class SchematicFindTest : public MainWindowTest {
 protected:
  static std::vector<std::string> SelectedParts(const CCirDoc& doc) {
    std::vector<std::string> names;
    for (const CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementPart && e.style.IsSelected()) names.push_back(GetAttributeValue(&e, kAttrPart));
    return names;
  }
  static void Search(CSchematicFindDlg& dialog, const char* text, int kind, bool exact) {
    for (QRadioButton* button : dialog.kinds)
      if (button->objectName() == QString("Kind%1").arg(kind)) button->click();
    dialog.exactMatch->setChecked(exact);
    dialog.previous->setEditText(text);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == "Search") button->click();
  }
};

TEST_F(SchematicFindTest, FindSelectsNodesAndPartsAndRepeatWalksOn) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  ASSERT_TRUE(Enabled(cmd::kFind));
  std::vector<std::string> afterPartSearch;
  int nodeWiresSelected = 0, nodeWires = 0;
  bool dialogSeen = false, foundShown = false;
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = dynamic_cast<CSchematicFindDlg*>(modal);
    if (!dialog) return;
    dialogSeen = true;
    // The node of R1's far end and C1's top: its wires become the selection.
    const int node = 2;
    Search(*dialog, "2", kSearchNodeName, true);
    for (const CircuitElement& e : doc.circuit.elements) {
      if (e.kind != kElementWire) continue;
      nodeWires += e.wireNode == node;
      nodeWiresSelected += e.wireNode == node && e.style.IsSelected();
    }
    Search(*dialog, "1", kSearchPartName, false);
    afterPartSearch = SelectedParts(doc);
    // The active pane shows the found part.
    for (CircuitElement& e : doc.circuit.elements) {
      if (e.kind != kElementPart || !e.style.IsSelected()) continue;
      const GridRect& b = GetElementBounds(e);
      const QPoint at = view->WorldToClient({(b.left + b.right) / 16, (b.top + b.bottom) / 16}, view->ActivePane());
      foundShown = view->Area()->rect().contains(at);
    }
    // With QV_SCREENSHOT_DIR set, the main window with the dialog over the found part.
    if (const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR"); !shots.isEmpty()) {
      QApplication::processEvents();
      QPixmap picture = window->Frame()->grab();
      QPainter painter(&picture);
      painter.drawPixmap(dialog->mapTo(window->Frame(), QPoint(0, 0)) + QPoint(40, 40), dialog->grab());
      painter.end();
      picture.save(QString::fromLocal8Bit(shots) + "/schematic-find.png");
    }
    dialog->CloseDialog(kIdCancel);
  });
  window->Command(cmd::kFind);
  ASSERT_TRUE(dialogSeen);
  EXPECT_GT(nodeWires, 0);
  EXPECT_EQ(nodeWiresSelected, nodeWires);
  // The example's parts in document order: V1, R1, C1; "1" is in each name.
  EXPECT_EQ(afterPartSearch, std::vector<std::string>{"V1"});
  EXPECT_TRUE(foundShown);
  window->Command(cmd::kRepeatFind);
  EXPECT_EQ(SelectedParts(doc), std::vector<std::string>{"R1"});
  window->Command(cmd::kRepeatFind);
  EXPECT_EQ(SelectedParts(doc), std::vector<std::string>{"C1"});
  window->Command(cmd::kRepeatFind);
  EXPECT_EQ(SelectedParts(doc), std::vector<std::string>{"V1"}) << "the search wraps";

  // The history is kept with the kinds' letters.
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string settings = ReadFile(SettingsFilePath());
  const std::size_t section = settings.find("[Last Used Schematic Search Text]");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(settings.find("SEARCH_1=1", section), std::string::npos) << settings.substr(section, 200);
  EXPECT_NE(settings.find("TYPE_1=P", section), std::string::npos) << settings.substr(section, 200);
}

}  // namespace
}  // namespace qv::test_ui
