#pragma once
#include <functional>
// The text editor control's window: it shows one text page of a circuit document through
// the engine's TextEditor (editor/text_editor.h) in character cells of a fixed-pitch font,
// with ";" comments in the comment colour and the selection inverted, and turns keys,
// mouse and clipboard into the editor's operations. It has no scroll bars of its own: it
// drives the two scroll bars of the pane that shows it.
#include <QWidget>
#include <memory>
#include <string>

#include "core/font_spec.h"
#include "editor/text_editor.h"

class QScrollBar;
class QTimer;

namespace qv {

class CDoc;
class TextBuffer;

// The colours of a text area (colour indexes of the program's colour table).
struct TextAreaColors {
  int text = 0;
  int comment = 2;
  int background = 15;
};

class CTxtEditWnd : public QWidget {
 public:
  // The editor of a page (its control id is the page index + 101).
  CTxtEditWnd(QWidget* parent, TextBuffer& buffer, CDoc* document, int page);
  ~CTxtEditWnd() override;

  TextEditor& Editor() { return *editor_; }
  const TextEditor& Editor() const { return *editor_; }
  int Page() const { return page_; }
  CDoc* Document() const { return document_; }

  // A left click, after the caret went to it, offered to probe mode (installed by the
  // application): true when the click was taken.
  using ProbeClickHook = std::function<bool(CTxtEditWnd& window, Qt::KeyboardModifiers modifiers)>;
  static ProbeClickHook& ProbeClick();
  // A double-click in the document's Help or Info mode (the mode command given); true
  // when taken.
  using ModeDoubleClickHook = std::function<bool(CTxtEditWnd& window, int mode)>;
  static ModeDoubleClickHook& ModeDoubleClick();

  // The pane's scroll bars, which the control sets and reads from now on.
  void AttachScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
  void UpdateScrollBars();
  // The editor's font (a copy of the view's text font) and colours; the window's cells
  // follow the font's line height and character width.
  void SetFontAndRefresh(const FontSpec& font, bool refresh = true);
  void SetColors(const TextAreaColors& colors);
  const TextAreaColors& Colors() const { return colors_; }
  int LineHeight() const { return lineHeight_; }
  int CharWidth() const { return charWidth_; }

  // The clipboard commands and the rest of the control's command map (Undo, Redo, Select
  // All, case, brackets ...); false when refused (read-only) or not the control's.
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  bool Command(int id);
  // Redraws when the page's text changed behind the control (another writer), and while
  // a run goes on (the watch values in comments).
  void RefreshIfChanged();

  // The cell under a point of the window (may lie outside the window's cells).
  void CellAt(const QPoint& point, int& row, int& column) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Changed();
  void AutoScrollTick();
  void PaintRow(class QPainter& painter, int row, const std::string& image);
  void ScrollBarAction(bool vertical, int action);

  std::unique_ptr<TextEditor> editor_;
  CDoc* document_;
  int page_;
  FontSpec fontSpec_;
  TextAreaColors colors_;
  int lineHeight_ = 16;
  int charWidth_ = 8;
  int ascent_ = 12;
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  QTimer* autoScroll_ = nullptr;
  QTimer* changeWatch_ = nullptr;
  bool caretVisible_ = true;
  QTimer* caretBlink_ = nullptr;
  unsigned seenGeneration_ = 0;
  unsigned seenBufferChanges_ = 0;
};

// What a comment's watch call shows: the expression's value in the present solution of
// the current analysis; false when there is no solution or the value cannot be had.
bool WatchValueText(const std::string& expression, std::string& value);

// Which keys the control takes before any other table (its accelerator tables 504 and
// 501), as its command ids; 0 for a key that is not in them.
int TextEditorAcceleratorCommand(int key, Qt::KeyboardModifiers modifiers);


}  // namespace qv
