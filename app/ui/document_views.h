#pragma once
// The views of the two circuit document kinds the main window opens: a SPICE text
// document (kind 2) shows its text page in a plain text editor; a schematic (kind 1)
// shows the schematic window of the editor (editor/ui). Both register their document
// templates with the window layer; each view gets its kind's window tool bar here.
#include "platform/doc_frames.h"

class QBoxLayout;
class QPlainTextEdit;
class QToolBar;

namespace qv {

class CTxtDoc;

// Registers the templates of kinds 1 and 2 (CreateDocumentOfKind, CreateFrameAndView).
void RegisterCircuitTemplates();

// The window's own tool bar from its kind's default buttons and side (the layout is the
// view's box, its content already in it): the Select mode button sets the mode; the
// buttons of windows not built yet are there, disabled, with a tip that says so.
// Separators show only between shown buttons; a window with none shown has no bar. A
// double click on the bar's background moves it to the next side of the window.
QToolBar* CreateWindowToolBar(CMDIView& view, QBoxLayout& layout);

// A plain text editor over the document's text page: every edit goes to the page at once
// and marks the document modified.
class CTxtView : public CMDIView {
 public:
  explicit CTxtView(CDoc& document);
  QPlainTextEdit* Editor() const { return edit_; }
  // The page's text into the editor (after a load or a revert).
  void ReloadText();
  void SetReadOnly(bool readOnly);

  void Cut(bool remove) override;
  void Copy() override;
  void Paste() override;
  void Clear() override;
  void SelectAll() override;

  // Caret line and column, both from 1.
  int CaretLine() const;
  int CaretColumn() const;

 private:
  void TextEdited();
  QPlainTextEdit* edit_;
  bool loading_ = false;
};

// The text view of a document, null when it has none.
CTxtView* TextViewOf(CDoc* document);

}  // namespace qv
