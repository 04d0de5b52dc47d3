#pragma once
// Real mouse and key input on a dialog's controls, found by their control ids.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "platform/control_ids.h"

namespace qv::test {

// A click near the left end of the control (on a check box or radio button: its box).
inline void ClickControl(QWidget* dialog, int id) {
  QWidget* control = FindControl(dialog, id);
  ASSERT_TRUE(control) << id;
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(6, control->height() / 2));
}

// Types the text over the whole contents of an edit field.
inline void TypeIntoControl(QWidget* dialog, int id, const char* text) {
  auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, id));
  ASSERT_TRUE(edit) << id;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Types the text over an edit field and ends the edit, as leaving the field does.
inline void EnterIntoControl(QWidget* dialog, int id, const char* text) {
  auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, id));
  ASSERT_TRUE(edit) << id;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  emit edit->editingFinished();
}

// Presses a button as its shortcut or default-button key would (no pointer).
inline void PressButton(QWidget* dialog, int id) {
  auto* button = FindControlAs<QAbstractButton>(dialog, id);
  ASSERT_TRUE(button) << id;
  button->click();
}

// The text of an edit field, or "(no control)".
inline std::string ControlText(QWidget* dialog, int id) {
  if (auto* edit = FindControlAs<QLineEdit>(dialog, id)) return edit->text().toStdString();
  return "(no control)";
}

// Every tab of the window's tab row in view, none behind the row's scroll arrows.
inline void ExpectEveryTabInView(QWidget* window) {
  auto* tabs = window->findChild<QTabBar*>();
  ASSERT_TRUE(tabs);
  for (int i = 0; i < tabs->count(); ++i)
    EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)))
        << tabs->tabText(i).toStdString() << " out of the tab row " << tabs->width() << " wide";
}

// Every entry of a list in columns reads whole: its column is wider than its text (with
// the few pixels of margin an item is drawn with).
inline void ExpectColumnsReadWhole(QTreeWidget* list) {
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->isHeaderHidden()) << "the columns are named";
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int column = 0; column < list->columnCount(); ++column) {
      const int needed = QFontMetrics(item->font(column)).horizontalAdvance(item->text(column)) + 4;
      EXPECT_GE(list->columnWidth(column), needed) << "'" << item->text(column).toStdString() << "' in column " << column;
    }
  }
}

}  // namespace qv::test
