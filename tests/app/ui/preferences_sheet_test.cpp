// Options > Preferences and Options > Global Settings reached through the main window's
// commands: what the pages change takes effect and is saved, Cancel leaves the settings
// file as it was, numbers out of range are refused or bounded, and the palette page
// changes the colours the windows draw with.
#include <QColorDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/global_settings.h"
#include "app/settings_file.h"
#include "app/ui/global_settings_dialog.h"
#include "app/ui/preferences_sheet.h"
#include "core/ui_services.h"
#include "core/color_table.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/statements/options_table.h"
#include "solver/solver_options.h"
#include "platform/color_table.h"
#include "platform/number_format_dialog.h"
#include "platform/property_sheet.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/dialog_controls.h"

namespace qv::test_ui {
namespace {

// Runs the action once a modal dialog of the type is up (one opened from another's action).
template <class T>
void WhenDialogShows(std::function<void(T*)> action, int triesLeft = 400) {
  // Polls from the event loop: each miss re-arms a 5 ms timer, so 400 retries wait about two
  // seconds before the failure is recorded. The call itself returns at once, so it must come
  // before the click that opens the dialog.
  QTimer::singleShot(5, [action = std::move(action), triesLeft]() mutable {
    // The type test matters because the sheet is already the active modal widget while one of its
    // buttons opens a second dialog. A widget of another type counts as a miss and the polling
    // goes on.
    if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) action(dialog);
    else if (triesLeft > 0) WhenDialogShows<T>(std::move(action), triesLeft - 1);
    else ADD_FAILURE() << "the dialog did not appear";
  });
}

// Tests drive the sheet by page caption and control number. They compare the preferences in memory
// and the bytes of the settings file before and after the sheet closes.
class PreferencesSheetTest : public MainWindowTest {
 protected:
  // Opens the sheet, runs the action on it and ends it with the button (OK or Cancel).
  void RunSheet(const std::function<void(CPropertySheet2*)>& action, int button) {
    // Armed before the command, because the action has to run while the modal sheet is up. The
    // captured references stay valid because RunSheet is still waiting in the command at that
    // time.
    WhenModalShows([&](QWidget* dialog) {
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      action(sheet);
      // Ending the sheet is left to this click, so an action must not close the sheet itself.
      sheet->Button(button)->click();
    });
    window->Command(kPreferencesCommand);
  }
  // Finds the page by its caption, so the tests do not depend on the order of the pages. An
  // unknown caption records a failure and gives null.
  static CPropertyPage2* ShowPage(CPropertySheet2* sheet, const char* caption) {
    for (int i = 0; i < sheet->PageCount(); ++i)
      if (sheet->Page(i)->Caption() == caption) {
        sheet->SetActivePage(i);
        // Lets the events of the page change run before a test touches the page's controls.
        QApplication::processEvents();
        return sheet->Page(i);
      }
    ADD_FAILURE() << "no page " << caption;
    return nullptr;
  }
  std::string SettingsBytes() { return ReadFile(App().settingsPath); }
  static void Screenshot(QWidget* window, const char* name) {
    // Pictures are written when the variable names a folder. With it unset or empty the call does
    // nothing.
    if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
      window->grab().save(folder + "/" + name + ".png");
  }
};

TEST_F(PreferencesSheetTest, OptionsAndAutoSaveAreTakenAndSaved) {
  // Set before the sheet opens, so that the page finds the check on and the single click below
  // turns it off.
  Preferences().checkDcPathToGround = 1;
  RunSheet(
      [](CPropertySheet2* sheet) {
        CPropertyPage2* options = ShowPage(sheet, "Options");
        auto* check = FindControlAs<QCheckBox>(options, 19722);
        auto* add = FindControlAs<QCheckBox>(options, 19713);
        ASSERT_TRUE(check && add);
        EXPECT_TRUE(add->isEnabled());
        check->click();  // off: adding paths to ground has no meaning without the check
        EXPECT_FALSE(add->isEnabled());
        auto* time = FindControlAs<QLineEdit>(options, 19726);
        time->setText("45");  // beyond 30 seconds: refused
        CPropertyPage2* save = ShowPage(sheet, "Auto Save");
        // No real mouse moves over the page, so the Enter event is sent by hand to make the prompt
        // bar describe the control.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(FindControl(save, 15901), &enter);
        EXPECT_EQ(sheet->PromptBar().PaneText(0), "Automatically saves the circuit to disk prior to running an analysis.");
        FindControlAs<QCheckBox>(save, 15903)->click();
        FindControlAs<QLineEdit>(save, 15902)->setText("7");
      },
      kIdOk);
  const PreferenceState& p = Preferences();
  EXPECT_EQ(p.checkDcPathToGround, 0);
  EXPECT_EQ(*ProgramCompileSettings().checkDcPathToGround, 0) << "the compile reads the changed preference";
  // The 45 typed above is not taken: the value is still 3 seconds after OK, although the other
  // changes of the same sheet are.
  EXPECT_DOUBLE_EQ(p.warningTime, 3.0);
  EXPECT_EQ(p.autoSaveEvery, 1);
  EXPECT_EQ(p.autoSaveMinutes, 7);
  // The test does not save the settings itself, so the new lines in the file show that closing the
  // sheet with OK wrote them.
  const std::string saved = SettingsBytes();
  EXPECT_NE(saved.find("Check DC Path To Ground=No"), std::string::npos);
  EXPECT_NE(saved.find("AutoSaveMin=7"), std::string::npos);
}

// "Analysis Progress Bar" (off by default) decides whether a run's progress takes the
// status bar's message pane: ticked in the Options page, the next progress shows the bar.
TEST_F(PreferencesSheetTest, AnalysisProgressBarDecidesWhetherARunShowsItsBar) {
  CMainFrame* frame = window->Frame();
  // The same call is made before and after the box is ticked, so the preference is the one thing
  // that differs between the two results.
  Ui().ShowProgress(30);
  EXPECT_EQ(frame->Progress(), nullptr) << "a bar without the preference";
  RunSheet([](CPropertySheet2* sheet) { FindControlAs<QCheckBox>(ShowPage(sheet, "Options"), 19728)->click(); },
           kIdOk);
  EXPECT_EQ(Preferences().analysisProgressBar, 1);
  Ui().ShowProgress(30);
  ASSERT_NE(frame->Progress(), nullptr);
  // A negative value ends the progress and takes the bar down again.
  Ui().ShowProgress(-1);
  EXPECT_EQ(frame->Progress(), nullptr);
}

TEST_F(PreferencesSheetTest, CancelLeavesTheSettingsFileByteIdentical) {
  // Saves first, so that the bytes compared at the end come from a file written from the current
  // settings and a difference can only come from the sheet.
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string before = SettingsBytes();
  const ColorRef colour20 = PaletteColor(20);
  RunSheet(
      [](CPropertySheet2* sheet) {
        // Changes something on several pages, since every page has its own state to put back on
        // Cancel.
        FindControlAs<QCheckBox>(ShowPage(sheet, "Options"), 19704)->click();
        FindControlAs<QPushButton>(ShowPage(sheet, "Warnings"), 19751)->click();
        FindControlAs<QCheckBox>(ShowPage(sheet, "Warnings"), 19753)->click();
        FindControlAs<QLineEdit>(ShowPage(sheet, "Auto Save"), 15902)->setText("3");
        FindControlAs<QCheckBox>(ShowPage(sheet, "Status Bar"), 18418)->click();
        FindControlAs<QPushButton>(ShowPage(sheet, "Color Palettes"), 19999)->click();
        // Apply, then Cancel: Cancel still puts back what the pages found.
        sheet->Button(kIdApply)->click();
        QApplication::processEvents();
      },
      kIdCancel);
  // Memory and file are checked apart: Apply may already have put the new palette into use, so the
  // colour must be restored as well as the file.
  EXPECT_EQ(PaletteColor(20), colour20);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(PreferencesSheetTest, ThePaletteEntryChosenIsWhatWindowsDrawWith) {
  RunSheet(
      [](CPropertySheet2* sheet) {
        CPropertyPage2* page = ShowPage(sheet, "Color Palettes");
        // A palette entry's button has the number 19800 plus its index, so entry 15 would be 19815
        // and entry 20 is 19820.
        EXPECT_FALSE(FindControl(page, 19800 + 15)) << "the fixed colours are not offered";
        // Armed before the click below, which opens the colour dialog over the sheet.
        WhenDialogShows<QColorDialog>([](QColorDialog* dialog) {
          dialog->setCurrentColor(QColor(10, 200, 30));
          dialog->accept();
        });
        FindControlAs<QAbstractButton>(page, 19800 + 20)->click();
        // Until OK the windows keep the committed colour.
        EXPECT_NE(ColorTable::Get().Color(20), QColor(10, 200, 30));
        Screenshot(sheet, "preferences-color-palettes-edited");
      },
      kIdOk);
  // The same entry is read through both colour interfaces, once as a QColor and once as a
  // ColorRef, so that they cannot drift apart.
  EXPECT_EQ(ColorTable::Get().Color(20), QColor(10, 200, 30));
  EXPECT_EQ(PaletteColor(20), Rgb(10, 200, 30));
  // The file holds the colour as the decimal text of its ColorRef value.
  EXPECT_NE(SettingsBytes().find(std::to_string(Rgb(10, 200, 30))), std::string::npos) << "the palette is saved";
}

TEST_F(PreferencesSheetTest, TheFormatPageSetsTheNumericOutputDigits) {
  // Starts from 3 digits, so the 6 found later must come from the dialog.
  Preferences().operatingPointFormat.SetSpec("3");
  RunSheet(
      [](CPropertySheet2* sheet) {
        CPropertyPage2* page = ShowPage(sheet, "Format");
        WhenDialogShows<CNumberFormatDlg>([](CNumberFormatDlg* dialog) {
          dialog->findChild<QSpinBox*>()->setValue(6);
          FindControlAs<QPushButton>(dialog, kIdOk)->click();
        });
        FindControlAs<QPushButton>(page, 18421)->click();
        // The page's label follows the number dialog at once, while the preference itself is
        // checked after the sheet's OK.
        EXPECT_EQ(FindControlAs<QLabel>(page, 18426)->text().toStdString(), "6 Digit Engineering");
        Screenshot(sheet, "preferences-format-edited");
      },
      kIdOk);
  // The preference keeps the digits as text, and the numeric output keeps them as a number. Both
  // must show the change.
  EXPECT_EQ(std::string(Preferences().operatingPointFormat.specifier), "6");
  EXPECT_EQ(NumericOutput().operatingPointFormat.digits, 6);
  EXPECT_NE(SettingsBytes().find("OperatingPointFormat=6"), std::string::npos);
}

TEST_F(PreferencesSheetTest, EveryPageHasItsPicture) {
  RunSheet(
      [](CPropertySheet2* sheet) {
        for (int i = 0; i < sheet->PageCount(); ++i) {
          sheet->SetActivePage(i);
          QApplication::processEvents();
          std::string name = "preferences-" + sheet->Page(i)->Caption();
          // Makes a file name from the caption, so "Auto Save" gives "preferences-auto-save". The
          // cast to unsigned char is needed because std::tolower is undefined for negative values.
          for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          // A page with more than one child widget has built its contents; an empty page would
          // fail here.
          EXPECT_GT(sheet->Page(i)->findChildren<QWidget*>().size(), 1) << name;
          Screenshot(sheet, name.c_str());
        }
        // Every page's tab in view, none behind the tab row's scroll arrows (the sheet was
        // as wide as its widest page, and the last tabs needed scrolling to reach).
        test::ExpectEveryTabInView(sheet);
      },
      kIdCancel);
}

class GlobalSettingsDialogTest : public MainWindowTest {
 protected:
  // Unlike RunSheet, this does not press a button afterwards: the action itself must end the
  // dialog with OK or Cancel.
  void Run(const std::function<void(QWidget*)>& action) {
    WhenModalShows([&](QWidget* dialog) { action(dialog); });
    window->Command(kGlobalSettingsCommand);
  }
  // Gives the text kept for an option, which may have a unit or suffix such as "1pA". The name
  // must be one the option table has, because the row found is used as an index without a check.
  static std::string Text(const char* option) {
    return OptionsGlobals().texts[static_cast<std::size_t>(FindOptionRow(option))];
  }
};

TEST_F(GlobalSettingsDialogTest, ValuesOutOfRangeBecomeTheBoundAndTheDialogShowsIt) {
  EXPECT_TRUE(Enabled(kGlobalSettingsCommand));
  Run([](QWidget* dialog) {
    // GMIN of 0 lies below its bound and WIDTH of 5000 above its own, while RELTOL of 2m is in
    // range and must come through as 0.002.
    FindControlAs<QLineEdit>(dialog, 5618)->setText("0");      // GMIN
    FindControlAs<QLineEdit>(dialog, 5633)->setText("5000");   // WIDTH
    FindControlAs<QLineEdit>(dialog, 5627)->setText("2m");     // RELTOL
    FindControlAs<QRadioButton>(dialog, kGlobalGear)->click();
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  // Each option exists as text and as a number. The bound must reach both, so that what is shown
  // and what is calculated with agree.
  EXPECT_EQ(Text("GMIN"), "1e-20");
  EXPECT_DOUBLE_EQ(Options().GMIN, 1e-20);
  EXPECT_EQ(Text("WIDTH"), "1000");
  EXPECT_DOUBLE_EQ(Options().RELTOL, 2e-3);
  EXPECT_EQ(OptionsGlobals().g_methodChoice, 0);
  EXPECT_NE(ReadFile(App().settingsPath).find("GMIN=1e-20"), std::string::npos);
  // Opened a second time to show that the field holds the bound 1e-20 and not the 0 that was
  // typed.
  Run([](QWidget* dialog) {
    EXPECT_EQ(FindControlAs<QLineEdit>(dialog, 5618)->text().toStdString(), "1e-20");
    // The prompt bar tells what the option under the mouse means.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(FindControl(dialog, 5618), &enter);
    EXPECT_EQ(dynamic_cast<CDialog2*>(dialog)->PromptBar().PaneText(0), "Minimum branch conductance");
    EXPECT_TRUE(FindControlAs<QRadioButton>(dialog, kGlobalGear)->isChecked());
    if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
      dialog->grab().save(folder + "/global-settings.png");
    FindControlAs<QPushButton>(dialog, kIdCancel)->click();
  });
}

TEST_F(GlobalSettingsDialogTest, PowerDefaultThenCancelChangesNothing) {
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string before = ReadFile(App().settingsPath);
  Run([](QWidget* dialog) {
    FindControlAs<QPushButton>(dialog, kGlobalPowerDefault)->click();
    // The button fills the dialog's fields only. ABSTOL reads 1uA here, while the stored text
    // checked after Cancel is still 1pA.
    EXPECT_EQ(FindControlAs<QLineEdit>(dialog, 5600)->text().toStdString(), "1uA");
    EXPECT_TRUE(FindControlAs<QRadioButton>(dialog, kGlobalGear)->isChecked());
    FindControlAs<QPushButton>(dialog, kIdCancel)->click();
  });
  EXPECT_EQ(Text("ABSTOL"), "1pA");
  EXPECT_EQ(ReadFile(App().settingsPath), before);
}

TEST_F(GlobalSettingsDialogTest, PowerDefaultTakenWithOk) {
  Run([](QWidget* dialog) {
    FindControlAs<QPushButton>(dialog, kGlobalPowerDefault)->click();
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  // The first element is written as std::pair to fix the list's type; the braced ones after it are
  // converted to that type.
  for (auto [option, text] : {std::pair{"ABSTOL", "1uA"}, {"CHGTOL", "1nC"}, {"GMIN", "1n"}, {"ITL1", "200"},
                              {"RELTOL", "10m"}, {"VNTOL", "1m"}, {"R_NODE_GND", "1e6"}, {"WIDTH", "80"}})
    EXPECT_EQ(Text(option), text) << option;
  EXPECT_EQ(OptionsGlobals().g_methodChoice, 0);
  // The text 1uA has been turned into the number 1e-6 by the time the dialog is closed.
  EXPECT_DOUBLE_EQ(Options().ABSTOL, 1e-6);
}

}  // namespace
}  // namespace qv::test_ui
