// The schematic window's view options on a real X server with real pointer and key events
// (xdotool): the grid styles and a display switch as the server shows them, a grid text
// sent to the text page with a click and Ctrl+B, and the placement outline following the
// pointer in Component mode. Each step is checked in the document and in the pixels the
// server shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "core/document_types.h"
#include "app/main_commands.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "core/state_registry.h"
#include "editor/editor_settings.h"
#include "editor/part_placement.h"
#include "editor/schematic_view_link.h"
#include "editor/view_options.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/main_frame.h"
#include "tests/support/temp_home.h"
#include "tests/support/x11_session.h"
#include "tests/editor/ui/x11/x11_schematic_actions.h"

namespace qv {
namespace {

using test::WaitFor;
using test::XDo;

// Runs one schematic in the real main window under an X server and checks the document together
// with grabbed pixels. SetUp starts the program and leaves the schematic's view in `view`; the
// tests then act on it through HandleCommand or xdotool. Pointer and key events are handled some
// time after xdotool returns, so WaitFor must see their effect before the next step or grab.
// Images from ScreenPixels are compared by Differing, whose counts serve as lower bounds: they
// show that an area changed, not what was drawn there.
class X11ViewOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
    ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
    // The reset comes first, so the engine and the libraries registered below start from empty
    // state and are in place before the main window starts.
    ResetAllState();
    InstallEngine();
    AddShapeLibrary(QV_PROGRAM_DATA_DIR "/Standard.shp");
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
    CDoc* document = NewDocumentOfKind(kWindowSchematic);
    ASSERT_NE(document, nullptr);
    view = SchematicViewOf(document);
    ASSERT_NE(view, nullptr);
    MainWindow::Instance()->Frame()->showMaximized();
    view->Frame()->showMaximized();
    MainWindow::Instance()->Frame()->activateWindow();
    // Maximizing is only a request to the window system, and the new size arrives later. Points
    // worked out before that would miss the drawing.
    ASSERT_TRUE(WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; }));
    test::SyncWithXServer();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped, and in that case there is no main window
    // to end.
    if (!test::XvfbRunning()) return;
    EndMainWindow();
    ResetAllState();
  }
  // What the server shows of the drawing area now.
  QImage ScreenPixels() const {
    test::SyncWithXServer();
    const QPoint at = view->Area()->mapToGlobal(QPoint(0, 0));
    // Window 0 stands for the whole screen, so the grab holds what is really visible at the area's
    // place, including anything lying over it.
    return view->Area()->screen()->grabWindow(0, at.x(), at.y(), view->Area()->width(), view->Area()->height()).toImage();
  }
  static int Differing(const QImage& a, const QImage& b, QRect within = {}) {
    // Images of different sizes have no matching pixels, so all pixels of the first count as
    // different.
    if (a.size() != b.size()) return a.width() * a.height();
    if (within.isNull()) within = a.rect();
    within = within.intersected(a.rect());
    int n = 0;
    // QRect's bottom and right are the last row and column inside it, hence <=. A `within`
    // entirely outside the image becomes empty and gives 0.
    for (int y = within.top(); y <= within.bottom(); ++y)
      for (int x = within.left(); x <= within.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  // With QV_SCREENSHOT_DIR set, the drawing's top left part as the server shows it.
  void Shot(const char* name) const {
    const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    test::SyncWithXServer();
    const QPoint at = view->Area()->mapToGlobal(QPoint(0, 0));
    view->Area()->screen()->grabWindow(0, at.x(), at.y(), 360, 220).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
  }
  CCirView* view = nullptr;
  test::TempHome home;
};

TEST_F(X11ViewOptions, GridStylesAndAViewSwitchOnTheScreen) {
  CCirDoc& doc = view->Doc();
  // The document starts in the style without a grid, and the text is already in the first image,
  // so the first comparison measures the dots alone. Writing to the document directly needs the
  // UpdateView below to repaint.
  doc.gridKind = 17421;
  GridTextRecord& note = *doc.circuit.NewGridText();
  note.text = "GRID TEXT ON THE DRAWING";
  note.x = 12;
  note.y = 8;
  note.page = view->ActiveSchematicPage();
  view->UpdateView(kViewUpdateFull);
  const QImage none = ScreenPixels();
  // The view's commands, as the window bar's Grid arrow and Options > View run them.
  ASSERT_TRUE(view->HandleCommand(17423));
  ASSERT_EQ(doc.gridKind, 17423);
  const QImage bold5 = ScreenPixels();
  EXPECT_GT(Differing(none, bold5), 200) << "the grid's dots are on the screen";
  Shot("schematic-grid-bold5");
  ASSERT_TRUE(view->HandleCommand(17422));
  const QImage dots = ScreenPixels();
  // Both images have a grid here and differ only in the bold points, hence a much lower bound than
  // the 200 for a grid appearing.
  EXPECT_GT(Differing(bold5, dots), 10) << "the bold dots became plain ones";
  Shot("schematic-grid-dots");
  // Grid Text off: the text leaves the screen.
  ASSERT_TRUE(view->HandleCommand(17402));
  EXPECT_GT(Differing(dots, ScreenPixels()), 50);
}

TEST_F(X11ViewOptions, AClickAndCtrlBSendAGridTextToTheTextPage) {
  CCirDoc& doc = view->Doc();
  const int textPage = TextPageForMovedText(doc);
  ASSERT_GE(textPage, 0);
  GridTextRecord& statement = *doc.circuit.NewGridText();
  statement.text = ".TRAN 1n 10n";
  statement.x = 10;
  statement.y = 10;
  statement.page = view->ActiveSchematicPage();
  view->UpdateView(kViewUpdateFull);
  view->SetMode(cirview::kModeSelect);
  // The click goes one unit to the right of the text's origin at (10, 10), so that it lands on the
  // text.
  ASSERT_TRUE(XDo(test::PointerAt(*view, {11, 10})));
  ASSERT_TRUE(XDo({"click", "1"}));
  // The key goes to whichever widget has the keyboard, so Ctrl+B must wait for the focus as well
  // as for the selection.
  ASSERT_TRUE(WaitFor([&] { return statement.style.IsSelected() && view->Area()->hasFocus(); }));
  ASSERT_TRUE(XDo({"key", "ctrl+b"}));
  // Once the list is empty `statement` refers to a record that is gone, so the checks below read
  // the text page instead.
  ASSERT_TRUE(WaitFor([&] { return doc.circuit.gridTexts.empty(); })) << "Ctrl+B moved the text";
  const std::string& text = doc.circuit.pages[static_cast<std::size_t>(textPage)].text->Text();
  EXPECT_NE(text.find(".TRAN 1n 10n"), std::string::npos) << text;
  EXPECT_TRUE(WaitFor([&] { return view->PanePage(view->ActivePane()) == textPage; })) << "the text page is shown";
}

TEST_F(X11ViewOptions, ThePlacementOutlineFollowsTheRealPointer) {
  const ComponentDefinition* resistor = nullptr;
  // The search does not stop at a match: with several definitions of this name the last one is
  // used. The pointer refers into the library, which must stay unchanged while it is the placement
  // component.
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
    for (const ComponentDefinition& d : library.definitions)
      if (d.name == "Resistor") resistor = &d;
  ASSERT_TRUE(resistor && resistor->shape);
  PlacementComponent() = resistor;
  EditorPrefs().componentCursor = true;
  view->SetMode(cirview::kModeComponent);
  ASSERT_TRUE(XDo(test::PointerAt(*view, {40, 30})));
  ASSERT_TRUE(WaitFor([&] { return view->Outline().Shown() && view->Outline().World() == GridPoint{40, 30}; }));
  const QImage first = ScreenPixels();
  // The rectangle follows the outline, so it is taken before the pointer moves on.
  const QRect firstRect = view->Outline().AreaRect(*view);
  ASSERT_TRUE(XDo(test::PointerAt(*view, {20, 12})));
  ASSERT_TRUE(WaitFor([&] { return view->Outline().World() == GridPoint{20, 12}; }));
  const QImage second = ScreenPixels();
  const QRect secondRect = view->Outline().AreaRect(*view);
  // Both places are compared between the same two images: the first must have lost the outline and
  // the second gained it. An outline drawn anew without erasing the old one would fail here.
  EXPECT_GT(Differing(first, second, firstRect), 20) << "the outline left its first place";
  EXPECT_GT(Differing(first, second, secondRect), 20) << "and is drawn at the pointer";
  EXPECT_TRUE(view->Doc().circuit.elements.empty());
  // Shift held hides it; let go, it returns.
  ASSERT_TRUE(XDo({"keydown", "shift"}));
  EXPECT_TRUE(WaitFor([&] { return !view->Outline().Shown(); })) << "Shift hid the outline";
  ASSERT_TRUE(XDo({"keyup", "shift"}));
  EXPECT_TRUE(WaitFor([&] { return view->Outline().Shown(); })) << "it came back";
}

}  // namespace
}  // namespace qv
