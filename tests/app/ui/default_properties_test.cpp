// Options > Default Properties For New Circuits reached through the main window's command:
// a colour or text style chosen for schematics or SPICE texts is what the next new
// document takes and draws with, it is saved and read back with the settings, Cancel
// leaves the settings file as it was, and the sheet reopens on the tabs last used.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <cctype>

#include "app/schematic_style_preferences.h"
#include "app/settings_file.h"
#include "app/text_styles.h"
#include "app/ui/color_font_page.h"
#include "app/analysis_preference_colours.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/plot_color_defaults_page.h"
#include "app/ui/scales_formats_page.h"
#include "plot/g2d_doc.h"
#include "plot/plot_window_hooks.h"
#include "plot/ui/plot_output_pages.h"
#include "editor/circuit_properties.h"
#include "circuit/ui/object_style_controls.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/spice_text_view.h"
#include "platform/color_chooser.h"
#include "platform/color_table.h"
#include "platform/property_sheet.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/qt_input.h"
#include "tests/support/file_bytes.h"

namespace qv::test_ui {
namespace {

// Drives the defaults sheet as a user would and then looks at what the choices reached.
// RunDefaultsSheet queues an action, opens the sheet through the main window's command and closes
// it with the given button; inside the action the static helpers walk from an outer tab to its
// inner sheet, to a page and to a row. After the sheet has closed, the tests compare the global
// defaults, the text of the settings file and a document made by NewDocument. The defaults and the
// settings file are shared state, so tests that reload settings first put the in-memory defaults
// back to a fresh value.
class DefaultPropertiesTest : public MainWindowTest {
 protected:
  // The action has to be queued before the command runs, because the modal sheet keeps the command
  // from returning until a button closes it. An ASSERT that fails inside the action returns from
  // the action alone, so the button is still clicked and the test goes on to its own checks.
  void RunDefaultsSheet(const std::function<void(CPropertySheet2*)>& action, int button) {
    WhenModalShows([&](QWidget* dialog) {
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      action(sheet);
      sheet->Button(button)->click();
    });
    window->Command(kDefaultPropertiesCommand);
  }
  // The inner sheet of an outer tab, shown.
  static CPropertySheet2* ShowDefaultsTab(CPropertySheet2* sheet, const char* caption) {
    // Captions are compared exactly. An unknown one is recorded as a failure and gives null, which
    // does not stop the calling test: callers check the result or hand it to InnerPageCaptioned,
    // which accepts null.
    for (int i = 0; i < sheet->PageCount(); ++i)
      if (sheet->Page(i)->Caption() == caption) {
        sheet->SetActivePage(i);
        QApplication::processEvents();
        return sheet->Page(i)->embeddedSheet;
      }
    ADD_FAILURE() << "no tab " << caption;
    return nullptr;
  }
  // The rows a list shows, in order.
  static std::vector<std::string> ListRowTexts(const QListWidget* list) {
    // A null list gives no rows, so a failed lookup shows up as a wrong row count in the caller.
    std::vector<std::string> rows;
    for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }
  // The inner page of that caption, shown.
  static CPropertyPage2* InnerPageCaptioned(CPropertySheet2* inner, const char* caption) {
    // A null inner sheet skips the loop and ends in the same failure as an unknown caption, so a
    // call nested around ShowDefaultsTab needs only one check, on the page returned.
    for (int i = 0; inner && i < inner->PageCount(); ++i)
      if (inner->Page(i)->Caption() == caption) {
        inner->SetActivePage(i);
        QApplication::processEvents();
        return inner->Page(i);
      }
    ADD_FAILURE() << "no page " << caption;
    return nullptr;
  }
  // Relies on the colour page being the first page of the inner sheet; any other page type there
  // gives null. Unlike InnerPageCaptioned, it needs a sheet that is not null.
  static CColorFontPage* ColourPageOf(CPropertySheet2* inner) {
    inner->SetActivePage(0);
    QApplication::processEvents();
    return dynamic_cast<CColorFontPage*>(inner->Page(0));
  }
  // Makes the row current, which decides what the next swatch click or style choice changes. An
  // unknown name leaves the selection where it was and records a failure.
  static void SelectDefaultsRow(CColorFontPage* page, const char* name) {
    for (int i = 0; i < page->RowCount(); ++i)
      if (page->Row(i).name == name) {
        page->ObjectList()->setCurrentRow(i);
        return;
      }
    ADD_FAILURE() << "no row " << name;
  }
  // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal is
  // emitted by hand. findText gives -1 for an unknown name, and the check refuses item 0 as well.
  static void ChooseStyle(CColorFontPage* page, const char* name) {
    const int item = page->StyleCombo()->findText(name);
    ASSERT_GT(item, 0) << name;
    page->StyleCombo()->setCurrentIndex(item);
    emit page->StyleCombo()->activated(item);
  }
  // Does nothing unless QV_SCREENSHOT_DIR is set. The result of the save is ignored, so a folder
  // that cannot be written does not fail a test.
  static void DefaultsScreenshot(QWidget* window, const char* name) {
    if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
      window->grab().save(folder + "/" + name + ".png");
  }
  // The choice is the number in the object name of an icon in the New dialog: the tests use 11401
  // where they need a schematic and 11402 where they need a text document. The dialog is answered
  // inside the command, so the top document afterwards is the one to work with.
  CDoc* NewDocument(int choice) {
    WhenModalShows([choice](QWidget* dialog) {
      QTest::mouseClick(dialog->findChild<QWidget*>(QString("icon%1").arg(choice)), Qt::LeftButton);
      FindControlAs<QPushButton>(dialog, 1)->click();
    });
    window->Command(cmd::kFileNew);
    return GetTopDocument();
  }
  // A user's click on a widget's middle, a check box's box or a list row (real mouse
  // events on X).
  static void UserClick(QWidget* widget) {
    test::ClickMouse(widget, widget->rect().center());
    test::LetEventsArrive();
  }
  // Clicks 8 pixels from the left edge, halfway down, where the box itself is drawn. The middle of
  // a wide check box can lie beyond its label, where a click does not toggle it. The click
  // toggles, so a box that starts ticked ends up cleared.
  static void UserTick(QCheckBox* box) {
    test::ClickMouse(box, QPoint(8, box->height() / 2));
    test::LetEventsArrive();
  }
  // The row is scrolled into view first, because visualItemRect gives its place in the viewport at
  // the current scroll position; for a row out of view the click would land outside the visible
  // area.
  static void UserPickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    test::ClickMouse(list->viewport(), list->visualItemRect(list->item(row)).center());
    test::LetEventsArrive();
  }
  // How many pixels of the widget are drawn in the colour.
  static int PixelsOf(QWidget* widget, int colour) {
    // Only exact matches count: the blended edge pixels of smoothed text are left out, so a count
    // for text is lower than the area it seems to cover. The widget is rendered afresh by grab,
    // not read from the screen.
    const QImage image = widget->grab().toImage();
    const QColor wanted = ColorTable::Get().Color(colour);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == wanted;
    return count;
  }
};

// Follows two colours from the swatches to the defaults, into a new schematic and its drawing, and
// through the settings file back into memory. A swatch's number is the colour number stored:
// clicking Swatch(13) on the Component row makes componentColor 13.
TEST_F(DefaultPropertiesTest, AColourChosenIsWhatTheNextNewSchematicTakesAndDrawsAndItIsSaved) {
  EXPECT_TRUE(Enabled(kDefaultPropertiesCommand));
  CCirView* before = SchematicViewOf(NewDocument(11401));
  ASSERT_TRUE(before);
  // Taken as a baseline, since a schematic view may already draw something in colour 11. The later
  // check asks for over 1000 pixels more, which a new background gives and a few changed details
  // would not.
  const int yellowBefore = PixelsOf(before->Area(), 11);
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        EXPECT_EQ(sheet->windowTitle(), "Default Properties For New Circuits");
        // Passes both when the sheet has no Apply button and when it has one that is hidden; the
        // first operand keeps a null button from being used.
        EXPECT_FALSE(sheet->Button(kIdApply) && sheet->Button(kIdApply)->isVisible());
        CColorFontPage* page = ColourPageOf(ShowDefaultsTab(sheet, "Schematics"));
        ASSERT_TRUE(page);
        SelectDefaultsRow(page, "Component");
        // A swatch click applies to the current row, so each row is selected before its own
        // swatch. Leaving out the second selection would give the component both colours in turn.
        page->Colours()->Swatch(13)->click();
        SelectDefaultsRow(page, "Schematic Background");
        page->Colours()->Swatch(11)->click();
        DefaultsScreenshot(sheet, "default-properties-schematics-edited");
      },
      kIdOk);
  EXPECT_EQ(SchematicStyleDefaults().componentColor, 13);
  EXPECT_EQ(SchematicStyleDefaults().backgroundColor, 11);
  // The next new schematic takes them and is drawn on the new background.
  CCirView* after = SchematicViewOf(NewDocument(11401));
  ASSERT_TRUE(after);
  EXPECT_EQ(dynamic_cast<CCirDoc*>(GetTopDocument())->styles.componentColor, 13);
  QApplication::processEvents();
  EXPECT_GT(PixelsOf(after->Area(), 11), yellowBefore + 1000);
  // Saved, and read back over the defaults of a new start.
  const std::string saved = ReadFile(App().settingsPath);
  // The leading line break ties the match to the start of a line, so a longer key that merely ends
  // in "Component" does not satisfy it.
  EXPECT_NE(saved.find("\nComponent=Height="), std::string::npos) << saved;
  // Memory still holds the chosen colours from the sheet. Without this reset the checks after
  // LoadSettings would pass even if nothing had been read from the file.
  SchematicStyleDefaults() = SchematicStyles{};
  LoadSettings();
  EXPECT_EQ(SchematicStyleDefaults().componentColor, 13);
  EXPECT_EQ(SchematicStyleDefaults().backgroundColor, 11);
  EXPECT_EQ(SchematicStyleDefaults().wireColor, SchematicStyles{}.wireColor) << "untouched defaults stay";
}

// Compares two SPICE texts with the same content, one made before and one after the style is
// chosen, by counting the pixels drawn in colour 12.
TEST_F(DefaultPropertiesTest, ATextStyleChosenForSpiceTextsChangesWhatTheyDraw) {
  CDoc* plain = NewDocument(11402);
  ASSERT_TRUE(plain && TextViewOf(plain));
  SetViewText(plain, "HELLO WORLD HELLO WORLD\r\n");
  QApplication::processEvents();
  // A count of zero here is what gives the later check its meaning: colour 12 on the second text
  // can then come only from the chosen style.
  EXPECT_EQ(PixelsOf(TextViewOf(plain), 12), 0);
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CColorFontPage* page = ColourPageOf(ShowDefaultsTab(sheet, "SPICE Files"));
        ASSERT_TRUE(page);
        SelectDefaultsRow(page, "Text");
        ChooseStyle(page, "Blue Courier");
        EXPECT_EQ(page->StyleCombo()->currentText(), "Blue Courier");
        DefaultsScreenshot(sheet, "default-properties-spice-files");
      },
      kIdOk);
  // Entry 6 of the style list has to be the one named "Blue Courier" in the action above. If the
  // list is reordered, this index must change with it.
  const TextStyle& blue = TextStyleList()[6];
  EXPECT_EQ(SchematicStyleDefaults().textPageFont, blue.font);
  CDoc* styled = NewDocument(11402);
  ASSERT_TRUE(styled && TextViewOf(styled));
  SetViewText(styled, "HELLO WORLD HELLO WORLD\r\n");
  // On a loaded X server the new window may be mapped and laid out a moment later.
  (void)QTest::qWaitFor([&] { return PixelsOf(TextViewOf(styled), 12) > 20; }, 5000);
  // The result of the wait is dropped on purpose: this repeats its condition, so a timeout after 5
  // seconds fails here with a readable count.
  EXPECT_GT(PixelsOf(TextViewOf(styled), 12), 20) << "the text is drawn in the style's blue";
}

// Edits something on several tabs, among them colours, a text style, the grid, a check box and a
// line weight, and then cancels. A page that wrote its edit straight to the defaults instead of
// waiting for OK would show up here.
TEST_F(DefaultPropertiesTest, CancelLeavesTheSettingsFileByteIdenticalAndTheDefaultsAsTheyWere) {
  // Writes the file first, so that it exists and already holds the current state. The comparison
  // at the end is then between two complete files.
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string before = ReadFile(App().settingsPath);
  const int gridBefore = DefaultUserGrid();
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CColorFontPage* page = ColourPageOf(ShowDefaultsTab(sheet, "Schematics"));
        ASSERT_TRUE(page);
        SelectDefaultsRow(page, "Wire");
        page->Colours()->Swatch(5)->click();
        SelectDefaultsRow(page, "Node Number");
        ChooseStyle(page, "Hot");
        // The tab is shown again to get its inner sheet, whose second page, index 1, holds the
        // grid field.
        CPropertySheet2* inner = ShowDefaultsTab(sheet, "Schematics");
        inner->SetActivePage(1);
        QApplication::processEvents();
        FindControlAs<QLineEdit>(inner->Page(1), kDefaultUserGridEdit)->setText("44");
        ColourPageOf(ShowDefaultsTab(sheet, "SPICE Files"))->Colours()->Swatch(3)->click();
        CPropertyPage2* colours = InnerPageCaptioned(ShowDefaultsTab(sheet, "FFT"), "Colors and Lines");
        ASSERT_TRUE(colours);
        UserClick(colours->findChild<ColorChooser*>("MainColor")->Swatch(6));
        CPropertyPage2* output = InnerPageCaptioned(ShowDefaultsTab(sheet, "Analysis Plots"), "Numeric Output");
        ASSERT_TRUE(output);
        FindControlAs<QCheckBox>(output, kControlIncludeOutput)->click();
        CPropertyPage2* object = InnerPageCaptioned(ShowDefaultsTab(sheet, "Globals"), "Graphical Object");
        ASSERT_TRUE(object);
        FindControlAs<QComboBox>(object, kControlWeight)->setCurrentIndex(3);
        UserClick(object->findChild<ColorChooser*>("Border")->Swatch(12));
      },
      kIdCancel);
  EXPECT_EQ(ReadFile(App().settingsPath), before);
  // The file alone would not reveal an edit that leaked into memory and waited for the next save,
  // so the in-memory styles and the grid are checked too.
  EXPECT_EQ(SchematicStyleDefaults(), SchematicStyles{});
  EXPECT_EQ(DefaultUserGrid(), gridBefore);
}

// Opens the sheet three times in a row. Each opening depends on where the one before it was left,
// so the order of the runs matters.
TEST_F(DefaultPropertiesTest, TheGridIsBoundedSavedAndTheSheetReopensOnTheTabsLastUsed) {
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CPropertySheet2* inner = ShowDefaultsTab(sheet, "Schematics");
        inner->SetActivePage(1);
        QApplication::processEvents();
        DefaultsScreenshot(sheet, "default-properties-schematics-view");
        FindControlAs<QLineEdit>(inner->Page(1), kDefaultUserGridEdit)->setText("900");
      },
      kIdOk);
  // An entry above the range is brought down to its upper limit, not refused: 900 typed becomes
  // 500 in memory and in the file.
  EXPECT_EQ(DefaultUserGrid(), 500);
  EXPECT_NE(ReadFile(App().settingsPath).find("CIR GridUser=500"), std::string::npos);
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        // The first run ended on the outer tab with index 0 and its inner page with index 1, and
        // both come back.
        EXPECT_EQ(sheet->ActiveIndex(), 0);
        ASSERT_TRUE(sheet->Page(0)->embeddedSheet);
        EXPECT_EQ(sheet->Page(0)->embeddedSheet->ActiveIndex(), 1);
        ShowDefaultsTab(sheet, "SPICE Files");
      },
      kIdCancel);
  // The second run moved to SPICE Files and was cancelled. The tab is remembered all the same, so
  // Cancel drops the edits but not the place.
  RunDefaultsSheet([](CPropertySheet2* sheet) { EXPECT_EQ(sheet->ActivePage()->Caption(), "SPICE Files"); }, kIdCancel);
}

// Selecting a row makes the page show that row's colour and font in its controls. This guards
// against such a refresh being taken for a choice and stored on OK, which would make the styles
// differ from a fresh SchematicStyles.
TEST_F(DefaultPropertiesTest, LookingAtRowsChangesNoFont) {
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CColorFontPage* page = ColourPageOf(ShowDefaultsTab(sheet, "Schematics"));
        ASSERT_TRUE(page);
        for (int i = 0; i < page->RowCount(); ++i) page->ObjectList()->setCurrentRow(i);
        page->ObjectList()->setCurrentRow(0);
        DefaultsScreenshot(sheet, "default-properties-schematics");
      },
      kIdOk);
  EXPECT_EQ(SchematicStyleDefaults(), SchematicStyles{});
}

// Three edits on the Analysis Plots tab are followed into the preferences, and the accepted X
// count further into the plot defaults that new windows use.
TEST_F(DefaultPropertiesTest, PlotScalesTakeGridCountsFrom2To100AndReachNewPlotWindows) {
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CPropertySheet2* inner = ShowDefaultsTab(sheet, "Analysis Plots");
        ASSERT_TRUE(inner);
        CPropertyPage2* page = inner->Page(0);
        FindControlAs<QLineEdit>(page, kStaticGridsX)->setText("7");
        // One above the upper limit of 100. The entry is dropped and the former count of 5 stays;
        // it is not cut to 100, unlike the schematic grid, where 900 becomes 500.
        FindControlAs<QLineEdit>(page, kStaticGridsY)->setText("101");
        FindControlAs<QCheckBox>(page, kKeepXScalesSame)->click();
        DefaultsScreenshot(sheet, "default-properties-analysis-plots");
      },
      kIdOk);
  EXPECT_EQ(Preferences().plot2D.xGrids, 7);
  EXPECT_EQ(Preferences().plot2D.yGrids, 5) << "101 is refused";
  EXPECT_EQ(Preferences().plot2D.keepXScalesSame, 1);
  EXPECT_EQ(PlotDefaults().flags.xDivisions, 7);
  EXPECT_NE(ReadFile(App().settingsPath).find("Keep X Scales The Same=True"), std::string::npos);
}

TEST_F(DefaultPropertiesTest, EachPlotKindHasItsRowsAndDefaultResetsOnlyItsOwnRecord) {
  // Both records get the same value, one that differs from the shipped count of 5. After Default
  // on the FFT tab one must read 5 and the other still 9, which shows that the reset reaches a
  // single record.
  Preferences().fftWindow.xGrids = 9;
  Preferences().plot2D.xGrids = 9;
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CPropertyPage2* threeD = InnerPageCaptioned(ShowDefaultsTab(sheet, "3D Plots"), "Scales and Formats");
        ASSERT_TRUE(threeD);
        EXPECT_TRUE(FindControl(threeD, kScaleFormatButtons[2])) << "a Z row";
        EXPECT_FALSE(FindControl(threeD, kStaticGridsX));
        DefaultsScreenshot(sheet, "default-properties-3d-plots");
        // The performance page is built with fewer controls than the others, so absence is checked
        // by looking each control up by its id and expecting null.
        CPropertyPage2* performance = ShowDefaultsTab(sheet, "Performance Plots")->Page(0);
        EXPECT_FALSE(FindControl(performance, kScaleFormatButtons[6]));
        EXPECT_FALSE(FindControl(performance, kScaleFormatButtons[7]));
        EXPECT_FALSE(FindControl(performance, kSlopeCalculation));
        EXPECT_FALSE(FindControl(performance, kScaleFormatButtons[2]));
        CPropertyPage2* fft = ShowDefaultsTab(sheet, "FFT")->Page(0);
        EXPECT_EQ(FindControlAs<QLineEdit>(fft, kStaticGridsX)->text(), "9");
        FindControlAs<QPushButton>(fft, kCommandLoadDefaults)->click();
        EXPECT_EQ(FindControlAs<QLineEdit>(fft, kStaticGridsX)->text(), "5");
        DefaultsScreenshot(sheet, "default-properties-fft");
      },
      kIdOk);
  EXPECT_EQ(Preferences().fftWindow.xGrids, 5);
  EXPECT_EQ(Preferences().plot2D.xGrids, 9);
}

// The Model tab colours the model-fitting plot in the preferences' display styles: a colour
// chosen is saved, "Default" gives the shipped ones back, and the row chosen last is
// selected on the next opening.
TEST_F(DefaultPropertiesTest, TheModelTabColoursTheModelPlotAndDefaultRestoresThem) {
  // Positions in the array of display styles, not rows of the page: Curve is row 3 and Scale is
  // row 5 there.
  constexpr int kCurveEntry = 50, kScaleEntry = 54;
  const FontSpec shippedCurve = DefaultDisplayStyle(kCurveEntry);
  // Picks a colour that is sure to differ from the shipped one: 13 normally, 12 when the shipped
  // curve is already 13. Otherwise the click would change nothing and the checks would prove
  // nothing.
  const int chosen = shippedCurve.colour == 13 ? 12 : 13;
  RunDefaultsSheet(
      [&](CPropertySheet2* sheet) {
        CColorFontPage* page = ColourPageOf(ShowDefaultsTab(sheet, "Model"));
        ASSERT_TRUE(page);
        std::vector<std::string> rows;
        for (int i = 0; i < page->RowCount(); ++i) rows.push_back(page->Row(i).name);
        EXPECT_EQ(rows, (std::vector<std::string>{"Grid", "Graph Background", "Window Background", "Curve", "Data Points",
                                                  "Scale"}));
        SelectDefaultsRow(page, "Curve");
        page->Colours()->Swatch(chosen)->click();
        SelectDefaultsRow(page, "Scale");
        EXPECT_TRUE(page->StyleCombo()->isEnabled()) << "the scale has a font";
        DefaultsScreenshot(sheet, "default-properties-model");
      },
      kIdOk);
  EXPECT_EQ(Preferences().displayStyles[kCurveEntry].colour, chosen);
  EXPECT_NE(ReadFile(App().settingsPath).find("MDL Curve="), std::string::npos);
  RunDefaultsSheet(
      [&](CPropertySheet2* sheet) {
        CColorFontPage* page = ColourPageOf(ShowDefaultsTab(sheet, "Model"));
        ASSERT_TRUE(page);
        // Counted from 0, row 5 is Scale, the last of the six rows. It was only selected in the
        // first run, not changed, so the selection itself is what is remembered.
        EXPECT_EQ(page->SelectedRow(), 5) << "the row chosen last";
        FindControlAs<QPushButton>(page, 1348)->click();
      },
      kIdOk);
  EXPECT_EQ(Preferences().displayStyles[kCurveEntry], shippedCurve);
  EXPECT_EQ(Preferences().displayStyles[kScaleEntry], DefaultDisplayStyle(kScaleEntry));
}

// The outer tabs in their order; the Globals tab's dialect is the one a SPICE text without
// its own trailer is read in, and it is saved.
TEST_F(DefaultPropertiesTest, TheGlobalsTabChoosesTheDefaultSpiceDialect) {
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        std::vector<std::string> tabs;
        for (int i = 0; i < sheet->PageCount(); ++i) tabs.push_back(sheet->Page(i)->Caption());
        EXPECT_EQ(tabs, (std::vector<std::string>{"Schematics", "SPICE Files", "Analysis Plots", "3D Plots",
                                                  "Monte Carlo Histograms", "Performance Plots", "FFT", "Model",
                                                  "Globals"}));
        CPropertySheet2* inner = ShowDefaultsTab(sheet, "Globals");
        ASSERT_TRUE(inner);
        CPropertyPage2* dialect = InnerPageCaptioned(inner, "Spice Type");
        ASSERT_TRUE(dialect);
        // The control id of the chosen button doubles as the stored value: clicking 19603 makes
        // spiceType 19603.
        EXPECT_TRUE(FindControlAs<QAbstractButton>(dialect, 19605)->isChecked()) << "Ambiguous at first";
        FindControlAs<QAbstractButton>(dialect, 19603)->click();
        DefaultsScreenshot(sheet, "default-properties-globals");
      },
      kIdOk);
  EXPECT_EQ(Preferences().spiceType, 19603);
  const std::string saved = ReadFile(App().settingsPath);
  const std::size_t line = saved.find("SpiceType=");
  ASSERT_NE(line, std::string::npos);
  // Cut from the key to the end of its line, because "SPICE3" anywhere else in the file would
  // prove nothing. Lines of the settings file end with a carriage return and a line feed, so the
  // carriage return marks the end.
  EXPECT_NE(saved.substr(line, saved.find('\r', line) - line).find("SPICE3"), std::string::npos);
}

// The Globals tab's graphic object page: the style chosen there is what the next new
// schematic takes for its new objects, it is saved as the
// "Default Object" keys and read back; "Default" gives the drawing's own style again.
TEST_F(DefaultPropertiesTest, TheGlobalsTabSetsTheStyleOfGraphicObjectsInNewSchematics) {
  CCirView* before = SchematicViewOf(NewDocument(11401));
  ASSERT_TRUE(before);
  // A copy, not a reference, taken before any edit. It serves twice: to show that the open
  // schematic keeps its style, and as the value that Default has to bring back.
  const DrawStyle builtIn = before->Doc().styles.defaultObject;
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CPropertyPage2* page = InnerPageCaptioned(ShowDefaultsTab(sheet, "Globals"), "Graphical Object");
        ASSERT_TRUE(page);
        // Makes sure that colour 12 is not there already, so that finding it later is the result
        // of the click.
        EXPECT_NE(page->findChild<ColorChooser*>("Border")->Value(), 12);
        // The list of weights starts at 1 while its index starts at 0, so index 3 is stored as a
        // width of 4.
        FindControlAs<QComboBox>(page, kControlWeight)->setCurrentIndex(3);
        UserClick(page->findChild<ColorChooser*>("Border")->Swatch(12));
        UserClick(page->findChild<ColorChooser*>("Fill")->Swatch(2));
        UserTick(FindControlAs<QCheckBox>(page, 18822));
        DefaultsScreenshot(sheet, "default-properties-graphic-object");
      },
      kIdOk);
  EXPECT_EQ(before->Doc().styles.defaultObject, builtIn) << "open schematics keep their own";
  CCirView* after = SchematicViewOf(NewDocument(11401));
  ASSERT_TRUE(after);
  // Refers into the new schematic's own document, which the reset of the global defaults below
  // does not touch. It can therefore serve as the expected value after LoadSettings, as long as
  // that document stays open.
  const SchematicStyles& styles = after->Doc().styles;
  EXPECT_EQ(styles.defaultObject.color, 12);
  EXPECT_EQ(styles.defaultObject.fillColor, 2);
  EXPECT_EQ(styles.defaultObject.width, 4);
  EXPECT_EQ(styles.applyBorderToText, 1);
  // Saved, and what a new start reads.
  const std::string saved = ReadFile(App().settingsPath);
  const std::size_t line = saved.find("\nDefault Object=");
  ASSERT_NE(line, std::string::npos) << saved;
  EXPECT_NE(saved.find("Default Object Apply Border To Text=Yes"), std::string::npos);
  SchematicStyleDefaults() = SchematicStyles{};
  LoadSettings();
  EXPECT_EQ(SchematicStyleDefaults().defaultObject, styles.defaultObject);
  // "Default" on the page gives the drawing's own style back.
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CPropertyPage2* page = InnerPageCaptioned(ShowDefaultsTab(sheet, "Globals"), "Graphical Object");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->findChild<ColorChooser*>("Border")->Value(), 12) << "shows the defaults";
        FindControlAs<QPushButton>(page, kCommandLoadDefaults)->click();
      },
      kIdOk);
  EXPECT_EQ(SchematicStyleDefaults().defaultObject, builtIn);
  EXPECT_EQ(SchematicStyleDefaults().applyBorderToText, 0);
  EXPECT_EQ(Preferences().defaultObject, DefaultObjectPreference()) << "the keys hold their own defaults again";
}

// A settings file whose "Default Object" keys name a style (written by an earlier run)
// gives that style to new schematics from the start.
TEST_F(DefaultPropertiesTest, TheDefaultObjectOfTheSettingsFileReachesNewSchematics) {
  // Saving first produces a complete file with a "Default Object" line in it, so that only this
  // one line has to be replaced.
  ASSERT_EQ(SaveSettings(), kMsgOk);
  std::string text = ReadFile(App().settingsPath);
  const std::size_t line = text.find("\nDefault Object=");
  ASSERT_NE(line, std::string::npos);
  const std::size_t end = text.find('\r', line + 1);
  // The match starts at the line feed before the key, so the text to replace begins one character
  // later and stops before the carriage return. With the line feed at 100 and the carriage return
  // at 130, the 29 characters from 101 to 129 are replaced and both line ends stay.
  text.replace(line + 1, end - line - 1, "Default Object=Color=9,Width=3");
  test::WriteBytes(App().settingsPath, text);
  SchematicStyleDefaults() = SchematicStyles{};
  LoadSettings();
  CCirView* view = SchematicViewOf(NewDocument(11401));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Doc().styles.defaultObject.width, 3);
  EXPECT_EQ(view->Doc().styles.defaultObject.color, 9);
}

// The Analysis Plots tab's Numeric Output and FFT pages: what they hold on OK is what the
// analysis document of the next new circuit starts with, for every analysis kind, and it
// is saved; the FFT tab's own FFT page keeps the FFT windows' record apart.
TEST_F(DefaultPropertiesTest, NumericOutputAndFftDefaultsReachTheNextNewCircuit) {
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CPropertySheet2* inner = ShowDefaultsTab(sheet, "Analysis Plots");
        CPropertyPage2* output = InnerPageCaptioned(inner, "Numeric Output");
        ASSERT_TRUE(output);
        // The two boxes on this page start ticked, so a click clears them and the values expected
        // below are 0. The limits box is left alone and has to stay 1.
        UserTick(FindControlAs<QCheckBox>(output, kControlIncludeModels));
        EXPECT_FALSE(FindControlAs<QCheckBox>(output, kControlIncludeZero)->isEnabled()) << "belongs to the models";
        UserTick(FindControlAs<QCheckBox>(output, kControlIncludeValues));
        CPropertyPage2* fft = InnerPageCaptioned(inner, "FFT");
        ASSERT_TRUE(fft);
        FindControlAs<QComboBox>(fft, kControlFftPoints)->setEditText("4096");
        // Blanks around the number are typed on purpose: the preference must hold "5" without
        // them.
        FindControlAs<QLineEdit>(fft, kControlFftHarmonics)->setText(" 5 ");
        UserTick(FindControlAs<QCheckBox>(fft, kControlFftDc));
        DefaultsScreenshot(sheet, "default-properties-analysis-fft");
        // This page has the same caption as the one just edited but sits under another outer tab
        // and fills another record. Setting only its range end shows later whether the two are
        // mixed up.
        CPropertyPage2* windowFft = InnerPageCaptioned(ShowDefaultsTab(sheet, "FFT"), "FFT");
        ASSERT_TRUE(windowFft);
        FindControlAs<QLineEdit>(windowFft, kControlFftEnd)->setText("2m");
      },
      kIdOk);
  EXPECT_EQ(Preferences().numOutModels, 0);
  EXPECT_EQ(Preferences().numOutValues, 0);
  EXPECT_EQ(Preferences().numOutLimits, 1);
  EXPECT_EQ(Preferences().fft2D.pointsText, "4096");
  EXPECT_EQ(Preferences().fft2D.harmonicsText, "5");
  EXPECT_EQ(Preferences().fftOfFftWindow.maxText, "2m");
  EXPECT_TRUE(Preferences().fftOfFftWindow.pointsText == "1024") << "the tabs keep their own records";
  const std::string saved = ReadFile(App().settingsPath);
  EXPECT_NE(saved.find("G2D Num Out Write Models=False"), std::string::npos);
  EXPECT_NE(saved.find("G2DFFT_NPts=4096"), std::string::npos);
  auto* circuit = dynamic_cast<CCirDoc*>(NewDocument(11401));
  ASSERT_TRUE(circuit);
  auto* analysis = dynamic_cast<CG2DDoc*>(circuit->analysisDocument);
  ASSERT_TRUE(analysis);
  // Each analysis kind has its own copy of the settings, so a default handed to the current kind
  // alone would fail for the others; the kind is printed with a failure.
  for (int kind = 0; kind < kLimitsKindCount; ++kind) {
    const NumericOutputSettings& n = analysis->numericOutput[static_cast<std::size_t>(kind)];
    EXPECT_EQ(n.writeModels, 0) << kind;
    EXPECT_EQ(n.writeValues, 0) << kind;
    EXPECT_EQ(n.writeLimits, 1) << kind;
    const FftParameters& f = analysis->kindSettings[static_cast<std::size_t>(kind)].fft;
    EXPECT_EQ(f.pointsText, "4096") << kind;
    EXPECT_EQ(f.harmonicsText, "5") << kind;
    EXPECT_EQ(f.includeDcHarmonic, 1) << kind;
  }
  // The range end was left blank on the Analysis Plots tab, and a blank does not overwrite the
  // kind's built-in "FMAX". The "2m" typed under the FFT tab must not turn up here, only in the
  // FFT window defaults checked next.
  EXPECT_EQ(analysis->kindSettings[kLimitsAc].fft.rangeEnd, "FMAX") << "an empty range keeps the kind's own";
  EXPECT_EQ(PlotDefaults().fftWindow.rangeEnd, "2m");
}

// The plot colour page of a plot tab: a colour chosen for a row is that kind's default
// (new analysis windows draw their grid and first curve in it), the analysis kind alone
// has the cursor rows, and "Default" gives the program's colours back.
TEST_F(DefaultPropertiesTest, ThePlotColourPageSetsTheColoursOfNewPlotWindows) {
  // Chooses a colour other than the present one, 3 or else 5, so that the click is a real change.
  const int grid = Preferences().plot2D.grid.colour == 3 ? 5 : 3;
  RunDefaultsSheet(
      [&](CPropertySheet2* sheet) {
        auto* page = dynamic_cast<PlotColorDefaultsPage*>(
            InnerPageCaptioned(ShowDefaultsTab(sheet, "Analysis Plots"), "Colors and Lines"));
        ASSERT_TRUE(page);
        const std::vector<std::string> rows = ListRowTexts(FindControlAs<QListWidget>(page, kPlotColorObjectList));
        // The analysis page has 21 rows and the performance page below 18; the three rows of
        // difference are those for the cursors. The positions used further down, 1 for the grid
        // and 11 for the first curve, hold for the longer list.
        ASSERT_EQ(rows.size(), 21u);
        EXPECT_EQ(rows[8], "Select Color Primary");
        EXPECT_EQ(rows[11], "Curve 1");
        auto* list = FindControlAs<QListWidget>(page, kPlotColorObjectList);
        auto* main = page->findChild<ColorChooser*>("MainColor");
        UserPickRow(list, 1);
        UserClick(main->Swatch(grid));
        FindControlAs<QComboBox>(page, kPlotColorWidthCombo)->setCurrentIndex(2);
        // Setting the index in code does not send activated, so it is sent by hand as after a
        // user's choice. Index 2 is stored as a weight of 3.
        emit FindControlAs<QComboBox>(page, kPlotColorWidthCombo)->activated(2);
        UserPickRow(list, 11);
        UserClick(main->Swatch(14));
        // Going back to the grid row after colouring the curve shows that the chooser follows the
        // row: it must read the grid's colour again, not the 14 clicked last.
        UserPickRow(list, 1);
        EXPECT_EQ(main->Value(), grid) << "a row shows its own colour";
        DefaultsScreenshot(sheet, "default-properties-plot-colors");
        auto* performance = dynamic_cast<PlotColorDefaultsPage*>(
            InnerPageCaptioned(ShowDefaultsTab(sheet, "Performance Plots"), "Colors and Lines"));
        ASSERT_TRUE(performance);
        EXPECT_EQ(ListRowTexts(FindControlAs<QListWidget>(performance, kPlotColorObjectList)).size(), 18u)
            << "no cursor rows";
      },
      kIdOk);
  EXPECT_EQ(Preferences().plot2D.grid.colour, grid);
  EXPECT_EQ(Preferences().plot2D.gridWeight, 3);
  EXPECT_EQ(Preferences().plot2D.waveforms[0].lineColor, 14);
  EXPECT_EQ(PlotDefaults().colors.gridColor, grid);
  EXPECT_EQ(LimitsDefaults().curveStyles[0].lineColor, 14) << "new curves take it";
  // A settings record that no window has used yet is filled from the preferences, to check the
  // step that carries the colours into a kind's plot settings.
  KindPlotSettings settings;
  ApplyPreferenceColours(settings);
  EXPECT_EQ(settings.plotColors.gridColor, grid);
  EXPECT_EQ(settings.plotColors.gridWidth, 3);
  RunDefaultsSheet(
      [](CPropertySheet2* sheet) {
        CPropertyPage2* page = InnerPageCaptioned(ShowDefaultsTab(sheet, "Analysis Plots"), "Colors and Lines");
        ASSERT_TRUE(page);
        FindControlAs<QPushButton>(page, kCommandLoadDefaults)->click();
      },
      kIdOk);
  // A separate record, reset by the program's own function, gives the expected colours, so the
  // test needs no copy of the shipped numbers.
  PlotWindowPreferences shipped;
  RestorePlotWindowColors(shipped);
  EXPECT_EQ(Preferences().plot2D.grid.colour, shipped.grid.colour);
  EXPECT_EQ(Preferences().plot2D.waveforms[0], shipped.waveforms[0]);
}

// Every outer tab and each page of its inner sheet opens with its controls; with
// QV_SCREENSHOT_DIR set each is saved as default-properties-<tab>-<page>.png. Cancel
// leaves the settings file as it was.
TEST_F(DefaultPropertiesTest, EveryTabAndPageOpensWithItsControls) {
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string before = ReadFile(App().settingsPath);
  // Counts the pages visited, so that loops that run short cannot pass unnoticed. There are nine
  // outer tabs and each needs at least one inner page, which gives the lower limit of 9.
  int pages = 0;
  RunDefaultsSheet(
      [&](CPropertySheet2* sheet) {
        for (int t = 0; t < sheet->PageCount(); ++t) {
          const std::string tab = sheet->Page(t)->Caption();
          CPropertySheet2* inner = ShowDefaultsTab(sheet, tab.c_str());
          ASSERT_TRUE(inner) << tab;
          for (int i = 0; i < inner->PageCount(); ++i) {
            inner->SetActivePage(i);
            QApplication::processEvents();
            std::string name = "default-properties-all-" + tab + "-" + inner->Page(i)->Caption();
            // Turns the captions into a plain file name: letters become lower case and everything
            // but letters and digits becomes a hyphen, so "FFT" with "Colors and Lines" ends in
            // "fft-colors-and-lines". The cast to unsigned char is needed because isalnum and
            // tolower are undefined for negative values.
            for (char& c : name)
              c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : '-';
            EXPECT_GT(inner->Page(i)->findChildren<QWidget*>().size(), 1) << name;
            DefaultsScreenshot(sheet, name.c_str());
            ++pages;
          }
        }
      },
      kIdCancel);
  EXPECT_GE(pages, 9);
  EXPECT_EQ(ReadFile(App().settingsPath), before);
}

// The colour and font page's list of what it colours shows its rows whole on each tab's
// page, all of them or twenty and more with the rest a scroll away: the Schematics list
// stopped halfway through "Node Number" in a list of 14 rows and a half.
TEST_F(DefaultPropertiesTest, EachColourListShowsEveryRowWhole) {
  RunDefaultsSheet(
      [&](CPropertySheet2* sheet) {
        for (const char* tab : {"Schematics", "SPICE Files", "Model"}) {
          SCOPED_TRACE(tab);
          CPropertySheet2* inner = ShowDefaultsTab(sheet, tab);
          ASSERT_TRUE(inner);
          CColorFontPage* page = ColourPageOf(inner);
          ASSERT_TRUE(page);
          QListWidget* list = page->ObjectList();
          ASSERT_GT(list->count(), 1);
          // Each row whole or out of sight, whichever way the list is scrolled; a short list
          // shows them all.
          const auto expectNoRowCut = [list](const char* scrolled) {
            // Item rectangles are given in viewport coordinates, so they can be compared directly
            // with this one at any scroll position.
            const QRect view = list->viewport()->rect();
            int inView = 0;
            for (int row = 0; row < list->count(); ++row) {
              const QRect item = list->visualItemRect(list->item(row));
              inView += view.contains(item);
              // Wholly inside or wholly outside both pass; a row that overlaps the edge by a
              // single pixel is neither and fails.
              EXPECT_TRUE(view.contains(item) || !view.intersects(item))
                  << list->item(row)->text().toStdString() << " is cut, scrolled to the " << scrolled;
            }
            // Keeps a list from passing by being tiny. The Model list with its 6 rows must show
            // all 6, while one with 30 rows must show at least 20.
            EXPECT_GE(inView, std::min(list->count(), 20)) << "rows in view, scrolled to the " << scrolled;
          };
          list->scrollToTop();
          expectNoRowCut("top");
          // Both ends are tried because a height that is not a whole number of rows can look right
          // at the top and still cut the first visible row once the last one is aligned with the
          // bottom edge.
          list->scrollToBottom();
          expectNoRowCut("bottom");
          list->scrollToTop();
        }
        CPropertySheet2* inner = ShowDefaultsTab(sheet, "Schematics");
        // Called only to bring the colour page to the front for the picture; the page returned is
        // not needed.
        ColourPageOf(inner);
        DefaultsScreenshot(sheet, "default-properties-schematics-colors");
      },
      kIdCancel);
}

}  // namespace
}  // namespace qv::test_ui
