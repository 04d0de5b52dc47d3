#pragma once
// Small operations on the controls of the program's dialogs (numbers in edit fields read
// through the expression engine with range checks and written back, item data of list
// boxes, list-view selection) and a few control
// classes: a multi-selection list, an edit whose Esc cancels its sheet, a list view that
// selects a whole row on a click, and text edits that colour matching parentheses.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

// ---- Numbers in edit fields (the control with the id in the dialog) ----
void SetDlgItemText(QWidget* dialog, int id, const std::string& text);
std::string GetDlgItemText(QWidget* dialog, int id);
// The item's text evaluated as a number or expression; the error (when asked for).
double GetDlgItemValue(QWidget* dialog, int id, MessageId* error = nullptr);
// The value is taken only when it evaluates without error within [min, max]; the field
// shows the (possibly unchanged) value again ("%.16g", or the integer).
void ReadDlgItemDoubleInRange(QWidget* dialog, double& value, int id, double min, double max);
void ReadDlgItemIntInRange(QWidget* dialog, int& value, int id, int min, int max);

// ---- List boxes ----
int ListAddStringWithData(QListWidget* list, const std::string& text, long long data);
long long ListGetSelectedData(const QListWidget* list);

class CMultiSelectListBox : public QListWidget {
 public:
  explicit CMultiSelectListBox(QWidget* parent = nullptr);
  // The selected rows in order; false when nothing is selected.
  bool ReadSelection();
  std::vector<int> selection;
};

// ---- List views (report lists) ----
void ListViewSelectItem(QTreeWidget* list, int index);
// A list of rows in columns under a header: no tree lines, a click selects the whole row,
// the user may drag a column's edge.
void SetUpReportList(QTreeWidget* list, const QStringList& headings);
// Each column as wide as its widest entry or its heading (after the rows are filled).
void FitReportColumns(QTreeWidget* list);

class CRowSelectListCtrl : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  // A click anywhere on a row selects the whole row, as if on its first column.
  void mousePressEvent(QMouseEvent* event) override;
};

// ---- Edit controls ----
void SelectAllEditText(QLineEdit* edit);
// Keeps room for a number such as "-1.234567e-12" in the edit: a layout squeezes edits
// in a grid of rows to a few pixels when the dialog is not wide.
void KeepRoomForNumber(QLineEdit* edit);

// Esc cancels the sheet that holds the edit's page.
class CSheetEscapeEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class CInPlaceEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
};

// Set while a parenthesis edit recolours (its own formatting changes do not recurse).
int& ParenColoringActive();

// Matching parentheses share a colour: the pair at depth d takes colour index d mod 12 and
// bold; an unmatched ")" and what follows it at depth 0 stay plain.
class CParenRichEdit : public QTextEdit {
 public:
  explicit CParenRichEdit(QWidget* parent = nullptr);
  virtual void Recolor();
  // Recolours on every change and wraps at the window edge.
  void EnableRecolor();
};

// Tells its owner of right clicks (the control id and notification 0x700).
class CNotifyRichEdit : public CParenRichEdit {
 public:
  using CParenRichEdit::CParenRichEdit;
  std::function<void(int id, int code)> notify;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// A one-line edit (the analysis limits' expression cells) whose matching parentheses are
// coloured and bold as in CParenRichEdit, kept up as the text and the caret change.
void ColorParenthesesOf(QLineEdit* edit);

// The colour index of each character of a text (-1 plain), as Recolor paints it.
std::vector<int> ParenthesisColors(const std::string& text);

}  // namespace qv
