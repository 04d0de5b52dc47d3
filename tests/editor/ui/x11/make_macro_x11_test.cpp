// Make Macro on a real X server: a box dragged with the mouse around part of a circuit,
// Ctrl+M, the macro file's name typed into the dialog and Enter. The circuit with the
// macro part, run by the program, prints the same values as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <regex>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/document_types.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "app/ui/file_commands.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/shape_library.h"
#include "core/state_registry.h"
#include "editor/box_operations.h"
#include "editor/make_macro.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/main_frame.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/support/x11_session.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::WaitFor;
using test::XDo;

// Finds the first place where the name stands between white space and is followed by spaces and a
// number with at most one letter behind it, and gives that number as text: " Z  12.5m " yields
// "12.5m" for "Z". An empty string means no match. The name goes into the pattern unescaped, so
// characters special to a regular expression would act as such.
std::string PrintedValue(const std::string& output, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(output, m, std::regex("\\s" + name + " +([-0-9.eE+]+[a-zA-Z]?)\\s"))) return {};
  return m[1];
}

class X11MakeMacro : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but googletest still calls TearDown, which
  // therefore repeats the Xvfb check before it closes a window that was not started.
  void SetUp() override {
    if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
    ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
    ResetAllState();
    InstallEngine();
    AddShapeLibrary(QV_PROGRAM_DATA_DIR "/Standard.shp");
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
  }
  void TearDown() override {
    if (!test::XvfbRunning()) return;
    EndMainWindow();
    ResetAllState();
  }
  // Builds the xdotool arguments that move the pointer to a grid point. The position is worked out
  // anew on each call from the active pane and the window's place on screen, so view must be set
  // and the window laid out first.
  QStringList Global(GridPoint world) const {
    const QPoint p = view->Area()->mapToGlobal(view->WorldToClient(world, view->ActivePane()));
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
  }
  test::TempHome home;
  CCirView* view = nullptr;
};

TEST_F(X11MakeMacro, ABoxDraggedAndCtrlMMakeAMacroThatRunsTheSame) {
  const fs::path circuit = home.path() / "zener_and_led.cir";
  fs::copy_file(test::TestDataDir() / "app" / "zener_and_led.cir", circuit);
  // The reference run, made on the untouched copy before the window opens it.
  const test::ProgramRun before = test::RunProgram(circuit, "/T");
  ASSERT_EQ(before.exitStatus, 0) << before.messages << before.output;
  std::string name = circuit.string();
  CDoc* document = OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
  ASSERT_NE(document, nullptr);
  view = SchematicViewOf(document);
  ASSERT_NE(view, nullptr);
  MainWindow::Instance()->Frame()->showMaximized();
  view->Frame()->showMaximized();
  MainWindow::Instance()->Frame()->activateWindow();
  // Maximising takes effect only as events are handled; pointer positions computed before the area
  // has its size would miss the grid points.
  ASSERT_TRUE(WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; }));
  view->SetMode(cirview::kModeSelect);
  QTest::qWait(200);

  // The box around R2, the LED and its ground; the supply wire crosses its top.
  ASSERT_TRUE(XDo(Global({8, 16})));
  ASSERT_TRUE(XDo({"mousedown", "1"}));
  // The drag passes through two points on the way, with time for the window to handle each move;
  // the last one, 20,24, is the corner opposite 8,16.
  for (GridPoint p : {GridPoint{12, 20}, GridPoint{16, 22}, GridPoint{20, 24}}) {
    ASSERT_TRUE(XDo(Global(p)));
    QTest::qWait(30);
  }
  ASSERT_TRUE(XDo({"mouseup", "1"}));
  ASSERT_TRUE(WaitFor([&] { return HasBox(view->Doc()); }));
  EXPECT_EQ(BoxRect(view->Doc()), (GridRect{8, 16, 20, 24}));

  const fs::path macroFile = home.path() / "Load.MAC";
  ASSERT_TRUE(XDo({"key", "ctrl+m"}));
  QDialog* dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->objectName() == "makeMacroDialog" && dialog->isVisible();
  })) << "Ctrl+M opened no Make Macro dialog";
  auto* edit = dialog->findChild<QLineEdit*>("macroFile");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), (home.path() / "zener_and_led.MAC").string()) << "the proposed name";
  ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
  // The field already holds the proposed name, so it is emptied before the new path is typed.
  ASSERT_TRUE(XDo({"key", "ctrl+a", "BackSpace"}));
  ASSERT_TRUE(XDo({"type", "--delay", "5", QString::fromStdString(macroFile.string())}));
  // Return must not be sent until the whole path has arrived, or the dialog could take a cut-off
  // name.
  ASSERT_TRUE(WaitFor([&] { return edit->text().toStdString() == macroFile.string(); })) << edit->text().toStdString();
  ASSERT_TRUE(XDo({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(macroFile); }));

  const CircuitElement* part = nullptr;
  for (const CircuitElement& e : view->Doc().circuit.elements)
    if (e.MacroBox()) part = &e;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->definition->name, "Load");
  // Only the supply wire crosses the box and the ground lies inside it, so a single pin is left.
  ASSERT_EQ(part->definition->pins.size(), 1u);
  EXPECT_EQ(part->definition->pins[0].name, "Pin1");

  const fs::path changed = home.path() / "with_load_macro.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(view->Doc(), changed.string()), kMsgOk);
  const test::ProgramRun after = test::RunProgram(changed, "/T");
  ASSERT_EQ(after.exitStatus, 0) << after.messages << after.output;
  EXPECT_NE(after.output.find("X1."), std::string::npos) << "the run went through the macro";
  for (const char* value : {"Z", "ISource"}) {
    const std::string a = PrintedValue(before.output, value), b = PrintedValue(after.output, value);
    // Without this check, a value missing from both runs would compare as two equal empty strings.
    // The comparison below is of the printed text, with no tolerance.
    ASSERT_FALSE(a.empty()) << value << before.output;
    EXPECT_EQ(a, b) << value << after.output;
  }
  // The picture is taken only when the variable names a folder; the test's result does not depend
  // on it.
  const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QTest::qWait(150);
    view->Area()->grab().save(QString::fromLocal8Bit(folder) + "/make_macro.png");
  }
}

}  // namespace
}  // namespace qv
