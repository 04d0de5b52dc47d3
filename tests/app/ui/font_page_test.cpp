// The program's font chooser page: what OK stores into the FontSpec (face, style, size;
// never the colour or the rotation), what Cancel leaves, and the Preferences sheet's
// Status Bar page giving the main status bar its font and panes.
#include <QComboBox>

#include "app/ui/font_page.h"
#include "app/ui/preferences_sheet.h"
#include "core/font_records.h"
#include "core/key_writers.h"
#include "platform/font_conversions.h"
#include "platform/property_sheet.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class FontPageTest : public MainWindowTest {
 protected:
  // Runs a sheet holding the font page alone on the font record (as the program's sheets
  // hold it beside their other pages); the action sets the controls, then the button ends it.
  bool ChooseFont(FontSpec& spec, const std::function<void(QWidget*)>& action, int button) {
    WhenModalShows([&](QWidget* dialog) {
      action(dialog);
      FindControlAs<QPushButton>(dialog, button)->click();
    });
    CPropertySheet2 sheet("Font", nullptr, window->Frame());
    auto* page = new CFontPage(15686, "Font", true);
    page->SetFont(&spec);
    sheet.AddPage(page);
    return sheet.DoModal() == kIdOk;
  }
  static void Choose(QWidget* dialog, const char* face, int style, const char* points) {
    FindControlAs<QComboBox>(dialog, kFontFaceCombo)->setEditText(face);
    FindControlAs<QComboBox>(dialog, kFontStyleCombo)->setCurrentIndex(style);
    FindControlAs<QComboBox>(dialog, kFontSizeCombo)->setEditText(points);
  }
};

TEST_F(FontPageTest, OkStoresFaceStyleAndSizeAndKeepsColourAndRotation) {
  FontSpec spec;
  SetDefaultFont(spec);
  spec.colour = 9;
  spec.style = kFontRotate90;
  ASSERT_TRUE(ChooseFont(spec, [](QWidget* dialog) {
    Choose(dialog, "Courier New", 3, "20");  // Bold Italic
    FindControlAs<QCheckBox>(dialog, kFontUnderlineBox)->click();
  }, kIdOk));
  EXPECT_EQ(FontFaceTable().at(spec.faceIndex), "Courier New");
  EXPECT_EQ(spec.style, kFontBold | kFontItalic | kFontUnderline | kFontRotate90);
  EXPECT_EQ(spec.height, PointSizeToFontHeight(20));
  EXPECT_EQ(spec.colour, 9);
}

TEST_F(FontPageTest, CancelLeavesTheFontAsItWas) {
  FontSpec spec;
  SetDefaultFont(spec);
  const FontSpec before = spec;
  EXPECT_FALSE(ChooseFont(spec, [](QWidget* dialog) { Choose(dialog, "Courier New", 1, "30"); }, kIdCancel));
  EXPECT_EQ(spec, before);
}

TEST_F(FontPageTest, SizesBeyondTheRangeAreHeldAtItsEnds) {
  FontSpec spec;
  SetDefaultFont(spec);
  ASSERT_TRUE(ChooseFont(spec, [](QWidget* dialog) { Choose(dialog, "Arial", 0, "500"); }, kIdOk));
  EXPECT_EQ(spec.height, -96);
}

TEST_F(FontPageTest, TheStatusBarPageGivesTheMainStatusBarItsFontAndPanes) {
  CMainFrame* frame = window->Frame();
  ASSERT_TRUE(frame->StatusBar());
  Preferences().statusBarShowTime = 0;
  WhenModalShows([](QWidget* dialog) {
    auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
    ASSERT_TRUE(sheet);
    for (int i = 0; i < sheet->PageCount(); ++i)
      if (sheet->Page(i)->Caption() == "Status Bar") sheet->SetActivePage(i);
    QApplication::processEvents();
    Choose(sheet->ActivePage(), "Courier New", 1, "14");
    FindControlAs<QCheckBox>(sheet->ActivePage(), 18418)->click();  // Time
    sheet->Button(kIdOk)->click();
  });
  window->Command(kPreferencesCommand);
  const FontSpec& chosen = Preferences().displayStyles[0];
  EXPECT_EQ(FontFaceTable().at(chosen.faceIndex), "Courier New");
  EXPECT_EQ(chosen.style, kFontBold);
  EXPECT_EQ(Preferences().statusBarShowTime, 1);
  EXPECT_TRUE(frame->clockOption);
  EXPECT_TRUE(frame->StatusBar()->font().bold());
  EXPECT_NE(ReadFile(App().settingsPath).find("Status Bar Show Time=Yes"), std::string::npos);
}

}  // namespace
}  // namespace qv::test_ui
