// The tool bar pages: Main Tool Bar and Component Palettes in Options > Preferences, the
// Tool Bar page of the schematic tab in Options > Default Properties. What OK commits
// reaches the bars and the settings file; Cancel after Apply puts back what the page
// found; a component button naming no component keeps the sheet open.
#include <QGroupBox>
#include <algorithm>
#include <string>
#include <vector>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "app/component_buttons.h"
#include "app/settings_file.h"
#include "app/tool_buttons.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/tool_bar_pages.h"
#include "circuit/cir_sections_compdef.h"
#include "platform/prompt_status_bar.h"
#include "platform/prompt_text.h"
#include "platform/property_sheet.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

// Drives the tool bar pages through a started main window and compares what the pages hold with
// what the program holds. Apart from the derived-bar comparison, the tests go through
// RunOnBarPage: it sends the command, finds the page, runs the test's action there and closes the
// sheet. During the action the edits show in the page's Working() entries; after it, the tests
// read the program's own state through MainButtonList(), ComponentButtons() and
// DefaultWindowBar(), and several also search the settings file. That state is shared by the whole
// program, so SetUp resets it before the window starts.
class ToolBarPagesTest : public MainWindowTest {
 protected:
  // The window starts with the shipped component library, whose components the component
  // buttons' names must find.
  void SetUp() override {
    // The base fixture's SetUp is not called, so the reset, the engine and the window start are
    // done here. The library entry has to be in the list before StartMainWindow, because the
    // window starts with what the list holds then.
    ResetAllState();
    InstallEngine();
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
    // window that did not start.
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    window = MainWindow::Instance();
    Preferences().quitWarning = 0;
  }
  // Runs the sheet of the command on the page of that caption (inner tabs named by
  // "outer/inner"), then closes it with the button (none: the action closes it).
  void RunOnBarPage(int command, const std::string& caption, const std::function<void(CPropertySheet2*, CPropertyPage2*)>& action,
                    int button) {
    // The handler is registered before the command is sent, because Command runs the sheet modally
    // and the callers read the results as soon as it returns. It captures the parameters by
    // reference, so it has to run before RunOnBarPage returns.
    WhenModalShows([&](QWidget* dialog) {
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      CPropertySheet2* holder = sheet;
      std::string name = caption;
      // "Schematics/Tool Bar" has its slash at index 10: the outer page "Schematics" is activated,
      // its embedded sheet becomes the holder and the name looked up there is "Tool Bar". A
      // caption without a slash, such as "Main Tool Bar", is looked up in the outer sheet itself.
      if (const std::size_t slash = caption.find('/'); slash != std::string::npos) {
        holder = BarPageOf(sheet, caption.substr(0, slash))->embeddedSheet;
        name = caption.substr(slash + 1);
      }
      ASSERT_TRUE(holder);
      CPropertyPage2* page = BarPageOf(holder, name);
      ASSERT_TRUE(page);
      // A failed ASSERT inside the action returns from the action alone, so the button below still
      // closes the sheet. The button is looked up on the outer sheet even when the page belongs to
      // an embedded one.
      action(sheet, page);
      if (button) sheet->Button(button)->click();
    });
    window->Command(command);
  }
  static CPropertyPage2* BarPageOf(CPropertySheet2* sheet, const std::string& caption) {
    // The page is activated and pending events are processed before it is returned, so callers can
    // test the visibility of its controls at once. The caption has to match exactly; null means
    // that no page has it.
    for (int i = 0; i < sheet->PageCount(); ++i)
      if (sheet->Page(i)->Caption() == caption) {
        sheet->SetActivePage(i);
        QApplication::processEvents();
        return sheet->Page(i);
      }
    return nullptr;
  }
  // The group decides which buttons the page lists, so it has to be chosen before a row is set in
  // Buttons(). A failed ASSERT here ends this helper only, not the action that called it.
  static void ChooseBarGroup(CToolBarPage* page, const char* name) {
    const auto items = page->Groups()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name;
    page->Groups()->setCurrentItem(items[0]);
  }
  static const ButtonEntry& SelectedWorking(CToolBarPage* page) {
    // The list item carries the index of its entry in Working() as user data, so the row number is
    // never used as that index. A row must be current. Callers ask again after a click instead of
    // keeping the reference, and so see the new state.
    return page->Working()[static_cast<std::size_t>(page->Buttons()->currentItem()->data(Qt::UserRole).toInt())];
  }
  static void ClickBarControl(QWidget* page, int id) { FindControlAs<QAbstractButton>(page, id)->click(); }
  static void BarScreenshot(QWidget* window, const char* name) {
    // Pictures are taken only when the environment variable names a folder. The result of save()
    // is ignored, so a picture that cannot be written does not fail a test.
    if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
      window->grab().save(folder + "/" + name + ".png");
  }
};

TEST_F(ToolBarPagesTest, AButtonHiddenOnTheMainToolBarPageLeavesTheBarAndIsSaved) {
  int command = 0;
  RunOnBarPage(
      kPreferencesCommand, "Main Tool Bar",
      [&](CPropertySheet2* sheet, CPropertyPage2* page) {
        auto* bars = dynamic_cast<CToolBarPage*>(page);
        ASSERT_TRUE(bars);
        ChooseBarGroup(bars, "File");
        ASSERT_GT(bars->Buttons()->count(), 1);
        bars->Buttons()->setCurrentRow(1);
        command = SelectedWorking(bars).command;
        EXPECT_TRUE(SelectedWorking(bars).visible);
        // This control toggles the selected entry, as the schematic bar test shows by clicking it
        // twice. The check before it therefore matters: on an entry that was already hidden, the
        // same click would show it.
        ClickBarControl(page, kToolBarShowButton);
        EXPECT_FALSE(SelectedWorking(bars).visible);
        EXPECT_EQ(bars->Buttons()->item(1)->checkState(), Qt::Unchecked);
        BarScreenshot(sheet, "preferences-main-tool-bar");
      },
      kIdOk);
  // Without this flag the loop would pass silently if the command were missing from the committed
  // list.
  bool found = false;
  for (const ButtonEntry& entry : MainButtonList())
    if (entry.command == command) {
      found = true;
      EXPECT_FALSE(entry.visible);
    }
  EXPECT_TRUE(found);
  // The table row links the three places checked: the command finds the row, and the row's name is
  // both the object name of the action on the bar and the key in the settings file.
  const ToolButtonRow& row = ToolButtonTable()[static_cast<std::size_t>(FindToolButton(command))];
  QToolBar* bar = window->MainToolBars()[static_cast<std::size_t>(kGroupFile)];
  for (QAction* button : bar->actions()) {
    // Only an action that is present is checked, so a bar rebuilt without the button passes as
    // well as one that keeps it hidden.
    if (button->objectName() == row.name) {
      EXPECT_FALSE(button->isVisible());
    }
  }
  EXPECT_NE(ReadFile(App().settingsPath).find(std::string(row.name) + "=Off"), std::string::npos);
}

TEST_F(ToolBarPagesTest, AllOnLeavesUnnamedComponentButtonsHiddenAndCancelAfterApplyPutsBack) {
  // A copy is needed, because Apply changes the program's list while the sheet is still open and
  // Cancel has to bring these values back.
  const std::vector<ButtonEntry> before = MainButtonList();
  RunOnBarPage(
      kPreferencesCommand, "Main Tool Bar",
      [](CPropertySheet2* sheet, CPropertyPage2* page) {
        auto* bars = dynamic_cast<CToolBarPage*>(page);
        // Turning everything off first gives a known start, so an entry that is visible after the
        // next click was made so by "All On".
        ClickBarControl(page, kToolBarAllOff);
        for (const ButtonEntry& entry : bars->Working()) EXPECT_FALSE(entry.visible);
        ClickBarControl(page, kToolBarAllOn);
        for (const ButtonEntry& entry : bars->Working()) {
          const int index = entry.command - kFirstComponentButton;
          // The index means something only for entries of the component group; for other commands
          // the subtraction can give a number outside the names. The test of the source comes
          // first so that && keeps such an index from being used.
          const bool unnamed = entry.source == kGroupComponent && ComponentButtons().names[static_cast<std::size_t>(index)].empty();
          EXPECT_EQ(entry.visible, !unnamed) << entry.command;
        }
        ClickBarControl(page, kToolBarAllOff);
        // Apply commits without closing, so the program's list is already all hidden when the
        // sheet is cancelled. Cancel therefore has to restore the list, not merely drop the page's
        // edits.
        sheet->Button(kIdApply)->click();
        for (const ButtonEntry& entry : MainButtonList()) EXPECT_FALSE(entry.visible);
      },
      kIdCancel);
  ASSERT_EQ(MainButtonList().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(MainButtonList()[i].visible, before[i].visible);
}

TEST_F(ToolBarPagesTest, TheGlyphEditorPaintsADragWithTheFirstPixelsState) {
  const ComponentGlyph original = ComponentButtons().glyphs[0];
  RunOnBarPage(
      kPreferencesCommand, "Main Tool Bar",
      [&](CPropertySheet2*, CPropertyPage2* page) {
        auto* bars = dynamic_cast<CMainToolBarPage*>(page);
        ChooseBarGroup(bars, "Component");
        bars->Buttons()->setCurrentRow(0);
        QWidget* editor = FindControl(page, kToolBarGlyphEditor);
        ASSERT_TRUE(editor && editor->isVisible());
        // The editor is a grid of 23 by 22 cells inside a margin of 2 pixels, with glyph pixel (0,
        // 0) three cells in from the left and the top; the extra half aims at the middle of a
        // cell. With a width of 234 a cell is 10 wide, so column 0 is hit at x = 2 + 35 = 37 and
        // column 2 at x = 57.
        const double cell = (editor->width() - 4) / 23.0;
        auto at = [&](int column, int row) {
          return QPoint(2 + static_cast<int>((column + 3.5) * cell), 2 + static_cast<int>((row + 3.5) * (editor->height() - 4) / 22.0));
        };
        // A border cell changes nothing.
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_EQ(bars->WorkingGlyphs()[0], original);
        // Press on pixel (0, 14), drag over (1, 14) and (2, 14): all three take its new state.
        const bool first = !(original[14] & 1);
        QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, at(0, 14));
        for (int column : {1, 2}) {
          // In a move event the changed button is NoButton, and the held left button goes into the
          // buttons state, which is where a widget sees that a drag is under way. QTest::mouseMove
          // has no argument for that state, so the event is built by hand.
          QMouseEvent move(QEvent::MouseMove, at(column, 14), editor->mapToGlobal(at(column, 14)), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
          QCoreApplication::sendEvent(editor, &move);
        }
        QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, at(2, 14));
        for (int column = 0; column < 3; ++column) EXPECT_EQ((bars->WorkingGlyphs()[0][14] >> column & 1) != 0, first) << column;
        BarScreenshot(page->window(), "preferences-main-tool-bar-component");
      },
      kIdOk);
  // Pixel (0, 14) is always flipped by the press, so the committed glyph must differ from the copy
  // whatever the glyph looked like before.
  EXPECT_NE(ComponentButtons().glyphs[0], original);
}

TEST_F(ToolBarPagesTest, AComponentButtonNamingNoComponentKeepsTheSheetOpen) {
  const std::string name = ComponentButtons().names[0];
  // Answers the message box that the refused OK brings up and counts it. It has to exist before
  // the sheet runs, as the box appears inside the handler.
  BoxAnswerer answer(1);
  RunOnBarPage(
      kPreferencesCommand, "Main Tool Bar",
      [&](CPropertySheet2* sheet, CPropertyPage2* page) {
        auto* bars = dynamic_cast<CMainToolBarPage*>(page);
        ChooseBarGroup(bars, "Component");
        bars->Buttons()->setCurrentRow(0);
        auto* edit = FindControlAs<QLineEdit>(page, kToolBarComponentName);
        edit->setText("No Such Part");
        // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand, as if
        // the user had left the field.
        emit edit->editingFinished();
        sheet->Button(kIdOk)->click();
        QApplication::processEvents();
        EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";
        EXPECT_EQ(answer.count, 1);
        // After the refusal the same page is still active and the selection is on the first
        // component button, the one with the unknown name. The sheet is then closed with Cancel,
        // which leaves the program's name as it was.
        EXPECT_EQ(sheet->ActivePage(), page);
        EXPECT_EQ(SelectedWorking(bars).command, kFirstComponentButton);
      },
      kIdCancel);
  EXPECT_EQ(ComponentButtons().names[0], name);
}

// "Browse..." beside a component button's name offers the Find Component dialog on the
// name typed; the component chosen there names the button, and OK keeps it.
TEST_F(ToolBarPagesTest, BrowseNamesAComponentButtonFromTheFindComponentDialog) {
  std::string chosen, offered;
  RunOnBarPage(
      kPreferencesCommand, "Main Tool Bar",
      [&](CPropertySheet2* sheet, CPropertyPage2* page) {
        auto* bars = dynamic_cast<CMainToolBarPage*>(page);
        ChooseBarGroup(bars, "Component");
        bars->Buttons()->setCurrentRow(0);
        auto* browse = FindControlAs<QPushButton>(page, kToolBarBrowse);
        ASSERT_TRUE(browse);
        EXPECT_TRUE(browse->isVisible());
        auto* edit = FindControlAs<QLineEdit>(page, kToolBarComponentName);
        edit->setText("Resis");
        // Registered while the sheet is already open, this handler serves the next modal dialog.
        // It must be in place before browse->click(), which comes back only when the Find
        // Component dialog has closed; the name field is read after that.
        WhenModalShows([&](QWidget* dialog) {
          EXPECT_EQ(dialog->windowTitle(), "Find Component");
          auto* text = dialog->findChild<QLineEdit*>();
          offered = text->text().toStdString();
          for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Find") button->click();
          auto* hits = dialog->findChild<QTreeWidget*>();
          ASSERT_TRUE(hits);
          ASSERT_GT(hits->topLevelItemCount(), 0);
          hits->setCurrentItem(hits->topLevelItem(0));
          static_cast<CDialog2*>(dialog)->DispatchCommand(kIdOk);
        });
        browse->click();
        chosen = edit->text().toStdString();
        BarScreenshot(sheet, "preferences-main-tool-bar-browse");
        // Changing the group after the choice also shows that the new name outlives the component
        // group leaving the page, since OK is pressed with "File" chosen.
        ChooseBarGroup(bars, "File");
        EXPECT_FALSE(browse->isVisible()) << "only component buttons have a name";
      },
      kIdOk);
  EXPECT_EQ(offered, "Resis");
  ASSERT_FALSE(chosen.empty());
  // "Resis" is only a search text, so a different value in the field shows that it was filled from
  // the chosen hit. The lookup below then confirms that the value names a component.
  EXPECT_NE(chosen, "Resis");
  EXPECT_TRUE(FindComponentByName(chosen, nullptr, true));
  EXPECT_EQ(ComponentButtons().names[0], chosen);
}

TEST_F(ToolBarPagesTest, PaletteNamesAndShowBoxesAreTakenAnEmptyNameKeepsTheOld) {
  const std::string second = ComponentButtons().paletteNames[1];
  RunOnBarPage(
      kPreferencesCommand, "Component Palettes",
      [](CPropertySheet2* sheet, CPropertyPage2* page) {
        // The name fields have consecutive control ids, so the offset from the first is the
        // palette's index: + 0 is palette 0 and + 1 is palette 1. The show boxes are numbered in
        // the same way, which makes + 8 the ninth palette.
        FindControlAs<QLineEdit>(page, kPaletteNameFirst)->setText("Mine");
        FindControlAs<QLineEdit>(page, kPaletteNameFirst + 1)->setText("");
        // A palette without components cannot be shown.
        EXPECT_FALSE(FindControl(page, kPaletteShowFirst + 8)->isEnabled());
        BarScreenshot(sheet, "preferences-component-palettes");
      },
      kIdOk);
  EXPECT_EQ(ComponentButtons().paletteNames[0], "Mine");
  EXPECT_EQ(ComponentButtons().paletteNames[1], second);
  EXPECT_EQ(window->ComponentPalettes()[0]->windowTitle(), "Mine");
}

TEST_F(ToolBarPagesTest, TheSchematicDefaultBarTakesItsButtonsAndSideAndIsSaved) {
  // The pointer is kept across the sheet and read after OK, so the test relies on the commit
  // changing this same object.
  WindowBarDefault* bar = DefaultWindowBar(1);
  ASSERT_TRUE(bar);
  int hidden = 0;
  RunOnBarPage(
      kDefaultPropertiesCommand, "Schematics/Tool Bar",
      [&](CPropertySheet2* sheet, CPropertyPage2* page) {
        auto* bars = dynamic_cast<CToolBarPage*>(page);
        ASSERT_TRUE(bars);
        ASSERT_GT(bars->Groups()->count(), 0);
        bars->Buttons()->setCurrentRow(0);
        hidden = SelectedWorking(bars).command;
        // The first click is made only if the button starts hidden, so the second always hides it:
        // hidden, shown, hidden or shown, hidden.
        if (!SelectedWorking(bars).visible) ClickBarControl(page, kToolBarShowButton);
        ClickBarControl(page, kToolBarShowButton);
        ClickBarControl(page, kToolBarRight);
        BarScreenshot(sheet, "default-properties-schematics-tool-bar");
      },
      kIdOk);
  EXPECT_EQ(bar->position, 2);
  for (const ButtonEntry& entry : bar->entries) {
    if (entry.command == hidden) {
      EXPECT_FALSE(entry.visible);
    }
  }
  const std::string saved = ReadFile(App().settingsPath);
  const std::size_t section = saved.find("[Cir Default ToolBar]");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(saved.find("Pos=Right", section), std::string::npos);
  // "&Default" gives the kind's default buttons back.
  RunOnBarPage(
      kDefaultPropertiesCommand, "Schematics/Tool Bar",
      [&](CPropertySheet2*, CPropertyPage2* page) {
        ClickBarControl(page, kToolBarDefault);
        auto* bars = dynamic_cast<CToolBarPage*>(page);
        int position = 0;
        const std::vector<ButtonEntry> defaults = DefaultWindowButtons(1, App().screenWidth > 0 ? App().screenWidth : 1024, position);
        for (const ButtonEntry& entry : bars->Working()) {
          for (const ButtonEntry& d : defaults) {
            // Entries are paired by command, not by position. Those with command 0 cannot be told
            // apart that way and are passed over.
            if (d.command == entry.command && d.command) {
              EXPECT_EQ(entry.visible, d.visible);
            }
          }
        }
      },
      kIdOk);
}

TEST_F(ToolBarPagesTest, TheGroupLastChosenWithOkIsWhereTheNextPageOpens) {
  RunOnBarPage(
      kPreferencesCommand, "Main Tool Bar",
      [](CPropertySheet2*, CPropertyPage2* page) { dynamic_cast<CToolBarPage*>(page)->Groups()->setCurrentRow(5); },
      kIdOk);
  EXPECT_EQ(RememberedToolBarGroup(), 5);
  RunOnBarPage(
      kPreferencesCommand, "Main Tool Bar",
      [](CPropertySheet2*, CPropertyPage2* page) { EXPECT_EQ(dynamic_cast<CToolBarPage*>(page)->Groups()->currentRow(), 5); },
      kIdCancel);
  // The SPICE text bar has fewer groups: its page opens on the first.
  RunOnBarPage(
      kDefaultPropertiesCommand, "SPICE Files/Tool Bar",
      [](CPropertySheet2* sheet, CPropertyPage2* page) {
        BarScreenshot(sheet, "default-properties-spice-files-tool-bar");
        auto* bars = dynamic_cast<CToolBarPage*>(page);
        // Fewer than six groups means that the remembered row 5 does not exist here; the valid
        // rows end at 4 or below. The page then has to fall back to row 0.
        ASSERT_LT(bars->Groups()->count(), 6);
        EXPECT_EQ(bars->Groups()->currentRow(), 0);
      },
      kIdCancel);
}

// The plot kinds' tabs edit their own default bars: a button hidden and a side chosen
// land in the kind's list and in its own section of the settings file (the kinds without
// a section, FFT and model, keep theirs while the program runs).
TEST_F(ToolBarPagesTest, EachPlotKindsTabEditsItsOwnDefaultBar) {
  struct Case {
    const char* tab;
    int kind;
    const char* section;  // null: not saved
    const char* firstButton;
  };
  const Case cases[] = {{"Analysis Plots", 5, "[G2D Default ToolBar]", "SELECT"},
                        {"3D Plots", 7, "[G3D Default ToolBar]", "SELECT"},
                        {"Monte Carlo Histograms", 6, "[MCL Default ToolBar]", "SELECT"},
                        {"Performance Plots", 12, "[PFM Default ToolBar]", "SELECT"},
                        {"FFT", 13, nullptr, "SELECT"},
                        {"Model", 4, nullptr, "FIND"}};
  int hiddenIn7 = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    WindowBarDefault* bar = DefaultWindowBar(c.kind);
    ASSERT_TRUE(bar);
    ASSERT_FALSE(bar->entries.empty());
    EXPECT_STREQ(ToolButtonTable()[bar->entries[0].row].name, c.firstButton);
    ButtonEntry hidden;
    RunOnBarPage(
        kDefaultPropertiesCommand, std::string(c.tab) + "/Tool Bar",
        [&](CPropertySheet2*, CPropertyPage2* page) {
          auto* bars = dynamic_cast<CToolBarPage*>(page);
          ASSERT_TRUE(bars);
          bars->Buttons()->setCurrentRow(0);
          if (!SelectedWorking(bars).visible) ClickBarControl(page, kToolBarShowButton);
          ClickBarControl(page, kToolBarShowButton);
          // Copied after the click, because the entry belongs to the page, while its command and
          // row are needed once the sheet has closed.
          hidden = SelectedWorking(bars);
          ClickBarControl(page, kToolBarBottom);
        },
        kIdOk);
    ASSERT_GT(hidden.command, 0);
    if (c.kind == 7) hiddenIn7 = hidden.command;
    const auto entry = std::find_if(bar->entries.begin(), bar->entries.end(),
                                    [&](const ButtonEntry& e) { return e.command == hidden.command; });
    ASSERT_NE(entry, bar->entries.end());
    EXPECT_FALSE(entry->visible);
    EXPECT_EQ(bar->position, 3);
    if (!c.section) continue;
    const std::string saved = ReadFile(App().settingsPath);
    const std::size_t section = saved.find(c.section);
    ASSERT_NE(section, std::string::npos);
    // The text is cut at the next line that starts with a bracket, so a "Pos=Bottom" or "=Off" in
    // another kind's section cannot satisfy the checks. The last section runs to the end of the
    // file.
    const std::size_t next = saved.find("\n[", section + 1);
    const std::string text = saved.substr(section, next == std::string::npos ? std::string::npos : next - section);
    EXPECT_NE(text.find("Pos=Bottom"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(ToolButtonTable()[hidden.row].name) + "=Off"), std::string::npos) << text;
  }
  // Read back over the defaults of a new start.
  ResetWindowBarDefaults(1024);
  // The reset comes first so that the values checked below can only come from the file. Kind 7
  // goes from 3 to its default and back to 3 through its section; kind 13 was also set to 3 in the
  // loop, but has no section and stays at the default 1.
  LoadSettings();
  EXPECT_EQ(DefaultWindowBar(7)->position, 3);
  for (const ButtonEntry& e : DefaultWindowBar(7)->entries)
    if (e.command == hiddenIn7) {
      EXPECT_FALSE(e.visible);
    }
  EXPECT_EQ(DefaultWindowBar(13)->position, 1) << "the FFT window's bar is not saved";
}

// The performance and FFT windows take the 2D plot's list without its run, numeric output
// and plot key buttons.
TEST_F(ToolBarPagesTest, DerivedPlotBarsLeaveOutTheRunButtons) {
  // Turns a kind's default list into button names, with "0" for an entry that has no row in the
  // button table, so that two lists can be compared in order.
  auto names = [](int kind) {
    std::vector<std::string> list;
    int position = 0;
    for (const ButtonEntry& entry : DefaultWindowButtons(kind, 1280, position))
      list.push_back(entry.row >= 0 ? ToolButtonTable()[entry.row].name : "0");
    return list;
  };
  std::vector<std::string> expected = names(5);
  // Each left-out button goes with the separator after it (PAUSE's ends the run group).
  for (const char* gone : {"START", "STOP", "PAUSE", "AOUTPUT", "PKEY"}) {
    auto at = std::find(expected.begin(), expected.end(), gone);
    ASSERT_NE(at, expected.end()) << gone;
    // erase returns the element after the removed one, which is where a separator would stand.
    // From "PAUSE", "0" both go; after START and STOP nothing more is removed, because the run
    // group goes on. The end is checked before the element is read.
    at = expected.erase(at);
    if (std::string(gone) != "START" && std::string(gone) != "STOP" && at != expected.end() && *at == "0") expected.erase(at);
  }
  EXPECT_EQ(names(12), expected);
  EXPECT_EQ(names(13), expected);
  // The comparisons above are derived from this same list and would not notice a button lost from
  // all three, so its length is fixed here as well.
  EXPECT_EQ(names(5).size(), 68u);
}

// A button's prompt in the sheet's status bar belongs to the pointer over that button: the
// page opens with none, the pointer brings it and takes it away, and another page shows
// none of it (it stayed under the Analysis Plots pages, "Writes the .MODEL statements...").
TEST_F(ToolBarPagesTest, AButtonsPromptGoesWithThePointerAndThePage) {
  // Set before the sheet opens, since the action needs the sheet's prompt bar to be shown from the
  // start.
  Preferences().statusBar = 1;
  RunOnBarPage(
      kDefaultPropertiesCommand, "SPICE Files/Tool Bar",
      [&](CPropertySheet2* sheet, CPropertyPage2* page) {
        auto* bars = dynamic_cast<CToolBarPage*>(page);
        ASSERT_TRUE(bars);
        CPromptStatusBar* bar = sheet->PagePromptBar();
        ASSERT_TRUE(bar && bar->Shown());
        EXPECT_EQ(bar->PaneText(0), "") << "no pointer over a button yet";
        // The pointer moved in the sheet's window (the offscreen platform gives a cursor
        // moved over overlapping windows to the first of them, the main window).
        const auto pointTo = [sheet](QWidget* over, QPoint at) {
          QTest::mouseMove(sheet->windowHandle(), over->mapTo(sheet, at));
          QApplication::processEvents();
        };
        QListWidget* list = bars->Buttons();
        ASSERT_GT(list->count(), 0);
        // visualItemRect gives viewport coordinates, which is why the viewport, not the list
        // widget, is passed to pointTo for mapping into the sheet.
        const QPoint overFirst = list->visualItemRect(list->item(0)).center();
        const int command = bars->Working()[static_cast<std::size_t>(list->item(0)->data(Qt::UserRole).toInt())].command;
        const std::string prompt = FirstLine(GetPromptText(command));
        ASSERT_FALSE(prompt.empty());
        pointTo(list->viewport(), overFirst);
        EXPECT_EQ(bar->PaneText(0), prompt);
        pointTo(bar, QPoint(bar->width() / 2, bar->height() / 2));
        EXPECT_EQ(bar->PaneText(0), "") << "the pointer left the button";
        // The prompt is brought back first, so that the empty pane after the page change is a real
        // change and not left over from the previous step.
        pointTo(list->viewport(), overFirst);
        EXPECT_EQ(bar->PaneText(0), prompt);
        auto* tabs = sheet->findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        int plots = -1;
        for (int t = 0; t < tabs->count(); ++t)
          if (tabs->tabText(t) == "Analysis Plots") plots = t;
        ASSERT_GE(plots, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(plots).center());
        ASSERT_EQ(tabs->currentIndex(), plots);
        EXPECT_EQ(bar->PaneText(0), "") << "another page shows";
        QApplication::processEvents();  // the page's inner sheet takes the page's size
        BarScreenshot(sheet, "default-properties-prompt-after-page-change");
      },
      kIdCancel);
}

}  // namespace
}  // namespace qv::test_ui
