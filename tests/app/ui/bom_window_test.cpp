// File > Bill of Materials... on stored schematics, as a user runs it: the dialog's
// choices, the report it writes, the text window that opens on it and the settings the
// circuit keeps.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <cstdlib>

#include "circuit/cir_doc.h"
#include "translate/bom_settings.h"
#include "translate/ui/bom_dialog.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

using BomWindowTest = MainWindowTest;

// The dialog is modal, so its handler is registered before the command that opens it. The handler
// clicks OK itself, and the checks on the report and the opened window run once the command has
// returned.
TEST_F(BomWindowTest, TheExampleSchematicWritesItsReportAndOpensIt) {
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  {
    // The block limits this answerer to the opening of the circuit, so it is gone before the
    // dialog comes up.
    BoxAnswerer import(kButtonOk);
    ASSERT_TRUE(Open(circuit));
  }
  ASSERT_TRUE(Enabled(kBillOfMaterialsCommand));
  // Filled inside the handler, while the dialog's controls exist, and compared after the command
  // has returned.
  std::string shownPath, order;
  WhenModalShows([&](QWidget* dialog) {
    shownPath = FindControlAs<QLineEdit>(dialog, 115)->text().toStdString();
    order = FindControlAs<QLineEdit>(dialog, 1539)->text().toStdString();
    FindControlAs<QCheckBox>(dialog, 1474)->click();  // hide Unit Cost
    FindControlAs<QRadioButton>(dialog, 1515)->click();  // sort on Value
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
      dialog->grab().save(QString(shots) + "/bom_dialog.png");
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kBillOfMaterialsCommand);
  const fs::path written = home.path() / "rc_schematic.bom";
  EXPECT_EQ(shownPath, written.string());
  EXPECT_EQ(order, "1,2,3,4,5,6,7");
  ASSERT_TRUE(fs::exists(written));
  std::string text = ReadFile(written);
  // Carriage returns are dropped so that the expected texts can use a bare \n.
  std::erase(text, '\r');
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; what follows the file name on that line is left open.
  EXPECT_EQ(text.rfind("Bill of Materials\nrc_schematic.cir ", 0), 0u) << text;
  EXPECT_EQ(text.find("Unit Cost"), std::string::npos) << text;
  // Sorted on the value texts, ignoring case: 1, 100N, 1K.
  const std::size_t c1 = text.find(" C1"), v1 = text.find(" V1"), r1 = text.find(" R1");
  // Checking R1 alone is enough: npos is the largest size_t, so a missing V1 or C1 would fail one
  // of the two comparisons below.
  ASSERT_NE(r1, std::string::npos);
  EXPECT_LT(v1, c1);
  EXPECT_LT(c1, r1);
  auto* opened = dynamic_cast<CCTDoc*>(GetTopDocument());
  ASSERT_TRUE(opened);
  EXPECT_EQ(fs::path(opened->PathName()), written);
}

// Both dialog runs use the same open document. Cancel comes first, while no settings have been
// kept yet, so a zero inUse shows that the sort choice clicked before it was dropped.
TEST_F(BomWindowTest, CancelKeepsNothingAndOkKeepsTheSettingsInTheCircuit) {
  const fs::path circuit = home.path() / "costed.cir";
  fs::copy_file(test::TestDataDir() / "translate" / "bom" / "costed_parts.cir", circuit);
  {
    BoxAnswerer import(kButtonOk);
    ASSERT_TRUE(Open(circuit));
  }
  auto* doc = dynamic_cast<CCirDoc*>(GetTopDocument());
  ASSERT_TRUE(doc);
  std::vector<std::string> userChoices;
  WhenModalShows([&](QWidget* dialog) {
    auto* combo = FindControlAs<QComboBox>(dialog, 1476);
    for (int i = 0; i < combo->count(); ++i) userChoices.push_back(combo->itemText(i).toStdString());
    FindControlAs<QRadioButton>(dialog, 1516)->click();
    FindControlAs<QPushButton>(dialog, kIdCancel)->click();
  });
  window->Command(kBillOfMaterialsCommand);
  EXPECT_EQ(userChoices, (std::vector<std::string>{"<None>", "COST", "POWER"}));
  EXPECT_EQ(LoadBomSettings(*doc).inUse, 0);
  EXPECT_FALSE(fs::exists(home.path() / "costed.bom"));

  WhenModalShows([&](QWidget* dialog) {
    FindControlAs<QComboBox>(dialog, 1476)->setCurrentText("COST");
    FindControlAs<QRadioButton>(dialog, 1516)->click();  // sort on Qty.
    auto* orderEdit = FindControlAs<QLineEdit>(dialog, 1539);
    orderEdit->setText("8,3");  // COST first, then Qty.; everything else hidden
    FindControlAs<QPushButton>(dialog, 1538)->click();
    FindControlAs<QCheckBox>(dialog, 1540)->setChecked(false);  // no report window
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kBillOfMaterialsCommand);
  // Read back from the document, not from the dialog, to show that the circuit itself holds the
  // choices.
  const BomSettings kept = LoadBomSettings(*doc);
  EXPECT_EQ(kept.inUse, 1);
  EXPECT_EQ(kept.userNames[0], "COST");
  // The sort choice is stored as a column id plus kBomSortBase, while the order entries below hold
  // the bare ids.
  EXPECT_EQ(kept.sortColumn, kBomSortBase + kBomQty);
  EXPECT_EQ(kept.order[0], kBomUser1);
  EXPECT_EQ(kept.order[1], kBomQty);
  EXPECT_EQ(kept.columns[kBomType].show, 0);
  std::string text = ReadFile(home.path() / "costed.bom");
  std::erase(text, '\r');
  // Groups by COST only, in increasing size: 0.02 (1), 0.05 (2), 0.1 (2), none (5).
  EXPECT_NE(text.find("COST       Qty. Parts"), std::string::npos) << text;
  // The five parts without a COST share one row, their names joined by commas.
  EXPECT_NE(text.find("R1,R3,R5,C3,V1"), std::string::npos) << text;
  EXPECT_EQ(GetTopDocument(), doc);  // no report window with View Report off
}

}  // namespace
}  // namespace qv::test_ui
