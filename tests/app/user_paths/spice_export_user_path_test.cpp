// File > Schematic to SPICE Text File... on the example RC schematic, the user's whole way:
// the dialog's dialect and analyses chosen with clicks, Enter writes the text (the File
// menu's keys to it are tests/xvfb/spice_export_on_x_test.cpp's); the written SPICE text run by the program
// (`quasivolt rc_schematic.CKT /T`) gives the RC step of the schematic's own run,
// V(OUT) = 1 - exp(-t / RC) with R = 1 kOhm and C = 100 nF, from a discharged capacitor.
#include "tests/app/user_paths/user_path_fixture.h"

#include <QCheckBox>
#include <QRadioButton>
#include <cmath>

#include "translate/ui/spice_export_dialog.h"

namespace qv::test_ui {
namespace {

constexpr int kSpice3 = 19603, kTransient = 19608, kAc = 19609, kFileEdit = 115;

void SetChecked(QWidget* dialog, int id, bool on) {
  auto* box = dynamic_cast<QAbstractButton*>(FindControl(dialog, id));
  ASSERT_TRUE(box) << id;
  if (box->isChecked() != on) UserPathTest::Click(box);
  EXPECT_EQ(box->isChecked(), on) << id;
}

TEST_F(UserPathTest, TheSpiceTextExportedThroughItsDialogRunsLikeTheSchematic) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  BoxAnswerer boxes(kButtonOk);
  std::string shownFile;
  bool shown = false;
  WhenModalShows([&](QWidget* dialog) {
    shown = true;
    ASSERT_EQ(dialog->windowTitle(), "Translate to SPICE");
    shownFile = dynamic_cast<QLineEdit*>(FindControl(dialog, kFileEdit))->text().toStdString();
    Click(FindControl(dialog, kSpice3));
    SetChecked(dialog, kTransient, true);
    SetChecked(dialog, kAc, false);
    test::FocusForInput(FindControl(dialog, kFileEdit));
    Key(Qt::Key_Return);
  });
  view->ActivateFrame();
  window->Command(kSpiceExportCommand);  // File > Schematic to SPICE Text File...
  ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 30000)) << "no export dialog";
  const fs::path written = home.path() / "rc_schematic.CKT";
  EXPECT_EQ(fs::path(shownFile), written);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(written); }, 10000));
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  ExpectRcStepRun(written, 1e3, 2e-3, 10);
}

}  // namespace
}  // namespace qv::test_ui
