// The Properties sheet of a schematic (Qt's offscreen platform): F10 and a double-click on
// an empty place open it; the User Grids field keeps 1 to 500; Cancel puts back every
// colour changed; OK keeps them; the SPICE dialect follows its radio button.
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include "core/keyed_file.h"
#include "editor/ui/circuit_properties_sheet.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

class PropertiesSheetTest : public EditingWindowTest {};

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
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Color/Font");
    EXPECT_EQ(pages->tabText(1), "Spice Type");
    EXPECT_EQ(pages->tabText(2), "View");
    QLineEdit* grids = sheet->findChild<QLineEdit*>("UserGrids");
    for (const auto& [typed, kept] : {std::pair{"0", "1"}, std::pair{"600", "500"}, std::pair{"25", "25"}}) {
      grids->setText(typed);
      emit grids->editingFinished();
      EXPECT_EQ(grids->text().toStdString(), kept) << typed;
    }
    auto* objects = sheet->findChild<QListWidget*>("Objects");
    for (const char* name : {"Wire", "Component", "Node Number"}) {
      objects->setCurrentItem(objects->findItems(name, Qt::MatchExactly).value(0));
      sheet->SetSelectedColour(3);
    }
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
    auto* objects = sheet->findChild<QListWidget*>("Objects");
    objects->setCurrentItem(objects->findItems("Wire", Qt::MatchExactly).value(0));
    sheet->SetSelectedColour(5);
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

}  // namespace
}  // namespace qv::test_ui
