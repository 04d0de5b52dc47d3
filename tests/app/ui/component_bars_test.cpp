// The component side of the main window with the shipped component library loaded: the
// component buttons with their glyphs, components and tips, the component palettes, the
// bars' profile sections, the last used components and Find Component.
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>

#include "app/component_buttons.h"
#include "app/component_search.h"
#include "app/profile_file.h"
#include "app/ui/component_preview.h"
#include "app/ui/find_component_dialog.h"
#include "app/ui/menu_component_preview.h"
#include "tests/app/ui/menu_preview_finder.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "editor/part_placement.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/dialog_controls.h"

namespace qv::test_ui {
namespace {

class ComponentBarsTest : public MainWindowTest {
 protected:
  // The window starts as the program does with the shipped library: the library is read
  // at start-up and the buttons are bound before the bars are shown.
  void SetUp() override { StartWithLibrary(); }
  void StartWithLibrary() {
    StartWithShippedLibraries();
    ASSERT_EQ(ComponentLibraries().g_componentLibraries.size(), 1u);
    ASSERT_EQ(ComponentLibraries().g_componentLibraries[0].definitions.size(), 116u);
  }
  QAction* Button(const char* name) { return window->MainToolBars()[kGroupComponent]->findChild<QAction*>(name); }
  std::string Status() {
    CPromptStatusBar* bar = window->Frame()->StatusBar();
    return bar->PaneText(bar->PaneIndex(kPaneMessage));
  }
};

TEST_F(ComponentBarsTest, ComponentButtonsShowTheirGlyphsAndComponents) {
  QToolBar* bar = window->MainToolBars()[kGroupComponent];
  EXPECT_TRUE(bar->isVisible());
  // Bound buttons show (those marked for screens from 1024 pixels only there), a name
  // without a component (DClock) and an empty name hide.
  const bool wide = App().screenWidth >= 1024;
  struct Case {
    const char* button;
    bool shown;
    const char* name;
  };
  const Case cases[] = {{"TCOMP01", true, "Ground"},   {"TCOMP02", true, "Resistor"}, {"TCOMP08", wide, "Opamp"},
                        {"TCOMP09", false, "DClock"},  {"TCOMP12", wide, "Voltage Source"},
                        {"TCOMP13", false, "Fixed Digital"}, {"TCOMP15", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    QAction* button = Button(c.button);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->isVisible(), c.shown);
    // A shown button places its component (a hidden action is never enabled).
    EXPECT_EQ(button->isEnabled(), c.shown);
    const std::string tip = button->toolTip().toStdString();
    if (*c.name) {
      EXPECT_EQ(tip.substr(0, tip.find('\n')), c.name);
    }
  }
  // The glyph: the ground symbol's stem is drawn in the button text colour at column 7.
  const QImage ground = Button("TCOMP01")->icon().pixmap(16, 15).toImage();
  ASSERT_EQ(ground.size(), QSize(16, 15));
  EXPECT_EQ(ground.pixelColor(7, 0), window->Frame()->palette().color(QPalette::ButtonText));
  EXPECT_EQ(ground.pixelColor(0, 0).alpha(), 0);
  // Hovering a component button describes its component.
  Button("TCOMP04")->hover();
  EXPECT_EQ(Status(), "Inductor: Inductor");
  // Changed glyphs and names in the settings reach the buttons; a button whose component
  // leaves the libraries hides, and a bar without shown buttons goes and is not wanted.
  ComponentButtons().glyphs[1] = ComponentGlyph{1};
  ComponentButtons().names[1] = "Capacitor";
  window->RefreshComponentBars();
  const QImage one = Button("TCOMP02")->icon().pixmap(16, 15).toImage();
  EXPECT_NE(one.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(one.pixelColor(1, 0).alpha(), 0);
  EXPECT_EQ(Button("TCOMP02")->toolTip().toStdString().substr(0, 9), "Capacitor");
  ComponentLibraries().g_componentLibraries.clear();
  window->RefreshComponentBars();
  EXPECT_FALSE(Button("TCOMP02")->isVisible());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(bar->property("wanted").toBool());
}

// A click on a component button chooses its component; the next click in the schematic
// places it with the value typed in its attribute dialog.
TEST_F(ComponentBarsTest, AComponentButtonPlacesItsComponent) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  QToolBar* bar = window->MainToolBars()[kGroupComponent];
  QWidget* resistorButton = bar->widgetForAction(Button("TCOMP02"));
  ASSERT_TRUE(resistorButton && resistorButton->isEnabled());
  QTest::mouseClick(resistorButton, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(PlacementComponent());
  EXPECT_EQ(PlacementComponent()->name, "Resistor");
  EXPECT_EQ(view->Mode(), 17562) << "the schematic is in Component mode";
  EXPECT_EQ(Status().substr(0, 8), "Resistor");
  const std::size_t before = view->Doc().circuit.elements.size();
  WhenModalShows([](QWidget* dialog) {
    // The dialog opens with its value field in focus.
    QTest::keyClicks(dialog->focusWidget(), "2.2K");
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, view->WorldToClient(GridPoint{30, 20}, view->ActivePane()));
  QApplication::processEvents();
  ASSERT_EQ(view->Doc().circuit.elements.size(), before + 1);
  const CircuitElement& placed = view->Doc().circuit.elements.back();
  EXPECT_EQ(placed.definition ? placed.definition->name : "", "Resistor");
  EXPECT_EQ(GetAttributeValue(&placed, AttributeKeyRef(kAttrValue)), "2.2K");
}

TEST_F(ComponentBarsTest, PalettesListTheComponentsOfTheirNumber) {
  const std::vector<QToolBar*>& palettes = window->ComponentPalettes();
  ASSERT_EQ(palettes.size(), 9u);
  auto* analog = palettes[0]->findChild<QComboBox*>("components");
  ASSERT_TRUE(analog);
  EXPECT_TRUE(palettes[0]->isVisible());
  EXPECT_EQ(palettes[0]->windowTitle(), "Analog");
  EXPECT_EQ(analog->toolTip(), "Analog (Ctrl+1)");
  ASSERT_EQ(analog->count(), 91) << "every shipped analog component is on the Analog palette";
  EXPECT_EQ(analog->itemText(0), "Resistor");
  EXPECT_EQ(analog->itemText(40), "Ground");
  auto* digital = palettes[2]->findChild<QComboBox*>("components");
  ASSERT_TRUE(digital);
  EXPECT_EQ(palettes[2]->windowTitle(), "Digital");
  ASSERT_EQ(digital->count(), 25) << "the digital primitives and parts are on the Digital palette";
  EXPECT_EQ(digital->itemText(0), "And");
  EXPECT_EQ(digital->itemText(16), "Digital Pulldown");
  EXPECT_EQ(digital->itemText(20), "COUNTER4");
  EXPECT_EQ(digital->itemText(24), "SHIFT4");
  for (int p = 1; p < 9; ++p)
    if (p != 2) {
      EXPECT_FALSE(palettes[static_cast<std::size_t>(p)]->isVisible()) << "empty palette " << p;
    }
  // Choosing one makes it the component to place and describes it.
  emit analog->activated(10);
  EXPECT_EQ(ComponentSearch().currentComponent, "NPN");
  EXPECT_EQ(Status(), "NPN: NPN bipolar transistor");
  // Options > Component Palettes: a checked row per palette; Ctrl+1 hides and shows the
  // Analog palette, Ctrl+2 (an empty palette) is grey and does nothing, and none works
  // while an analysis is active.
  auto key = [this](int n) { return window->Frame()->findChild<QAction*>(QString("Palette Key %1").arg(n)); };
  ASSERT_TRUE(key(1) && key(9));
  EXPECT_EQ(key(1)->shortcut(), QKeySequence("Ctrl+1"));
  QAction* popup = window->Action(17541);
  ASSERT_TRUE(popup && popup->menu());
  emit popup->menu()->aboutToShow();
  EXPECT_EQ(key(1)->text(), "&1:Analog\tCtrl+1");
  EXPECT_TRUE(key(1)->isChecked());
  EXPECT_FALSE(key(2)->isEnabled());
  key(2)->trigger();
  EXPECT_FALSE(palettes[1]->isVisible());
  CurrentAnalysis().g_analysisKind = kLimitsTransient;
  key(1)->trigger();
  EXPECT_TRUE(palettes[0]->isVisible()) << "palettes stay during an analysis";
  CurrentAnalysis().g_analysisKind = kNoAnalysis;
  key(1)->trigger();
  EXPECT_FALSE(palettes[0]->isVisible());
  EXPECT_FALSE(key(1)->isChecked());
  key(1)->trigger();
  EXPECT_TRUE(palettes[0]->isVisible()) << "shown again";
  EXPECT_TRUE(key(1)->isChecked());
  // Renamed in the settings; not wanted: hidden.
  ComponentButtons().paletteNames[0] = "Passive";
  palettes[0]->setProperty("wanted", false);
  window->RefreshComponentPalettes();
  EXPECT_EQ(palettes[0]->windowTitle(), "Passive");
  EXPECT_EQ(palettes[0]->findChild<QLabel*>("name")->text(), "Passive");
  EXPECT_EQ(analog->toolTip(), "Passive (Ctrl+1)");
  EXPECT_FALSE(palettes[0]->isVisible());
}

TEST_F(ComponentBarsTest, BarsKeepTheirSectionsInTheProfile) {
  window->MainToolBars()[kGroupWindows]->setProperty("wanted", false);
  window->ComponentPalettes()[0]->setProperty("wanted", false);
  window->ApplyMainToolBars();
  window->Frame()->close();  // the closing main window keeps its bars' layout
  EndMainWindow();
  EXPECT_EQ(ReadProfileString("Tool-Bar3", "BarID"), "14903");
  EXPECT_EQ(ReadProfileString("Tool-Bar3", "Visible"), "0");
  EXPECT_EQ(ReadProfileString("Tool-Bar0", "Visible"), "1");
  EXPECT_EQ(ReadProfileString("Component-Bar0", "BarID"), "14950");
  EXPECT_EQ(ReadProfileString("Component-Bar0", "Visible"), "0");
  EXPECT_EQ(ReadProfileString("Component-Bar8", "Visible"), "1");
  EXPECT_EQ(ReadProfileString("General-Summary", "ToolBars"), "6");
  EXPECT_EQ(ReadProfileString("General-Summary", "CompBars"), "9");
  EXPECT_FALSE(ReadProfileString("General-Summary", "ScreenCX").empty());
  // A section without a bar id is skipped: the bar stays wanted.
  WriteProfileString("Tool-Bar1", "BarID", "0");
  WriteProfileString("Tool-Bar1", "Visible", "0");
  ResetAllState();
  StartWithLibrary();
  EXPECT_FALSE(window->MainToolBars()[kGroupWindows]->isVisible());
  EXPECT_FALSE(window->MainToolBars()[kGroupWindows]->property("wanted").toBool());
  EXPECT_TRUE(window->MainToolBars()[kGroupEdit]->isVisible());
  EXPECT_FALSE(window->ComponentPalettes()[0]->property("wanted").toBool());
  EXPECT_TRUE(window->ComponentPalettes()[1]->property("wanted").toBool());
  // Ctrl+0 twice: all bars go, then those with shown buttons come back.
  window->Command(cmd::kMainToolBar);
  window->Command(cmd::kMainToolBar);
  EXPECT_TRUE(window->MainToolBars()[kGroupWindows]->isVisible());
}

TEST_F(ComponentBarsTest, LastUsedComponentsEndTheComponentMenu) {
  LastUsedComponents().Add("NPN");
  LastUsedComponents().Add("Resistor");
  QMenu* menu = window->Menu(kMenuComponent);
  auto entries = [menu] {
    emit menu->aboutToShow();
    std::vector<std::string> out;
    for (QAction* a : menu->actions())
      if (MenuCommandId(a) >= 17350 && MenuCommandId(a) < 17360) {
        out.push_back(a->text().toStdString());
        EXPECT_TRUE(a->isEnabled()) << "each places its component";
      }
    return out;
  };
  entries();
  EXPECT_EQ(entries(), (std::vector<std::string>{"&1 Resistor", "&2 NPN"})) << "made afresh, nothing doubled";
  EXPECT_EQ(menu->actions().back()->text(), "&2 NPN");
}

TEST_F(ComponentBarsTest, TheComponentUnderTheMouseInTheComponentMenuIsPreviewed) {
  LastUsedComponents().Add("NPN");
  QMenu* menu = window->Menu(kMenuComponent);
  menu->popup(window->Frame()->mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  auto hover = [](QMenu* in, QAction* action) {
    ASSERT_TRUE(action);
    QTest::mouseMove(in, in->actionGeometry(action).center());
    test::SyncWithXServer();  // on X the move comes back from the server
  };
  // A last used component's item previews it in the main window's bottom-left corner.
  QAction* lastUsed = nullptr;
  QAction* find = nullptr;
  QAction* group = nullptr;
  for (QAction* a : menu->actions()) {
    if (MenuCommandId(a) == 17350) lastUsed = a;
    if (MenuCommandId(a) == kFindComponentCommand) find = a;
    if (!group && a->menu()) group = a;
  }
  hover(menu, lastUsed);
  ComponentPreview* preview = test::ShownMenuPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->Component(), nullptr);
  EXPECT_EQ(preview->Component()->name, "NPN");
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->parentWidget(), window->Frame());
  EXPECT_EQ(preview->x(), 0);
  EXPECT_LE(preview->geometry().bottom(), window->Frame()->height());
  // Another item closes it.
  hover(menu, find);
  EXPECT_EQ(test::ShownMenuPreview(), nullptr);
  // A component inside a group's sub-menu previews that component.
  ASSERT_TRUE(group);
  QMenu* sub = group->menu();
  emit sub->aboutToShow();
  sub->popup(window->Frame()->mapToGlobal(QPoint(200, 40)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
  QAction* item = nullptr;
  for (QAction* a : sub->actions())
    if (!a->menu() && !a->isSeparator() && a->isEnabled()) {
      item = a;
      break;
    }
  hover(sub, item);
  ASSERT_NE(test::ShownMenuPreview(), nullptr);
  EXPECT_EQ(test::ShownMenuPreview()->Component()->name, item->text().toStdString());
  // Closing the menu closes the preview.
  sub->hide();
  menu->hide();
  EXPECT_EQ(test::ShownMenuPreview(), nullptr);
}

TEST_F(ComponentBarsTest, FindComponentSearchesAndChoosesTheComponentToPlace) {
  // Only with a schematic on top.
  EXPECT_TRUE(Enabled(kFindComponentCommand));
  Open(WriteCircuit("rc.ckt"));
  EXPECT_FALSE(Enabled(kFindComponentCommand));
  std::vector<std::string> rows;
  WhenModalShows([&rows](QWidget* dialog) {
    EXPECT_FALSE(FindControlAs<QPushButton>(dialog, kIdOk)->isEnabled());
    FindControlAs<QLineEdit>(dialog, 13045)->setText("source");
    FindControlAs<QCheckBox>(dialog, 13048)->setChecked(false);
    test::PressButton(dialog, 13040);  // Name
    test::PressButton(dialog, 13047);  // Find
    auto* list = FindControlAs<QTreeWidget>(dialog, 13046);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows.push_back(list->topLevelItem(i)->text(0).toStdString() + "|" + list->topLevelItem(i)->text(1).toStdString());
    test::ExpectColumnsReadWhole(list);
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(test::ControlText(dialog, 1594), "I Source");
    EXPECT_EQ(test::ControlText(dialog, 1595), "ISpice");
    EXPECT_NE(test::ControlText(dialog, 119).find("Demo.cmp"), std::string::npos);
    EXPECT_EQ(test::ControlText(dialog, 1596), "Current source (DC, AC and a time function)");
    test::PressButton(dialog, kIdOk);
  });
  const ComponentDefinition* chosen = FindComponentDialog(window->Frame(), true);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, "Current Source");
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], "Voltage Source|Voltage source (DC, AC and a time function)");
  EXPECT_EQ(ComponentSearch().currentComponent, "Current Source");
  EXPECT_EQ(ComponentSearch().text, "source");
  EXPECT_FALSE(ComponentSearch().beginningOfLine);

  // Nothing found: one row says so and OK stays off; Make File writes the hits found.
  WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(FindControlAs<QLineEdit>(dialog, 13045)->text(), "source") << "the text last used";
    FindControlAs<QLineEdit>(dialog, 13045)->setText("zzz");
    test::PressButton(dialog, 13047);
    auto* list = FindControlAs<QTreeWidget>(dialog, 13046);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "No items found.");
    test::ExpectColumnsReadWhole(list);
    EXPECT_FALSE(FindControlAs<QPushButton>(dialog, kIdOk)->isEnabled());
    FindControlAs<QLineEdit>(dialog, 13045)->setText("bipolar");
    test::PressButton(dialog, 13043);  // Memo
    test::PressButton(dialog, 13047);
    test::PressButton(dialog, 1175);
    test::PressButton(dialog, kIdCancel);
  });
  EXPECT_EQ(FindComponentDialog(window->Frame(), true), nullptr);
  EXPECT_EQ(ComponentSearch().currentComponent, "Current Source") << "a cancel chooses nothing";
  EXPECT_EQ(ReadFile(fs::path(UserFilePath("Find.txt"))),
            "NPN NPN bipolar transistor\nPNP PNP bipolar transistor\nNPN4 NPN bipolar transistor with substrate\n"
            "PNP4 Lateral PNP bipolar transistor with substrate\nIGBT N-channel insulated-gate bipolar transistor\n");
}

// The rectangle of the pixels that differ from the preview's background (its corner
// inside the frame), and how many there are.
struct PreviewInk {
  QRect box;
  int count = 0;
};
PreviewInk InkOf(const QImage& image) {
  PreviewInk ink;
  const QRgb background = image.pixel(2, 2);
  for (int y = 1; y < image.height() - 1; ++y)
    for (int x = 1; x < image.width() - 1; ++x)
      if (image.pixel(x, y) != background) {
        ink.box = ink.box.united(QRect(x, y, 1, 1));
        ++ink.count;
      }
  return ink;
}

TEST_F(ComponentBarsTest, FindComponentDrawsTheSelectedHitBesideTheList) {
  std::vector<QImage> drawn;
  WhenModalShows([&drawn](QWidget* dialog) {
    auto* preview = static_cast<ComponentPreview*>(dialog->findChild<QWidget*>("ComponentPreview"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(InkOf(preview->grab().toImage()).count, 0) << "nothing found yet, nothing drawn";
    FindControlAs<QLineEdit>(dialog, 13045)->setText("Opamp");
    FindControlAs<QCheckBox>(dialog, 13048)->setChecked(true);
    test::PressButton(dialog, 13040);  // Name
    test::PressButton(dialog, 13047);  // Find: the first hit is selected and drawn
    auto* list = FindControlAs<QTreeWidget>(dialog, 13046);
    ASSERT_GE(list->topLevelItemCount(), 1);
    EXPECT_EQ(preview->Component()->name, list->topLevelItem(0)->text(0).toStdString());
    drawn.push_back(preview->grab().toImage());
    FindControlAs<QLineEdit>(dialog, 13045)->setText("Resistor");
    test::PressButton(dialog, 13047);
    drawn.push_back(preview->grab().toImage());
    // No hit: the preview is emptied.
    FindControlAs<QLineEdit>(dialog, 13045)->setText("zzz");
    test::PressButton(dialog, 13047);
    EXPECT_EQ(preview->Component(), nullptr);
    drawn.push_back(preview->grab().toImage());
    test::PressButton(dialog, kIdCancel);
  });
  FindComponentDialog(window->Frame(), false);
  ASSERT_EQ(drawn.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "Opamp" : "Resistor");
    const PreviewInk ink = InkOf(drawn[static_cast<std::size_t>(i)]);
    EXPECT_GT(ink.count, 30) << "the symbol is drawn";
    // Centred, with the margins kept free.
    const int w = drawn[static_cast<std::size_t>(i)].width(), h = drawn[static_cast<std::size_t>(i)].height();
    EXPECT_GE(ink.box.left(), 8);
    EXPECT_GE(ink.box.top(), 8);
    EXPECT_LE(ink.box.right(), w - 9);
    EXPECT_LE(ink.box.bottom(), h - 9);
    EXPECT_LE(std::abs(ink.box.left() - (w - 1 - ink.box.right())), 24) << "centred across";
  }
  EXPECT_NE(drawn[0], drawn[1]) << "each component its own symbol";
  EXPECT_EQ(InkOf(drawn[2]).count, 0);
}

}  // namespace
}  // namespace qv::test_ui
