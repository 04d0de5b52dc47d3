// A circuit's Properties (F10) with the program's own pages: the "Color/Font" page's
// font controls set the circuit's own fonts (a node number font chosen changes the
// drawing, Cancel leaves the circuit and its drawing as they were) and the "Tool Bar"
// page sets the bar of the schematic windows (OK shows it on the open window, Cancel
// does not). A SPICE text window's sheet sets the text area's colours, dialect and
// whether its file keeps them. Driven by a user's mouse and keys (real events on an X
// display).
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <functional>

#include "app/tool_buttons.h"
#include "app/ui/color_font_page.h"
#include "app/ui/tool_bar_pages.h"
#include "editor/ui/circuit_properties_sheet.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/color_chooser.h"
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

// F10 in a SPICE text window: the text area's two classes, the dialect and "Save Options
// to File"; OK shows the colour in the editor and the saved file keeps the choices,
// Cancel leaves the document as it was.
TEST_F(CircuitPropertiesPagesTest, ATextWindowsSheetSetsItsColoursDialectAndSavedOptions) {
  const fs::path path = WriteCircuit("divider.ckt", "Divider\r\nV1 1 0 1\r\nR1 1 2 1k\r\nR2 2 0 1k\r\n.END\r\n");
  CDoc* document = Open(path);
  ASSERT_TRUE(document);
  auto* text = dynamic_cast<CTxtDoc*>(document);
  ASSERT_TRUE(text);
  CTxtView* view = TextViewOf(document);
  const int background = text->backgroundColor;
  const int chosen = background == 11 ? 12 : 11;
  // Opens the sheet with F10 in the text, runs the actions on the pages and closes it.
  const auto sheetWith = [&](const std::function<void(QTabWidget*)>& action, const char* close) {
    bool shown = false;
    WhenModalShows([&](QWidget* dialog) {
      auto* sheet = dynamic_cast<CircuitPropertiesSheet*>(dialog);
      ASSERT_TRUE(sheet);
      shown = true;
      auto* tabs = sheet->findChild<QTabWidget*>("PropertyPages");
      ASSERT_TRUE(tabs);
      action(tabs);
      auto* button = sheet->findChild<QPushButton*>(close);
      test::ClickMouse(button, button->rect().center());
    });
    test::FocusForInput(view->ActiveEditor());
    test::PressKey(view->ActiveEditor(), Qt::Key_F10);
    test::LetEventsArrive();
    EXPECT_TRUE(shown);
  };
  const auto tab = [](QTabWidget* tabs, const char* caption) -> QWidget* {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption) {
        tabs->setCurrentIndex(i);
        test::LetEventsArrive();
        return tabs->widget(i);
      }
    return nullptr;
  };
  const auto choose = [&](QTabWidget* tabs) {
    std::vector<std::string> captions;
    for (int i = 0; i < tabs->count(); ++i) captions.push_back(tabs->tabText(i).toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Color/Font", "Spice Type", "Tool Bar"}));
    auto* fonts = dynamic_cast<CColorFontPage*>(tab(tabs, "Color/Font"));
    ASSERT_TRUE(fonts);
    std::vector<std::string> rows;
    for (int i = 0; i < fonts->ObjectList()->count(); ++i) rows.push_back(fonts->ObjectList()->item(i)->text().toStdString());
    EXPECT_EQ(rows, (std::vector<std::string>{"Text", "Text Background"}));
    PickRowNamed(fonts->ObjectList(), "Text Background");
    QAbstractButton* swatch = fonts->Colours()->Swatch(chosen);
    test::ClickMouse(swatch, swatch->rect().center());
    auto* save = FindControlAs<QCheckBox>(fonts, 17228);
    ASSERT_TRUE(save) << "Save Options to File";
    EXPECT_FALSE(save->isChecked());
    test::ClickMouse(save, QPoint(6, save->height() / 2));
    if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
      tabs->window()->grab().save(folder + "/text-window-properties.png");
    QWidget* dialects = tab(tabs, "Spice Type");
    ASSERT_TRUE(dialects);
    auto* pspice = dialects->findChild<QRadioButton*>("PSPICE");
    ASSERT_TRUE(pspice);
    test::ClickMouse(pspice, QPoint(6, pspice->height() / 2));
  };

  sheetWith(choose, "Cancel");
  EXPECT_EQ(text->backgroundColor, background);
  EXPECT_EQ(text->displaySettings, 0);
  EXPECT_NE(text->spiceDialect, 19602);
  EXPECT_FALSE(text->modified);

  sheetWith(choose, "OK");
  EXPECT_EQ(text->backgroundColor, chosen);
  EXPECT_EQ(text->displaySettings, 1);
  EXPECT_EQ(text->spiceDialect, 19602);
  EXPECT_TRUE(text->modified);
  EXPECT_EQ(view->ActiveEditor()->Colors().background, chosen) << "the editor shows the new background";
  window->Command(cmd::kFileSave);
  const std::string saved = ReadFile(path);
  EXPECT_NE(saved.find(";$bgcolor=#"), std::string::npos) << saved;
  EXPECT_NE(saved.find(";$SpiceType=PSPICE"), std::string::npos) << saved;
  EXPECT_EQ(saved.rfind("Divider\r\nV1 1 0 1\r\n", 0), 0u) << "the text itself is kept";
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
