/*
 * Reads, writes and colours the controls of dialogs. Text access finds a control by id and tries
 * its widget type in turn; the number readers build on it, evaluate the text and write the
 * accepted or kept value back. Parenthesis colouring takes a colour index for each character from
 * ParenthesisColors and applies it as character formats in a text edit or as input-method
 * attributes in a line edit. Both ways set the one flag of ParenColoringActive while they work,
 * because their own changes could call them again.
 */
#include "platform/dialog_controls.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdio>

#include "core/number_eval.h"
#include "core/number_text.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"
#include "platform/property_sheet.h"

namespace qv {
namespace {

std::string Formatted(const char* format, double value) {
  // The first call only measures. The second may write size + 1 bytes because the terminator lands
  // on the string's own.
  const int size = std::snprintf(nullptr, 0, format, value);
  if (size < 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value);
  return text;
}

}  // namespace

// An id that is not found changes nothing, since casting a null pointer gives null; a combo box
// that is not editable is left alone too.
void SetDlgItemText(QWidget* dialog, int id, const std::string& text) {
  QWidget* control = FindControl(dialog, id);
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) edit->setText(Utf8(text));
  else if (auto* rich = dynamic_cast<QTextEdit*>(control)) rich->setPlainText(Utf8(text));
  else if (auto* combo = dynamic_cast<QComboBox*>(control); combo && combo->isEditable()) combo->setEditText(Utf8(text));
  else if (auto* button = dynamic_cast<QAbstractButton*>(control)) button->setText(Utf8(text));
  else if (auto* label = dynamic_cast<QLabel*>(control)) label->setText(Utf8(text));
}

std::string GetDlgItemText(QWidget* dialog, int id) {
  QWidget* control = FindControl(dialog, id);
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) return edit->text().toStdString();
  if (auto* rich = dynamic_cast<QTextEdit*>(control)) return rich->toPlainText().toStdString();
  if (auto* combo = dynamic_cast<QComboBox*>(control)) return combo->currentText().toStdString();
  if (auto* button = dynamic_cast<QAbstractButton*>(control)) return button->text().toStdString();
  if (auto* label = dynamic_cast<QLabel*>(control)) return label->text().toStdString();
  return {};
}

double GetDlgItemValue(QWidget* dialog, int id, MessageId* error) {
  const std::string text = GetDlgItemText(dialog, id);
  if (!error) return EvaluateNumberTextOrZero(text.c_str());
  *error = kMsgOk;
  return EvaluateNumberText(text.c_str(), error);
}

void ReadDlgItemDoubleInRange(QWidget* dialog, double& value, int id, double min, double max) {
  MessageId error = kMsgOk;
  const double read = GetDlgItemValue(dialog, id, &error);
  // With a value of 5 and a range of 1 to 10, an entry of 20 leaves 5 and the field shows 5 again.
  // An entry that evaluates to NaN fails both comparisons and is dropped as well.
  if (error == kMsgOk && read >= min && read <= max) value = read;
  SetDlgItemText(dialog, id, Formatted("%.16g", value));
}

void ReadDlgItemIntInRange(QWidget* dialog, int& value, int id, int min, int max) {
  MessageId error = kMsgOk;
  const int read = ClampToInt(GetDlgItemValue(dialog, id, &error));
  if (error == kMsgOk && read >= min && read <= max) value = read;
  SetDlgItemText(dialog, id, std::to_string(value));
}

int ListAddStringWithData(QListWidget* list, const std::string& text, long long data) {
  // An item constructed with a list is added to it at once, so the new row is the last one as long
  // as the list does not sort itself.
  auto* item = new QListWidgetItem(Utf8(text), list);
  item->setData(Qt::UserRole, QVariant::fromValue(data));
  return list->count() - 1;
}

long long ListGetSelectedData(const QListWidget* list) {
  const QListWidgetItem* item = list->currentRow() >= 0 ? list->item(list->currentRow()) : nullptr;
  // The current row can be unselected, so both are checked. As -1 stands for no selection, it
  // cannot be told apart as item data.
  return item && item->isSelected() ? item->data(Qt::UserRole).toLongLong() : -1;
}

CMultiSelectListBox::CMultiSelectListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::MultiSelection);
}

bool CMultiSelectListBox::ReadSelection() {
  selection.clear();
  for (int row = 0; row < count(); ++row)
    if (item(row)->isSelected()) selection.push_back(row);
  return !selection.empty();
}

void ListViewSelectItem(QTreeWidget* list, int index) {
  QTreeWidgetItem* item = list->topLevelItem(index);
  if (!item) return;
  item->setSelected(true);
  list->setCurrentItem(item);
  list->scrollToItem(item);
}

void SetUpReportList(QTreeWidget* list, const QStringList& headings) {
  list->setColumnCount(static_cast<int>(headings.size()));
  list->setHeaderLabels(headings);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->header()->setSectionResizeMode(QHeaderView::Interactive);
  // A stretched last column would be cut to the room left, however long its entries.
  list->header()->setStretchLastSection(false);
}

void FitReportColumns(QTreeWidget* list) {
  for (int column = 0; column < list->columnCount(); ++column) list->resizeColumnToContents(column);
}

void CRowSelectListCtrl::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  // Looks the row up near the left edge, at x = 8, so that a click right of the last column, where
  // itemAt finds nothing, still selects the row.
  QTreeWidgetItem* item = itemAt(QPoint(8, event->position().toPoint().y()));
  if (item) ListViewSelectItem(this, indexOfTopLevelItem(item));
}

void SelectAllEditText(QLineEdit* edit) {
  edit->selectAll();
  edit->setCursorPosition(edit->text().size());
}

void KeepRoomForNumber(QLineEdit* edit) {
  const QMargins margins = edit->textMargins() + edit->contentsMargins();
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-1.234567e-12")) + margins.left() +
                        margins.right() + 12);
}

void CSheetEscapeEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // The nearest sheet above the edit is cancelled. Without one Esc does nothing, since it is not
  // passed on to QLineEdit.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* sheet = dynamic_cast<CPropertySheet2*>(w)) {
      sheet->CancelAllPages();
      return;
    }
}

int& ParenColoringActive() {
  static int active = 0;
  return active;
}

// The depth rises before "(" is coloured and falls after ")", so both ends of a pair see the same
// depth: "((a))" gives 1, 2, -1, 2, 1, and depth 12 gives 0. The depth may go below zero: in
// ")(b)" the first ")" leaves it at -1, the "(" only reaches 0 and stays plain, and so does its
// partner.
std::vector<int> ParenthesisColors(const std::string& text) {
  std::vector<int> colors(text.size(), -1);
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
      if (depth > 0) colors[i] = depth % 12;
    } else if (text[i] == ')') {
      if (depth > 0) colors[i] = depth % 12;
      --depth;
    }
  }
  return colors;
}

CParenRichEdit::CParenRichEdit(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(false); }

void CParenRichEdit::Recolor() {
  int& active = ParenColoringActive();
  if (active) return;
  active = 1;
  const QTextCursor saved = textCursor();
  const std::string text = toPlainText().toStdString();
  if (!text.empty()) {
    // Painting is held back so that the plain state in between is not seen.
    setUpdatesEnabled(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat plain;
    plain.setForeground(palette().text());
    plain.setFontWeight(QFont::Normal);
    // Everything becomes plain first, or a parenthesis whose depth has changed to none would keep
    // its old colour and weight.
    cursor.setCharFormat(plain);
    // Positions count characters, the colours bytes: walk the text as characters.
    const QString all = toPlainText();
    // Latin-1 gives one byte for each QChar, with a substitute for what it cannot hold, so an
    // index into the colours is also a document position. In "é(" the parenthesis is at 1 here,
    // but at byte 2 in UTF-8.
    const std::vector<int> colors = ParenthesisColors(all.toLatin1().toStdString());
    for (int i = 0; i < all.size() && i < static_cast<int>(colors.size()); ++i) {
      if (colors[static_cast<std::size_t>(i)] < 0) continue;
      QTextCursor one(document());
      one.setPosition(i);
      one.setPosition(i + 1, QTextCursor::KeepAnchor);
      QTextCharFormat format;
      format.setForeground(ColorTable::Get().Color(colors[static_cast<std::size_t>(i)]));
      format.setFontWeight(QFont::Bold);
      one.setCharFormat(format);
    }
    setTextCursor(saved);
    setUpdatesEnabled(true);
  }
  update();
  active = 0;
}

namespace {

// A line edit draws extra text formats given as input-method attributes, their starts
// counted from the caret; so they are given again whenever the text or the caret moves.
void RecolorLineEdit(QLineEdit* edit) {
  int& active = ParenColoringActive();
  if (active || !edit) return;
  active = 1;
  const std::vector<int> colors = ParenthesisColors(edit->text().toLatin1().toStdString());
  QList<QInputMethodEvent::Attribute> attributes;
  const int caret = edit->cursorPosition();
  for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
    if (colors[static_cast<std::size_t>(i)] < 0) continue;
    QTextCharFormat format;
    format.setForeground(ColorTable::Get().Color(colors[static_cast<std::size_t>(i)]));
    format.setFontWeight(QFont::Bold);
    // With "(a)" and the caret at the end, position 3, the parentheses at 0 and 2 get the starts
    // -3 and -1.
    attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, i - caret, 1, format));
  }
  // The event carries no text, so only formats change. It is sent with an empty list too, which
  // replaces the colours of parentheses since deleted.
  QInputMethodEvent event(QString(), attributes);
  QCoreApplication::sendEvent(edit, &event);
  active = 0;
}

}  // namespace

void ColorParenthesesOf(QLineEdit* edit) {
  QPointer<QLineEdit> guarded(edit);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [guarded] { RecolorLineEdit(guarded); });
  QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [guarded] { RecolorLineEdit(guarded); });
  // Colours the text already in the edit, for which no signal comes.
  RecolorLineEdit(edit);
}

void CParenRichEdit::EnableRecolor() {
  connect(this, &QTextEdit::textChanged, this, [this] { Recolor(); });
  Recolor();
  setLineWrapMode(QTextEdit::WidgetWidth);
}

void CNotifyRichEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The edit has the focus before the owner is told, and the base class handles the press only
    // after the owner's callback returns.
    setFocus();
    if (notify) notify(ControlId(this), 0x700);
  }
  CParenRichEdit::mousePressEvent(event);
}

}  // namespace qv
