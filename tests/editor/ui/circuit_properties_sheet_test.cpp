// The Properties sheet of a schematic (Qt's offscreen platform): F10 and a double-click on
// an empty place open it; the User Grids field keeps 1 to 500; Cancel puts back every
// colour changed; OK keeps them; the SPICE dialect follows its radio button.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "app/ui/color_font_page.h"
#include "core/keyed_file.h"
#include "platform/color_chooser.h"
#include "editor/title_block_defaults.h"
#include "editor/ui/circuit_properties_sheet.h"
#include "editor/ui/title_block_page.h"
#include "platform/control_ids.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

class PropertiesSheetTest : public EditingWindowTest {};

// The program's colour page (the sheet's first tab): the class chosen in its list takes
// the colour as a click on the colour's swatch gives it.
void PickClassColour(QTabWidget* pages, const char* name, int colour) {
  auto* page = dynamic_cast<CColorFontPage*>(pages->widget(0));
  ASSERT_TRUE(page);
  page->ObjectList()->setCurrentItem(page->ObjectList()->findItems(name, Qt::MatchExactly).value(0));
  ASSERT_TRUE(page->Colours() && page->Colours()->changed);
  page->Colours()->changed(colour);
}

TEST_F(PropertiesSheetTest, F10OpensTheSheetWhoseGridFieldClampsAndCancelRestores) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  const SchematicStyles before = doc.styles;
  bool shown = false;
  WhenModalShows([&](QWidget* dialog) {
    auto* sheet = dynamic_cast<CircuitPropertiesSheet*>(dialog);
    ASSERT_NE(sheet, nullptr);
    shown = true;
    auto* pages = sheet->findChild<QTabWidget*>("PropertyPages");
    ASSERT_EQ(pages->count(), 5);
    EXPECT_EQ(pages->tabText(0), "Color/Font");
    EXPECT_EQ(pages->tabText(1), "Spice Type");
    EXPECT_EQ(pages->tabText(2), "View");
    EXPECT_EQ(pages->tabText(3), "Title Block");
    EXPECT_EQ(pages->tabText(4), "Tool Bar");
    QLineEdit* grids = sheet->findChild<QLineEdit*>("UserGrids");
    for (const auto& [typed, kept] : {std::pair{"0", "1"}, std::pair{"600", "500"}, std::pair{"25", "25"}}) {
      grids->setText(typed);
      emit grids->editingFinished();
      EXPECT_EQ(grids->text().toStdString(), kept) << typed;
    }
    for (const char* name : {"Wire", "Component", "Node Number"}) PickClassColour(pages, name, 3);
    EXPECT_EQ(doc.styles.wireColor, 3);
    EXPECT_EQ(doc.styles.nodeNumberFont.colour, 3);
    sheet->findChild<QRadioButton*>("PSPICE")->click();
    sheet->reject();
  });
  window->Command(15678);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(doc.styles == before) << "Cancel puts every colour back";
  EXPECT_NE(doc.gridUser, 25);
  EXPECT_EQ(doc.spiceDialect, kDialectNotDetected);

  // A double-click on an empty place opens it too; OK keeps the changes.
  shown = false;
  WhenModalShows([&](QWidget* dialog) {
    auto* sheet = dynamic_cast<CircuitPropertiesSheet*>(dialog);
    ASSERT_NE(sheet, nullptr);
    shown = true;
    PickClassColour(sheet->findChild<QTabWidget*>("PropertyPages"), "Wire", 5);
    sheet->findChild<QLineEdit*>("UserGrids")->setText("40");
    sheet->findChild<QRadioButton*>("SPICE3")->click();
    sheet->accept();
  });
  QTest::mouseDClick(view->Area(), Qt::LeftButton, {}, At(view, {30, 30}));
  ASSERT_TRUE(shown);
  EXPECT_EQ(doc.styles.wireColor, 5);
  EXPECT_EQ(doc.gridUser, 40);
  EXPECT_EQ(doc.spiceDialect, 19603);
  EXPECT_TRUE(doc.modified);
}

// The Title Block page: typed fields and check boxes reach the circuit only with OK;
// Default shows the program's defaults, Set Default makes the page's the defaults.
TEST_F(PropertiesSheetTest, TheTitleBlockPageEditsTheCircuitsTitleBlockOnOk) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  static TitleBlockFields programDefaults;
  programDefaults = TitleBlockFields{{"$name", "Lab", "", "$date", "Page $page"}, 1, 0, 0};
  const TitleBlockDefaultsLink kept = TitleBlockDefaults();
  TitleBlockDefaults().read = [](TitleBlockFields& into) { into = programDefaults; };
  TitleBlockDefaults().write = [](const TitleBlockFields& from) { programDefaults = from; };
  TitleBlockDefaults().macroHelp = [] { return std::string("$NAME\tThe circuit name."); };
  doc.titleBlockFields[0] = "Before";
  const auto edit = [&](bool ok) {
    WhenModalShows([&, ok](QWidget* dialog) {
      auto* sheet = dynamic_cast<CircuitPropertiesSheet*>(dialog);
      ASSERT_NE(sheet, nullptr);
      auto* pages = sheet->findChild<QTabWidget*>("PropertyPages");
      pages->setCurrentIndex(3);
      QWidget* page = pages->currentWidget();
      auto* first = FindControlAs<QLineEdit>(page, kTitleFieldFirst);
      EXPECT_EQ(first->text().toStdString(), "Before");
      EXPECT_EQ(FindControlAs<QPlainTextEdit>(page, kTitleHelp)->toPlainText().toStdString(), "$NAME\tThe circuit name.");
      first->clear();
      QTest::keyClicks(first, "Amplifier $name");
      QTest::keyClicks(FindControlAs<QLineEdit>(page, kTitleFieldFirst + 4), "Rev B");
      QTest::mouseClick(FindControlAs<QCheckBox>(page, kTitleBlockCheck), Qt::LeftButton);
      QTest::mouseClick(FindControlAs<QCheckBox>(page, kTitleBorder), Qt::LeftButton);
      if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"); shots && ok)
        sheet->grab().save(QString(shots) + "/circuit-properties-title-block.png");
      if (ok) sheet->accept();
      else sheet->reject();
    });
    window->Command(15678);
  };
  edit(false);
  EXPECT_EQ(doc.titleBlockFields[0], "Before") << "Cancel leaves the circuit as it was";
  EXPECT_EQ(doc.titleBlock, 0);
  edit(true);
  EXPECT_EQ(doc.titleBlockFields[0], "Amplifier $name");
  EXPECT_EQ(doc.titleBlockFields[4], "Rev B");
  EXPECT_EQ(doc.titleBlock, 1);
  EXPECT_EQ(doc.titleBlockBorder, 1);

  // Default fills the page with the defaults; Set Default keeps the page's as defaults.
  WhenModalShows([&](QWidget* dialog) {
    auto* sheet = dynamic_cast<CircuitPropertiesSheet*>(dialog);
    ASSERT_NE(sheet, nullptr);
    auto* pages = sheet->findChild<QTabWidget*>("PropertyPages");
    pages->setCurrentIndex(3);
    QWidget* page = pages->currentWidget();
    FindControlAs<QPushButton>(page, kTitleDefault)->click();
    EXPECT_EQ(FindControlAs<QLineEdit>(page, kTitleFieldFirst + 1)->text().toStdString(), "Lab");
    EXPECT_TRUE(FindControlAs<QCheckBox>(page, kTitleOneTitle)->isChecked());
    EXPECT_FALSE(FindControlAs<QCheckBox>(page, kTitleBlockCheck)->isChecked());
    FindControlAs<QLineEdit>(page, kTitleFieldFirst + 2)->setText("Checked by");
    FindControlAs<QPushButton>(page, kTitleSetDefault)->click();
    sheet->accept();
  });
  window->Command(15678);
  EXPECT_EQ(programDefaults.fields[2], "Checked by");
  EXPECT_EQ(programDefaults.fields[0], "$name");
  EXPECT_EQ(doc.titleBlockFields[1], "Lab");
  EXPECT_EQ(doc.titleBlockOneTitle, 1);
  TitleBlockDefaults() = kept;
}

}  // namespace
}  // namespace qv::test_ui
