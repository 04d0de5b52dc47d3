#pragma once
// The program's main window started offscreen with a schematic opened from a file, for
// the tests of the schematic window.
#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>

#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_table.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {

class SchematicWindowTest : public MainWindowTest {
 protected:
  // Opens a copy of a circuit file of the test data and sizes its window.
  CCirView* OpenSchematic(const std::string& dataName = "editor/fixture.cir", QSize size = QSize(800, 600)) {
    const fs::path path = home.path() / fs::path(dataName).filename();
    fs::copy_file(test::TestDataDir() / dataName, path, fs::copy_options::overwrite_existing);
    {
      BoxAnswerer imports(kButtonOk);  // the circuit's own shapes go to the import libraries
      document = Open(path);
    }
    if (!document) return nullptr;
    view = SchematicViewOf(document);
    if (!view) return nullptr;
    if (QMdiSubWindow* frame = view->Frame()) {
      frame->showNormal();
      frame->resize(size);
    }
    QApplication::processEvents();
    view->RecalcLayout();
    return view;
  }
  QImage Pane(int pane = kPaneBottomRight) { return view->PaneImage(pane).copy(); }
  QColor Color(int index) { return ColorTable::Get().Color(index); }
  CCirDoc& Doc() { return view->Doc(); }

  CDoc* document = nullptr;
  CCirView* view = nullptr;
};

}  // namespace qv::test_ui
