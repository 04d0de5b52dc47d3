#pragma once
// Placing a text in the Shape Editor as a user does: the Text tool, a click on the drawing
// area, and the text typed into the prompt that the click opens.
#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_editor.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/qt_test_support.h"

namespace qv::test {

inline void PlaceTextWithTool(CShapeEditDlg& editor, GridPoint at, const char* text) {
  editor.findChild<QAction*>("Text")->trigger();
  WhenModalShows([text](QWidget* prompt) {
    auto* edit = prompt->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, text);
    PressButton(prompt, kIdOk);
  });
  QTest::mouseClick(editor.Area(), Qt::LeftButton, {}, editor.Area()->ToPixel(at));
}

}  // namespace qv::test
