// Edit > Make Macro on the example RC schematic, the user's whole way: R1 boxed with a
// mouse drag, Ctrl+M, the macro file's name typed into the dialog and OK; the circuit,
// its R1 now inside the macro, saved with Ctrl+S and run by the program
// (`quasivolt rc_schematic.cir /T`) gives the RC step of R1 = 1 kOhm and C1 = 100 nF.
#include "tests/app/user_paths/user_path_fixture.h"

#include <QDialogButtonBox>

#include "editor/make_macro.h"

namespace qv::test_ui {
namespace {

TEST_F(UserPathTest, AMacroMadeOfTheBoxedResistorRunsLikeTheResistor) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  BoxAnswerer boxes(kButtonOk);
  view->SetMode(cirview::kModeSelect);
  test::FocusForInput(view->Area());
  // R1 lies from 8,6 to 14,6: the box around it, dragged over empty places.
  test::DragMouse(view->Area(), At(view, {7, 3}), At(view, {15, 9}));
  window->OnIdle();
  ASSERT_TRUE(window->Action(kMakeMacroCommand)->isEnabled()) << "the drag boxed nothing";

  const fs::path macroFile = home.path() / "RMAC.MAC";
  bool shown = false;
  WhenModalShows([&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("macroFile");
    ASSERT_TRUE(edit) << "no Make Macro dialog";
    shown = true;
    Type(edit, QString::fromStdString(macroFile.string()));
    Click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
  });
  MainKey(Qt::Key_M, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 60000));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(macroFile); }, 60000));
  int resistors = 0, macros = 0;
  for (const CircuitElement& e : view->Doc().circuit.elements) {
    resistors += e.kind == kElementPart && e.definition && e.definition->name.find("Resistor") != std::string::npos;
    macros += e.MacroBox() != nullptr;
  }
  EXPECT_EQ(resistors, 0) << "R1 went into the macro";
  EXPECT_EQ(macros, 1);

  const fs::path saved = home.path() / "rc_schematic.cir";
  ASSERT_TRUE(Save(view, saved, "RMAC")) << test::ReadFileText(saved);
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  ExpectRcStepRun(saved, 1e3, 2e-3, 10);
}

}  // namespace
}  // namespace qv::test_ui
