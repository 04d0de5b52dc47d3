#pragma once
// The main window with the program's own symbol library loaded and a new schematic in
// it, for the tests that draw with the mouse.
#include <QMdiSubWindow>
#include <QTest>

#include "circuit/shape_library.h"
#include "editor/part_placement.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/view_coordinates.h"
#include "platform/doc_frames.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {

class EditingWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
    AddShapeLibrary(QV_PROGRAM_DATA_DIR "/Standard.shp");
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    window = MainWindow::Instance();
    Preferences().quitWarning = 0;
  }
  // A new schematic window of the given size; the view is returned.
  CCirView* NewSchematic(QSize size = QSize(900, 650)) {
    CDoc* document = CreateDocumentOfKind(kWindowSchematic, "untitled");
    if (!document) return nullptr;
    CCirView* view = SchematicViewOf(document);
    if (!view) return nullptr;
    if (QMdiSubWindow* frame = view->Frame()) {
      frame->showNormal();
      frame->resize(size);
    }
    QApplication::processEvents();
    view->RecalcLayout();
    view->SetMode(cirview::kModeSelect);
    return view;
  }
  static const ComponentDefinition* Component(const std::string& name) {
    for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
      for (const ComponentDefinition& d : library.definitions)
        if (d.name == name) return &d;
    return nullptr;
  }
  // The client point of a world point in the view's active pane.
  static QPoint At(CCirView* view, GridPoint world) { return view->WorldToClient(world, view->ActivePane()); }
  static void Press(CCirView* view, GridPoint world, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(view->Area(), b, m, At(view, world));
  }
  static void MoveTo(CCirView* view, GridPoint world, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(At(view, world)), view->Area()->mapToGlobal(QPointF(At(view, world))),
                     Qt::NoButton, held, m);
    QApplication::sendEvent(view->Area(), &move);
  }
  static void Release(CCirView* view, GridPoint world, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseRelease(view->Area(), b, m, At(view, world));
  }
  // A drag with the left button in steps of one grid unit along both axes.
  static void Drag(CCirView* view, GridPoint from, GridPoint to, Qt::KeyboardModifiers m = {}) {
    Press(view, from, m);
    GridPoint p = from;
    while (!(p == to)) {
      p.x += (to.x > p.x) - (to.x < p.x);
      p.y += (to.y > p.y) - (to.y < p.y);
      MoveTo(view, p, Qt::LeftButton, m);
    }
    Release(view, to, m);
  }
  static std::vector<CircuitElement*> Elements(CCirView* view, int kind) {
    std::vector<CircuitElement*> out;
    for (CircuitElement& e : view->Doc().circuit.elements)
      if (e.kind == kind) out.push_back(&e);
    return out;
  }
};

}  // namespace qv::test_ui
