#pragma once
// Small operations on the controls of the program's dialogs (numbers in edit fields read
// through the expression engine with range checks and written back, one-based combo
// selections, item data of list and combo boxes, list-view selection) and a few control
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
void SetDlgItemDouble(QWidget* dialog, int id, double value);  // "%.8g"
void SetDlgItemFormatted(QWidget* dialog, int id, const char* format, double value);
// The item's text evaluated as a number or expression; the error (when asked for).
double GetDlgItemValue(QWidget* dialog, int id, MessageId* error = nullptr);
// The value is taken only when it evaluates without error within [min, max]; the field
// shows the (possibly unchanged) value again ("%.16g", or the integer).
void ReadDlgItemDoubleInRange(QWidget* dialog, double& value, int id, double min, double max);
void ReadDlgItemIntInRange(QWidget* dialog, int& value, int id, int min, int max);

// ---- Combo and list boxes ----
// Selects entry index - 1; when there is none, the first entry; -1 selects nothing.
void ComboSetSelOneBased(QComboBox* combo, int index);
int ComboGetSelOneBased(const QComboBox* combo);  // selection + 1, or -1
// Adds "1" .. "n", then selects like ComboSetSelOneBased (a negative select leaves it).
void ComboFillNumbers(QComboBox* combo, int n, int select);
int ComboAddStringWithData(QComboBox* combo, const std::string& text, long long data);
long long ComboGetSelectedData(const QComboBox* combo);  // -1 when none
int ComboSelectString(QComboBox* combo, const std::string& text);  // exact match; -1 none
int ListAddStringWithData(QListWidget* list, const std::string& text, long long data);
long long ListGetSelectedData(const QListWidget* list);
int ListGetSelectedText(const QListWidget* list, std::string& text);  // index, -1 none

// A control that is a list box in some dialogs and a combo box in others.
struct ListComboPair {
  QListWidget* list = nullptr;
  QComboBox* combo = nullptr;
};
int ListOrComboAddText(const ListComboPair& pair, const std::string& text);
int ListOrComboAddString(const ListComboPair& pair, const std::string& text, long long data);
long long ListOrComboGetSelectedData(const ListComboPair& pair);

class CMultiSelectListBox : public QListWidget {
 public:
  explicit CMultiSelectListBox(QWidget* parent = nullptr);
  // The selected rows in order; false when nothing is selected.
  bool ReadSelection();
  std::vector<int> selection;
};

// ---- List views (report lists) ----
int ListViewGetFocusedItem(const QTreeWidget* list);
void ListViewSelectItem(QTreeWidget* list, int index);

class CRowSelectListCtrl : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  // A click anywhere on a row selects the whole row, as if on its first column.
  void mousePressEvent(QMouseEvent* event) override;
};

// ---- Edit controls ----
void SelectAllEditText(QLineEdit* edit);
void SelectAllRichText(QTextEdit* edit);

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
