// The Style page of Options > Preferences: styles added, renamed, recoloured and deleted
// there are the program's text styles after OK and in the settings file's "Master Style"
// section; Cancel (also after "Default") puts back the list the page found.
#include <QComboBox>

#include "app/settings_file.h"
#include "app/text_styles.h"
#include "app/ui/color_font_page.h"
#include "app/ui/preferences_sheet.h"
#include "platform/color_chooser.h"
#include "platform/property_sheet.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

std::vector<std::string> StyleNamesNow() {
  std::vector<std::string> names;
  for (const TextStyle& style : TextStyleList()) names.push_back(style.name);
  return names;
}

class StylePageTest : public MainWindowTest {
 protected:
  void RunStylePage(const std::function<void(CColorFontPage*)>& action, int button) {
    WhenModalShows([&](QWidget* dialog) {
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      CColorFontPage* page = nullptr;
      for (int i = 0; i < sheet->PageCount(); ++i)
        if (sheet->Page(i)->Caption() == "Style") {
          sheet->SetActivePage(i);
          QApplication::processEvents();
          page = dynamic_cast<CColorFontPage*>(sheet->Page(i));
        }
      EXPECT_TRUE(page);
      if (page) action(page);
      sheet->Button(button)->click();
    });
    window->Command(kPreferencesCommand);
  }
  static void ClickStyleButton(CColorFontPage* page, int id) { FindControlAs<QPushButton>(page, id)->click(); }
  static QLineEdit* StyleName(CColorFontPage* page) { return FindControlAs<QLineEdit>(page, 1664); }
};

TEST_F(StylePageTest, AddRenameRecolourAndDeleteAreTakenAndSaved) {
  RunStylePage(
      [](CColorFontPage* page) {
        EXPECT_EQ(page->RowCount(), 9);
        EXPECT_EQ(StyleName(page)->text(), "Normal");
        ClickStyleButton(page, 1665);
        ClickStyleButton(page, 1665);
        ASSERT_EQ(page->RowCount(), 11);
        EXPECT_EQ(page->SelectedRow(), 10);
        EXPECT_EQ(page->Row(9).name, "New Style");
        EXPECT_EQ(page->Row(10).name, "New Style");
        // The last one renamed (a comma in the name) and coloured.
        QTest::keyClicks(StyleName(page), ", Mine");
        EXPECT_EQ(page->ObjectList()->item(10)->text(), "New Style, Mine");
        page->Colours()->Swatch(9)->click();
        // "Big" deleted: the row before it is selected.
        page->ObjectList()->setCurrentRow(1);
        ClickStyleButton(page, 1666);
        EXPECT_EQ(page->SelectedRow(), 0);
        EXPECT_EQ(StyleName(page)->text(), "Normal");
      },
      kIdOk);
  const std::vector<std::string> names = StyleNamesNow();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[1], "Small");
  EXPECT_EQ(names[9], "New Style, Mine");
  EXPECT_EQ(TextStyleList()[9].font.colour, 9);
  const std::string saved = ReadFile(App().settingsPath);
  EXPECT_NE(saved.find("Style=StyleName=\"New Style, Mine\",Height="), std::string::npos) << saved;
  EXPECT_EQ(saved.find("StyleName=\"Big\""), std::string::npos);
  // A restart reads the whole name back.
  RestoreDefaultTextStyles();
  LoadSettings();
  EXPECT_EQ(StyleNamesNow(), names);
}

TEST_F(StylePageTest, CancelAfterDefaultPutsBackTheListThePageFound) {
  TextStyle mine;
  mine.name = "Mine";
  mine.font = TextStyleList()[0].font;
  mine.font.colour = 5;
  AddTextStyle(mine);
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string before = ReadFile(App().settingsPath);
  const std::vector<std::string> found = StyleNamesNow();
  RunStylePage(
      [](CColorFontPage* page) {
        ClickStyleButton(page, kCommandLoadDefaults);
        EXPECT_EQ(page->RowCount(), 9);
        page->Colours()->Swatch(3)->click();
        QTest::keyClicks(StyleName(page), "X");
      },
      kIdCancel);
  EXPECT_EQ(StyleNamesNow(), found);
  EXPECT_EQ(TextStyleList().back().font.colour, 5);
  EXPECT_EQ(ReadFile(App().settingsPath), before);
}

TEST_F(StylePageTest, DeletingEveryStyleDisablesTheNameAndFontControls) {
  RunStylePage(
      [](CColorFontPage* page) {
        while (page->RowCount() > 0) ClickStyleButton(page, 1666);
        EXPECT_FALSE(StyleName(page)->isEnabled());
        EXPECT_FALSE(FindControl(page, kFontFaceCombo)->isEnabled());
        ClickStyleButton(page, 1666);  // nothing selected: nothing happens
        EXPECT_EQ(page->RowCount(), 0);
        // The style list of the font controls follows the edited list.
        EXPECT_EQ(page->StyleCombo()->count(), 1);
      },
      kIdOk);
  EXPECT_TRUE(TextStyleList().empty());
  EXPECT_NE(ReadFile(App().settingsPath).find("[Master Style]"), std::string::npos);
}

}  // namespace
}  // namespace qv::test_ui
