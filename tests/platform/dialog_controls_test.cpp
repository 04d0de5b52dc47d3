// Numbers in edit fields, one-based combo selections, list data and the colouring of
// matching parentheses.
#include "platform/dialog_controls.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>

#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/property_sheet.h"

namespace qv {
namespace {

// The edit is a child of the dialog, which deletes it. Member order matters: dialog must be built
// before edit takes its address as parent. Id 1205 is what the readers below look the field up by.
struct EditDialog {
  QWidget dialog;
  QLineEdit* edit = new QLineEdit(&dialog);
  EditDialog() { SetControlId(edit, 1205); }
};

TEST(DialogNumbers, ValuesAreTakenOnlyWithinTheirRange) {
  EditDialog d;
  double value = 5;
  d.edit->setText("1k");
  // The k suffix scales by a thousand, so "1k" is read as 1000, inside 0 to 10000. The field is
  // then rewritten in plain digits, which also shows the user the value that was taken.
  ReadDlgItemDoubleInRange(&d.dialog, value, 1205, 0, 10000);
  EXPECT_EQ(value, 1000);
  EXPECT_EQ(d.edit->text(), "1000");
  d.edit->setText("20k");  // out of range: the old value comes back
  ReadDlgItemDoubleInRange(&d.dialog, value, 1205, 0, 10000);
  EXPECT_EQ(value, 1000);
  EXPECT_EQ(d.edit->text(), "1000");
  d.edit->setText("x+");  // not a number
  ReadDlgItemDoubleInRange(&d.dialog, value, 1205, 0, 10000);
  EXPECT_EQ(d.edit->text(), "1000");

  int count = 7;
  d.edit->setText("2.9");
  // An integer read drops the fraction instead of rounding: 2.9 gives 2, and the field follows.
  ReadDlgItemIntInRange(&d.dialog, count, 1205, 0, 10);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(d.edit->text(), "2");
  SetDlgItemText(&d.dialog, 1205, "250m");
  EXPECT_EQ(d.edit->text(), "250m");
  MessageId error = 0;
  // Unlike the range readers this one takes no range. It reads the m suffix as a thousandth, so
  // "250m" is 0.25, and a good number leaves error at 0.
  EXPECT_EQ(GetDlgItemValue(&d.dialog, 1205, &error), 0.25);
  EXPECT_EQ(error, 0);
}

TEST(DialogLists, AMultiSelectListReadsItsSelectionInOrder) {
  CMultiSelectListBox multi;
  for (const char* name : {"a", "b", "c"}) multi.addItem(name);
  // With nothing selected the call returns false; otherwise it fills selection with zero-based
  // rows, lowest first.
  EXPECT_FALSE(multi.ReadSelection());
  multi.item(0)->setSelected(true);
  multi.item(2)->setSelected(true);
  EXPECT_TRUE(multi.ReadSelection());
  EXPECT_EQ(multi.selection, (std::vector<int>{0, 2}));
}

TEST(DialogLists, ARowSelectListSelectsTheRowClicked) {
  CRowSelectListCtrl list;
  list.setColumnCount(2);
  for (int i = 0; i < 3; ++i) list.addTopLevelItem(new QTreeWidgetItem(QStringList{"row", "value"}));
  list.resize(300, 200);
  list.show();
  const QRect second = list.visualItemRect(list.topLevelItem(1));
  // Only the y comes from the row. The x of 250 lies far to the right of the first column's text
  // in a 300 wide list, so the click has to count for the whole row.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(250, second.center().y()));
  EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), 1);
  EXPECT_TRUE(list.topLevelItem(1)->isSelected());
}

TEST(DialogEdits, EscInASheetEditCancelsTheSheet) {
  CPropertySheet2 sheet("Sheet", nullptr);
  auto* page = new CPropertyPage2(1, "Page");
  auto* edit = new CSheetEscapeEdit(page);
  sheet.AddPage(page);
  sheet.show();
  // The key goes to the edit, not the sheet, so the count of one proves the edit hands Esc on.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(sheet.cancelled, 1);
}

TEST(Parentheses, MatchingPairsShareAColour) {
  // One entry per character: a parenthesis gets its nesting depth, counted from 1, and a closing
  // one the depth of its partner. Other characters get -1, as V and 1 do here.
  EXPECT_EQ(ParenthesisColors("((V1))"), (std::vector<int>{1, 2, -1, -1, 2, 1}));
  // An unmatched ")" takes the depth below zero: what follows stays plain.
  EXPECT_EQ(ParenthesisColors(")(a)"), (std::vector<int>{-1, -1, -1, -1}));
  std::string deep(13, '(');
  EXPECT_EQ(ParenthesisColors(deep).back(), 1);  // 13 mod 12

  CParenRichEdit edit;
  edit.EnableRecolor();
  edit.setPlainText("V((A))");
  const QTextBlock block = edit.document()->firstBlock();
  // Fragments hold document positions, so the block's start is added to the offset.
  auto colourAt = [&block](int position) {
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().contains(block.position() + position)) return it.fragment().charFormat();
    // A position in no fragment gives a default format, which is not bold: a check for bold then
    // fails, but a check for not bold would pass.
    return QTextCharFormat();
  };
  EXPECT_EQ(colourAt(1).foreground().color(), ColorTable::Get().Color(1));
  EXPECT_EQ(colourAt(2).foreground().color(), ColorTable::Get().Color(2));
  EXPECT_EQ(colourAt(2).fontWeight(), QFont::Bold);
  EXPECT_NE(colourAt(3).fontWeight(), QFont::Bold);
  EXPECT_EQ(ParenColoringActive(), 0);
}

}  // namespace
}  // namespace qv
