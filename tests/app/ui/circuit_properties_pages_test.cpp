// A schematic's Properties (F10) with the program's own pages: the "Color/Font" page's
// font controls set the circuit's own fonts (a node number font chosen changes the
// drawing, Cancel leaves the circuit and its drawing as they were) and the "Tool Bar"
// page sets the bar of the schematic windows (OK shows it on the open window, Cancel
// does not). Driven by a user's mouse and keys (real events on an X display).
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <functional>

#include "app/tool_buttons.h"
#include "app/ui/color_font_page.h"
#include "app/ui/tool_bar_pages.h"
#include "editor/ui/circuit_properties_sheet.h"
#include "editor/ui/schematic_area.h"
#include "editor/view_options.h"
#include "platform/control_ids.h"
#include "platform/property_sheet.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

class CircuitPropertiesPagesTest : public MainWindowTest {
 protected:
  // Opens the sheet with F10 on the schematic, shows the tab of that caption and runs the
  // action on its page; then OK or Cancel as a user clicks them.
  void OnSheetPage(CCirView* view, const char* caption, const std::function<void(QWidget*)>& action, const char* close) {
    bool shown = false;
    WhenModalShows([&](QWidget* dialog) {
      auto* sheet = dynamic_cast<CircuitPropertiesSheet*>(dialog);
      ASSERT_TRUE(sheet);
      shown = true;
      auto* tabs = sheet->findChild<QTabWidget*>("PropertyPages");
      ASSERT_TRUE(tabs);
      QWidget* page = nullptr;
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == caption) page = tabs->widget(i), tabs->setCurrentIndex(i);
      ASSERT_TRUE(page) << caption;
      test::LetEventsArrive();
      action(page);
      if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
        sheet->grab().save(folder + "/circuit-properties-" + QString(caption).replace(' ', '-').toLower() + ".png");
      auto* button = sheet->findChild<QPushButton*>(close);
      test::ClickMouse(button, button->rect().center());
    });
    test::FocusForInput(view->Area());
    test::PressKey(view->Area(), Qt::Key_F10);
    test::LetEventsArrive();
    EXPECT_TRUE(shown);
  }
  static void PickRowNamed(QListWidget* list, const char* name) {
    const auto items = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name;
    list->scrollToItem(items[0]);
    test::ClickMouse(list->viewport(), list->visualItemRect(items[0]).center());
    test::LetEventsArrive();
    ASSERT_EQ(list->currentItem(), items[0]);
  }
  // A size typed into the font page's size box, as a user replaces its text.
  static void TypeFontSize(QWidget* page, const char* size) {
    auto* box = FindControlAs<QComboBox>(page, kFontSizeCombo);
    ASSERT_TRUE(box && box->lineEdit());
    test::FocusForInput(box->lineEdit());
    test::PressKey(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    test::TypeText(box->lineEdit(), size);
    test::LetEventsArrive();
    ASSERT_EQ(box->currentText(), size);
  }
  static QImage Drawing(CCirView* view) {
    QApplication::processEvents();
    return view->Area()->grab().toImage();
  }
};

TEST_F(CircuitPropertiesPagesTest, ANodeNumberFontChosenChangesTheDrawingAndCancelKeepsTheCircuit) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CCirDoc& doc = view->Doc();
  view->HandleCommand(viewcmd::kNodeNumbers);
  const QImage before = Drawing(view);
  const SchematicStyles styles = doc.styles;
  const FontSpec gridText = doc.circuit.gridTextFont, attributes = doc.circuit.attributeFont;

  // Cancel after a new size and a new colour: nothing of the circuit changed.
  OnSheetPage(
      view, "Color/Font",
      [&](QWidget* page) {
        auto* fonts = dynamic_cast<CColorFontPage*>(page);
        ASSERT_TRUE(fonts);
        PickRowNamed(fonts->ObjectList(), "Node Number");
        TypeFontSize(page, "28");
        PickRowNamed(fonts->ObjectList(), "Default Attribute Text");
        TypeFontSize(page, "20");
      },
      "Cancel");
  EXPECT_TRUE(doc.styles == styles);
  EXPECT_TRUE(doc.circuit.gridTextFont == gridText);
  EXPECT_TRUE(doc.circuit.attributeFont == attributes);
  EXPECT_TRUE(Drawing(view) == before) << "Cancel leaves the drawing as it was";

  // OK: the node numbers are drawn in the larger font; the attribute font is the one new
  // attribute texts take and the circuit file keeps.
  OnSheetPage(
      view, "Color/Font",
      [&](QWidget* page) {
        auto* fonts = dynamic_cast<CColorFontPage*>(page);
        PickRowNamed(fonts->ObjectList(), "Node Number");
        TypeFontSize(page, "28");
        PickRowNamed(fonts->ObjectList(), "Default Attribute Text");
        TypeFontSize(page, "20");
      },
      "OK");
  EXPECT_FALSE(doc.styles.nodeNumberFont == styles.nodeNumberFont);
  EXPECT_FALSE(doc.circuit.attributeFont == attributes);
  EXPECT_TRUE(doc.circuit.gridTextFont == gridText);
  EXPECT_TRUE(doc.modified);
  EXPECT_FALSE(Drawing(view) == before) << "the node numbers are drawn in the chosen font";
}

TEST_F(CircuitPropertiesPagesTest, TheToolBarPageSetsTheOpenWindowsBarOnOkOnly) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  const auto barCommands = [view] {
    std::vector<int> commands;
    if (auto* bar = view->findChild<QToolBar*>("WindowToolBar"))
      for (QAction* action : bar->actions())
        if (action->data().toInt()) commands.push_back(action->data().toInt());
    return commands;
  };
  const std::vector<int> shown = barCommands();
  ASSERT_FALSE(shown.empty());
  // The tool bar is the sheet's last page; it hides one button the bar shows.
  int hidden = 0;
  const auto hideFirst = [&](QWidget* page) {
    auto* bars = dynamic_cast<CToolBarPage*>(page);
    ASSERT_TRUE(bars);
    // The first button of the shown bar that the page lists, in whichever group it is.
    QListWidget* groups = bars->Groups();
    QListWidget* buttons = bars->Buttons();
    for (int group = 0; group < groups->count() && !hidden; ++group) {
      groups->scrollToItem(groups->item(group));
      test::ClickMouse(groups->viewport(), groups->visualItemRect(groups->item(group)).center());
      test::LetEventsArrive();
      for (int row = 0; row < buttons->count() && !hidden; ++row) {
        const int index = buttons->item(row)->data(Qt::UserRole).toInt();
        if (index < 0 || index >= static_cast<int>(bars->Working().size())) continue;
        const int command = bars->Working()[static_cast<std::size_t>(index)].command;
        if (!command || std::find(shown.begin(), shown.end(), command) == shown.end()) continue;
        hidden = command;
        buttons->scrollToItem(buttons->item(row));
        test::ClickMouse(buttons->viewport(), buttons->visualItemRect(buttons->item(row)).center());
        test::LetEventsArrive();
      }
    }
    ASSERT_NE(hidden, 0);
    auto* show = FindControlAs<QAbstractButton>(page, kToolBarShowButton);
    test::ClickMouse(show, QPoint(8, show->height() / 2));
    test::LetEventsArrive();
  };
  OnSheetPage(view, "Tool Bar", hideFirst, "Cancel");
  EXPECT_EQ(barCommands(), shown);
  hidden = 0;
  OnSheetPage(view, "Tool Bar", hideFirst, "OK");
  const std::vector<int> after = barCommands();
  EXPECT_EQ(std::count(after.begin(), after.end(), hidden), 0);
  EXPECT_EQ(after.size() + 1, shown.size());
}

TEST_F(CircuitPropertiesPagesTest, DefaultGivesEveryClassTheProgramsDefault) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CCirDoc& doc = view->Doc();
  const SchematicStyles& defaults = SchematicStyleDefaults();
  doc.styles.wireColor = static_cast<std::uint8_t>(defaults.wireColor == 5 ? 6 : 5);
  doc.circuit.attributeFont.height = static_cast<std::int16_t>(defaults.attributeFont.height + 7);
  OnSheetPage(
      view, "Color/Font",
      [&](QWidget* page) {
        auto* button = FindControlAs<QPushButton>(page, kCommandLoadDefaults);
        ASSERT_TRUE(button);
        test::ClickMouse(button, button->rect().center());
        test::LetEventsArrive();
      },
      "OK");
  EXPECT_EQ(doc.styles.wireColor, defaults.wireColor);
  EXPECT_TRUE(doc.circuit.attributeFont == defaults.attributeFont);
}

}  // namespace
}  // namespace qv::test_ui
