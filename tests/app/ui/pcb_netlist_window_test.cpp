// File > Schematic to Printed Circuit Board... on the example schematic, as a user runs
// it: the dialog's format choice and file name, the netlist it writes and the windows that
// open on the netlist and the error file.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>

#include "circuit/cct_doc.h"
#include "libedit/package_library.h"
#include "translate/pcb_netlist.h"
#include "translate/ui/pcb_netlist_dialog.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

using PcbNetlistWindowTest = MainWindowTest;

TEST_F(PcbNetlistWindowTest, TheExampleSchematicWritesAPadsNetlistAndOpensIt) {
  // The example's own components get their footprints from a package library of the test.
  AddPackageLibraryFile((test::TestDataDir() / "translate" / "pcb" / "example.pkg").string());
  ASSERT_EQ(LoadPackageLibraries(), kMsgOk);
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  {
    BoxAnswerer import(kButtonOk);
    ASSERT_TRUE(Open(circuit));
  }
  ASSERT_TRUE(Enabled(kPcbNetlistCommand));
  std::string shownPath, afterPads;
  bool protel1 = false;
  WhenModalShows([&](QWidget* dialog) {
    shownPath = FindControlAs<QLineEdit>(dialog, 1245)->text().toStdString();
    protel1 = FindControlAs<QRadioButton>(dialog, 1240)->isChecked();
    FindControlAs<QRadioButton>(dialog, 1244)->click();  // PADS
    afterPads = FindControlAs<QLineEdit>(dialog, 1245)->text().toStdString();
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
      dialog->grab().save(QString(shots) + "/pcb_netlist_dialog.png");
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kPcbNetlistCommand);
  EXPECT_EQ(shownPath, (home.path() / "rc_schematic.NET").string());
  EXPECT_TRUE(protel1);
  const fs::path written = home.path() / "rc_schematic.ASC";
  EXPECT_EQ(afterPads, written.string());
  ASSERT_TRUE(fs::exists(written));
  std::string text = ReadFile(written);
  std::erase(text, '\r');
  std::string expected = ReadFile(test::TestDataDir() / "translate" / "pcb" / "rc_schematic_pads.asc");
  std::erase(expected, '\r');
  EXPECT_EQ(text, expected);
  // The netlist is on top; the error file with the battery's warning opened before it.
  auto* opened = dynamic_cast<CCTDoc*>(GetTopDocument());
  ASSERT_TRUE(opened);
  EXPECT_EQ(fs::path(opened->PathName()), written);
  std::string errors = ReadFile(home.path() / "rc_schematic.ERR");
  EXPECT_NE(errors.find("Warning 'V1' has no Package"), std::string::npos) << errors;
  // The dialog keeps the format for the next time.
  EXPECT_EQ(PcbNetlistOptions().lastFormatId, 1244);
}

TEST_F(PcbNetlistWindowTest, CancelWritesNothing) {
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  {
    BoxAnswerer import(kButtonOk);
    ASSERT_TRUE(Open(circuit));
  }
  WhenModalShows([&](QWidget* dialog) { FindControlAs<QPushButton>(dialog, kIdCancel)->click(); });
  window->Command(kPcbNetlistCommand);
  EXPECT_FALSE(fs::exists(home.path() / "rc_schematic.NET"));
  EXPECT_FALSE(fs::exists(home.path() / "rc_schematic.ERR"));
}

}  // namespace
}  // namespace qv::test_ui
