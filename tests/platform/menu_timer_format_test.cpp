// The last used components at the end of a menu, the drag auto-scroll timer and the
// number format dialog.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "core/number_text.h"
#include "platform/auto_scroll.h"
#include "platform/control_ids.h"
#include "platform/last_used_menu.h"
#include "platform/number_format_dialog.h"
#include "tests/platform/qt_test_support.h"

namespace qv {
namespace {

std::vector<std::string> Texts(const QMenu& menu) {
  std::vector<std::string> texts;
  for (const QAction* a : menu.actions()) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return texts;
}

TEST(LastUsedMenu, TenEntriesAreNumberedOneToNineAndZero) {
  HistoryList list;
  list.Init(10, "COMPONENT_", "", false);
  // Each added entry goes to the front, so adding C10 first and C1 last leaves C1 at the top of
  // the list.
  for (int i = 10; i >= 1; --i) list.Add("C" + std::to_string(i));
  QMenu menu;
  menu.addAction("Resistor")->setData(32000);
  LastUsedMenuState state;
  BuildLastUsedMenu(menu, list, state);
  BuildLastUsedMenu(menu, list, state);  // rebuilt: still one separator and ten items
  const std::vector<std::string> texts = Texts(menu);
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[0], "Resistor");
  EXPECT_EQ(texts[1], "-");
  EXPECT_EQ(texts[2], "&1 C1");
  EXPECT_EQ(texts[10], "&9 C9");
  EXPECT_EQ(texts[11], "&0 C10");
  // Command ids follow the position in the list, counted from 17350: the tenth entry has index 9
  // and so 17359.
  EXPECT_EQ(MenuCommandId(menu.actions()[11]), 17359);

  list.texts[1].clear();  // an empty entry keeps its command id for the others
  BuildLastUsedMenu(menu, list, state);
  EXPECT_EQ(Texts(menu).size(), 11u);
  EXPECT_EQ(MenuCommandId(menu.actions()[3]), 17352);
  // The label and the id part ways after a gap. C3 is the second item shown, so it is labelled 2,
  // but it keeps the id of list index 2, which is 17352.
  EXPECT_EQ(menu.actions()[3]->text(), "&2 C3");
}

TEST(LastUsedMenu, AnEmptyListAddsNoSeparator) {
  HistoryList list;
  list.Init(10, "COMPONENT_", "", false);
  QMenu menu;
  LastUsedMenuState state;
  BuildLastUsedMenu(menu, list, state);
  EXPECT_TRUE(menu.actions().isEmpty());
}

class DragView : public QWidget {
 public:
  // Records a move only while the left button is held, so a recorded point shows that the timer
  // sent a drag and not a plain mouse move.
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) moves.push_back(event->position().toPoint());
  }
  std::vector<QPoint> moves;
};

TEST(AutoScroll, OutsideThePaneTheViewGetsADragMove) {
  DragView view;
  view.resize(200, 100);
  AutoScrollTimer timer;
  // The pane is the left half of a view 200 wide, so the point at x = 150 used below is inside the
  // view and yet outside the pane.
  timer.Start(&view, [] { return QRect(0, 0, 100, 100); });
  EXPECT_TRUE(timer.Running());
  // Tick is called directly with a position, so the test depends neither on the clock nor on the
  // real mouse.
  EXPECT_FALSE(timer.Tick(QPoint(50, 50)));
  EXPECT_FALSE(timer.Tick(QPoint(1, 1)));
  EXPECT_TRUE(timer.Tick(QPoint(0, 50)));  // on the pane's edge counts as outside
  EXPECT_TRUE(timer.Tick(QPoint(150, 50)));
  // The two points inside the pane left no move behind.
  EXPECT_EQ(view.moves, (std::vector<QPoint>{QPoint(0, 50), QPoint(150, 50)}));
  timer.Stop();
  EXPECT_FALSE(timer.Running());
}

TEST(NumberFormatDialog, TheControlsEditTheSpecifierWithALiveSample) {
  NumberFormat format;
  // The specifier is the digit count followed by the format letter. "4E" must therefore show as 4
  // in the spin box with the button for E checked.
  format.SetSpec("4E");
  CNumberFormatDlg dialog(nullptr, format);
  test::WhenModalShows([&dialog](QWidget* d) {
    EXPECT_TRUE(FindControlAs<QRadioButton>(d, 5801)->isChecked());
    EXPECT_EQ(FindControlAs<QSpinBox>(d, 5806)->value(), 4);
    FindControlAs<QRadioButton>(d, 5803)->setChecked(true);
    FindControlAs<QSpinBox>(d, 5806)->setValue(2);
    char expected[50];
    // The expected sample comes from the same formatter with the new digits and letter, so the
    // test checks that the label follows the controls, not how a number is written.
    FormatNumber(expected, sizeof expected, 123456.123456789, 2, 'F', 1);
    EXPECT_EQ(FindControlAs<QLabel>(d, 1217)->text().toStdString(), expected);
    QTest::mouseClick(FindControlAs<QPushButton>(d, kIdOk), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_TRUE(dialog.changed);
  // The dialog edits the format it was given, so the caller's object holds the result after OK.
  EXPECT_STREQ(format.specifier, "2F");
  EXPECT_EQ(format.kind, 'F');
}

}  // namespace
}  // namespace qv
