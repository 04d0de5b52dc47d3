// File > Schematic to SPICE Text File... on the example schematic, as a user runs it: the
// dialog's choices, the file it writes and the SPICE text window that opens on it.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "circuit/cct_doc.h"
#include "translate/spice_export_settings.h"
#include "translate/ui/spice_export_dialog.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

using SpiceExportWindowTest = MainWindowTest;

TEST_F(SpiceExportWindowTest, TheExampleSchematicExportsAsSpice3TextAndOpens) {
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  {
    BoxAnswerer import(kButtonOk);
    ASSERT_TRUE(Open(circuit));
  }
  ASSERT_TRUE(Enabled(kSpiceExportCommand));
  std::string shownPath;
  bool makeSubcktOff = false;
  WhenModalShows([&](QWidget* dialog) {
    shownPath = FindControlAs<QLineEdit>(dialog, 115)->text().toStdString();
    makeSubcktOff = !FindControlAs<QCheckBox>(dialog, 19617)->isChecked();
    FindControlAs<QRadioButton>(dialog, 19603)->click();  // SPICE3
    FindControlAs<QCheckBox>(dialog, 19608)->setChecked(true);   // Transient
    FindControlAs<QCheckBox>(dialog, 19609)->setChecked(false);  // AC
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kSpiceExportCommand);
  const fs::path written = home.path() / "rc_schematic.CKT";
  EXPECT_EQ(shownPath, written.string());
  EXPECT_TRUE(makeSubcktOff);
  ASSERT_TRUE(fs::exists(written));
  const std::string text = ReadFile(written);
  EXPECT_EQ(text.rfind(circuit.string() + " Transient Analysis\n", 0), 0u) << text;
  for (const char* line : {"\nV1 1 0 1\n", "\nR1 1 OUT 1K\n", "\nC1 OUT 0 100N\n", "\n.PRINT TRAN V(OUT)\n", "\n.TRAN ", "\n.PROBE\n", "\n.END\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.substr(text.size() - 19), ";$SpiceType=SPICE3\n");
  // The written text is open in a SPICE text window that reads it as SPICE3.
  auto* opened = dynamic_cast<CCTDoc*>(GetTopDocument());
  ASSERT_TRUE(opened);
  EXPECT_EQ(fs::path(opened->PathName()), written);
  EXPECT_EQ(opened->spiceDialect, 19603);
}

}  // namespace
}  // namespace qv::test_ui
