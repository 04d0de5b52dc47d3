/*
 * Presents one text page as a grid of equal character cells. Key, mouse and scroll bar events are
 * turned into calls on the TextEditor, which keeps caret, selection and scroll position, and
 * painting draws the rows it renders. After acting on the editor, the handlers call Changed, which
 * notes the editor's generation and the buffer's change count, sets the scroll bars and repaints.
 * RefreshIfChanged compares those notes on a timer, so changes to the buffer from elsewhere also
 * reach the screen. SetFontAndRefresh sets the cell size that painting and hit testing divide by,
 * so the constructor runs it before either can happen.
 */
#include "editor/ui/text_edit_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/color_table.h"
#include "core/number_format.h"
#include "core/text_buffer.h"
#include "editor/comment_text.h"
#include "editor/text_definitions.h"
#include "expr/run_data.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/doc_frames.h"
#include "platform/font_conversions.h"
#include "platform/main_frame.h"
#include "plot/watch_values.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

// The Help and Info mode commands of the document's window.
constexpr int kTextModeHelp = 17567;
constexpr int kTextModeInfo = 17580;

// Colour table row in which PaintRow draws a watch call together with its value.
constexpr int kWatchValueColor = 9;
// Interval at which a held drag is repeated while the mouse stands still.
constexpr int kAutoScrollMs = 500;

QColor ColorOf(int index) {
  const ColorRef c = index >= 0 && index < kColorTableRows ? qv::Colors().rows[static_cast<std::size_t>(index)].color : 0;
  return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// The page's bytes are 8-bit characters: the clipboard's text is taken and given as Latin-1.
QString ClipboardTextOf(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

}  // namespace

// Returns the command for a key, or 0 when the key is not in the tables. Modifiers must match
// exactly: Ctrl+C copies, but Ctrl+Shift+C gives 0. Both the shortcut override and keyPressEvent
// ask this function, so the two agree on which keys the control claims.
int TextEditorAcceleratorCommand(int key, Qt::KeyboardModifiers modifiers) {
  using namespace editor_cmd;
  // Other flags, such as the keypad one, are masked off; otherwise a keypad arrow would fail the
  // exact comparisons below.
  const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool none = m == Qt::NoModifier, ctrl = m == Qt::ControlModifier, shift = m == Qt::ShiftModifier,
             alt = m == Qt::AltModifier;
  switch (key) {
    // Table 504: the editing keys.
    case Qt::Key_C: return ctrl ? kCopy : 0;
    case Qt::Key_X: return ctrl ? kCut : 0;
    case Qt::Key_V: return ctrl ? kPaste : 0;
    case Qt::Key_Insert: return ctrl ? kCopy : shift ? kPaste : 0;
    case Qt::Key_Delete: return shift ? kCut : none ? kClear : 0;
    case Qt::Key_Z: return ctrl ? kUndo : 0;
    case Qt::Key_Backspace: return alt ? kUndo : 0;
    case Qt::Key_Y: return ctrl ? kRedo : 0;
    // Table 501: the control's own keys.
    case Qt::Key_BracketRight: return ctrl ? kMatchingBracket : 0;
    case Qt::Key_A: return ctrl ? kSelectAll : 0;
    case Qt::Key_D: return ctrl ? kDeleteToLineEnd : 0;
    case Qt::Key_L: return ctrl ? kLowerCase : 0;
    case Qt::Key_U: return ctrl ? kUpperCase : 0;
    // Shift+Up gives 0 here and is handled as a movement key in keyPressEvent, which passes the
    // Shift on.
    case Qt::Key_Up: return none ? kLineUp : ctrl ? kParagraphUp : 0;
    case Qt::Key_Down: return none ? kLineDown : ctrl ? kParagraphDown : 0;
    case Qt::Key_Space: return none ? kTypeBlank : 0;
    case Qt::Key_PageUp: return none ? kPageUp : shift ? kPageUpExtend : 0;
    case Qt::Key_PageDown: return none ? kPageDown : shift ? kPageDownExtend : 0;
    default: return 0;
  }
}

// Returns false when there is no solution, no analysis or no expression, and when the evaluator
// answers "error". The result is cut to 80 characters, which bounds what a single watch call can
// add to a row.
bool WatchValueText(const std::string& expression, std::string& value) {
  const int kind = CurrentAnalysis().g_analysisKind;
  if (!RunData().solution.exists || kind == kNoAnalysis || expression.empty()) return false;
  NumberFormat format;
  value = EvaluateWatchExpression(expression, kind, format).substr(0, 80);
  return value != "error";
}

CTxtEditWnd::CTxtEditWnd(QWidget* parent, TextBuffer& buffer, CDoc* document, int page)
    : QWidget(parent),
      editor_(std::make_unique<TextEditor>(buffer, document, page)),
      document_(document),
      page_(page) {
  // Control ids start at 101, so page 0 gets 101 and page 2 gets 103.
  SetControlId(this, page + 101);
  setObjectName(QString("TextPage%1").arg(page));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  // paintEvent fills the whole widget itself, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  autoScroll_ = new QTimer(this);
  autoScroll_->setInterval(kAutoScrollMs);
  connect(autoScroll_, &QTimer::timeout, this, [this] { AutoScrollTick(); });
  caretBlink_ = new QTimer(this);
  // The flash time covers a whole on and off cycle, so half of it is one phase: 1000 ms gives a
  // toggle every 500. Phases are kept to at least 200 ms.
  caretBlink_->setInterval(std::max(200, QApplication::cursorFlashTime() / 2));
  connect(caretBlink_, &QTimer::timeout, this, [this] {
    caretVisible_ = !caretVisible_;
    // Just a strip around the caret is repainted: 5 pixels from x - 2 cover the 2 pixel bar that
    // paintEvent draws.
    const int x = editor_->CaretColumn() * charWidth_, y = editor_->CaretRow() * lineHeight_;
    update(QRect(x - 2, y, 5, lineHeight_));
  });
  changeWatch_ = new QTimer(this);
  changeWatch_->setInterval(250);
  connect(changeWatch_, &QTimer::timeout, this, [this] { RefreshIfChanged(); });
  changeWatch_->start();
  // No refresh yet, as no scroll bars are attached. The call is needed for its cell sizes; the
  // owning view sets the document's font later.
  SetFontAndRefresh(FontSpec{-13, 0, 0, 0}, false);
  seenBufferChanges_ = buffer.ChangeCount();
}

CTxtEditWnd::~CTxtEditWnd() = default;

// Listens to actionTriggered, which user actions raise, and not to valueChanged, so positions set
// by UpdateScrollBars do not come back as scrolling. The bars remain the caller's, and
// CTxtView::ShowPage disconnects the editor it leaves.
void CTxtEditWnd::AttachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
  if (horizontal_)
    connect(horizontal_, &QAbstractSlider::actionTriggered, this, [this](int action) { ScrollBarAction(false, action); });
  if (vertical_)
    connect(vertical_, &QAbstractSlider::actionTriggered, this, [this](int action) { ScrollBarAction(true, action); });
  UpdateScrollBars();
}

// Translates a Qt slider action into the editor's scroll code. The same codes serve both
// directions, so kLineDown on the horizontal bar means one step to the right.
void CTxtEditWnd::ScrollBarAction(bool vertical, int action) {
  QScrollBar* bar = vertical ? vertical_ : horizontal_;
  ScrollCode code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::kLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::kLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::kPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = ScrollCode::kPageUp; break;
    case QAbstractSlider::SliderToMinimum: code = ScrollCode::kTop; break;
    case QAbstractSlider::SliderToMaximum: code = ScrollCode::kBottom; break;
    case QAbstractSlider::SliderMove: code = ScrollCode::kThumbTrack; break;
    default: return;
  }
  if (vertical) editor_->OnVScroll(code, bar->sliderPosition());
  else editor_->OnHScroll(code, bar->sliderPosition());
  Changed();
  // The bar shows where the editor went, not where the action alone would have gone.
  const ScrollBarState state = vertical ? editor_->VerticalScrollBar() : editor_->HorizontalScrollBar();
  // Qt takes the bar's new value from sliderPosition after this signal, so writing it here decides
  // where the bar lands. During a thumb drag it is left alone, to stay under the user's pointer.
  if (code != ScrollCode::kThumbTrack) bar->setSliderPosition(state.position);
}

void CTxtEditWnd::UpdateScrollBars() {
  auto apply = [](QScrollBar* bar, const ScrollBarState& state) {
    if (!bar) return;
    const QSignalBlocker block(bar);
    // Qt's maximum is the last scroll position, not the end of the content, so the page is
    // subtracted: a maximum of 100 with a page of 30 gives the range 0 to 70.
    bar->setRange(0, std::max(0, state.maximum - state.page));
    bar->setPageStep(std::max(1, state.page));
    bar->setSingleStep(1);
    // While the user holds the slider, its position is not overwritten.
    if (!bar->isSliderDown()) bar->setValue(state.position);
  };
  apply(horizontal_, editor_->HorizontalScrollBar());
  apply(vertical_, editor_->VerticalScrollBar());
}

// Sets the font and derives the cell size from it. With refresh false, bars and screen are left as
// they are.
void CTxtEditWnd::SetFontAndRefresh(const FontSpec& font, bool refresh) {
  fontSpec_ = font;
  QFont qfont = CreateFontFromSpec(font, 1);
  // The cells need a fixed-pitch face: a proportional one gives way to the system's.
  if (ProgramFaceOf(FontSpecToLogFont(font).faceName, true) != ProgramFace::kMono)
    qfont.setFamily(ProgramFamily(ProgramFace::kMono));
  setFont(qfont);
  const QFontMetrics metrics(qfont);
  // At least 1, like the width below, because both are used as divisors.
  lineHeight_ = std::max(1, metrics.height() + metrics.leading());
  charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  ascent_ = metrics.ascent();
  // Counts whole cells: a height of 200 with lines of 16 pixels gives 12 rows, and the part row
  // left over is not included.
  editor_->SetWindowSize(height() / lineHeight_, width() / charWidth_);
  if (refresh) {
    UpdateScrollBars();
    update();
  }
}

void CTxtEditWnd::SetColors(const TextAreaColors& colors) {
  colors_ = colors;
  update();
}

// Points above or left of the widget give -1. Plain division would round towards zero and report
// -5 / 16 as row 0, hiding that the pointer has left the text.
void CTxtEditWnd::CellAt(const QPoint& point, int& row, int& column) const {
  row = point.y() >= 0 ? point.y() / lineHeight_ : -1;
  column = point.x() >= 0 ? point.x() / charWidth_ : -1;
}

// Records the current state as seen, so the next timer tick does not treat this change as a new
// one. The caret is switched on to be visible right after each action.
void CTxtEditWnd::Changed() {
  seenGeneration_ = editor_->Generation();
  seenBufferChanges_ = editor_->Buffer().ChangeCount();
  caretVisible_ = true;
  UpdateScrollBars();
  update();
}

// Sync runs before Changed, so the generation recorded there already includes whatever Sync did.
void CTxtEditWnd::RefreshIfChanged() {
  if (editor_->Buffer().ChangeCount() != seenBufferChanges_ || editor_->Generation() != seenGeneration_) {
    editor_->Sync();
    Changed();
  } else if (RunData().solution.exists) {
    update();  // the comments' watch values follow the run
  }
}

// ---- Painting ---------------------------------------------------------------------------

void CTxtEditWnd::PaintRow(QPainter& painter, int row, const std::string& image) {
  const int y = row * lineHeight_;
  const int baseline = y + ascent_;
  // Text is placed by cell column, not by measured width, so pieces drawn separately line up with
  // the grid and with the caret.
  auto draw = [&](int column, std::string_view text, int color) {
    if (text.empty()) return;
    painter.setPen(ColorOf(color));
    painter.drawText(column * charWidth_, baseline, QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  };
  // Text never vanishes on its background: a text colour equal to it is drawn XOR 15.
  int textColor = colors_.text;
  // The resolved colours are compared, not the indexes, so two different rows holding the same
  // colour count as equal. XOR 15 turns index 7 into 8 and 0 into 15.
  if (ColorOf(textColor) == ColorOf(colors_.background)) textColor ^= 15;
  const std::size_t comment = CommentColumn(image);
  if (comment == std::string::npos) {
    draw(0, image, textColor);
    return;
  }
  draw(0, std::string_view(image).substr(0, comment), textColor);
  std::string_view rest = std::string_view(image).substr(comment);
  // Watch calls show their values once a run has a solution; otherwise the comment as it is.
  if (const auto pieces = ParseWatchComment(rest); pieces && RunData().solution.exists) {
    // The pieces are collected before anything is drawn. If one watch call fails, none of them
    // appears and the comment is drawn below as typed.
    std::vector<std::pair<std::string, int>> parts;
    bool ok = true;
    for (const WatchCommentPiece& piece : *pieces) {
      if (!piece.call) {
        parts.emplace_back(piece.text, colors_.comment);
        continue;
      }
      std::string value;
      if (!WatchValueText(piece.text, value)) {
        ok = false;
        break;
      }
      // A call V(1) with the value 5 shows as V(1)=5 and pushes the rest of the comment to the
      // right. This is display only; the buffer is unchanged.
      parts.emplace_back(piece.text + "=" + value, kWatchValueColor);
    }
    if (ok) {
      int column = static_cast<int>(comment);
      for (const auto& [text, color] : parts) {
        draw(column, text, color);
        column += static_cast<int>(text.size());
      }
      return;
    }
  }
  draw(static_cast<int>(comment), rest, colors_.comment);
}

void CTxtEditWnd::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorOf(colors_.background));
  painter.setFont(font());
  const TextEditor& e = *editor_;
  const int first = std::max(0, event->rect().top() / lineHeight_);
  // The loop includes e.Rows() itself, so the partly visible row below the last whole one is
  // painted too.
  const int last = std::min(e.Rows(), event->rect().bottom() / lineHeight_ + 1);
  for (int row = first; row <= last; ++row) PaintRow(painter, row, e.RenderRow(row));
  // The selection inverted, each row up to the displayed end of its line.
  int start, end;
  e.GetSelection(start, end);
  if (e.HasSelection() && end > start) {
    // Filling with white in difference mode inverts each pixel: white becomes black, and a second
    // fill would restore it.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    for (int row = 0; row <= e.Rows(); ++row) {
      const int rowStart = e.RowStartOffset(row);
      // A negative start means there is no line for this row, which ends the selection loop.
      if (rowStart < 0) break;
      const int rowEnd = rowStart + e.LineLengthAt(rowStart);
      // Touching ends are kept, so an empty line inside the selection still reaches the line end
      // case below.
      if (rowEnd < start || rowStart > end) continue;
      const int from = std::max(start, rowStart), to = std::min(end, rowEnd);
      int a = e.DisplayColumn(from) - e.HScroll();
      int b = e.DisplayColumn(to) - e.HScroll();
      // A row whose line end is selected shows it as one more cell.
      if (end > rowEnd && to == rowEnd) b += 1;
      // The part scrolled off to the left is cut away: display column 4 with a scroll of 10 gives
      // -6, which becomes 0.
      a = std::max(a, 0);
      if (b > a) painter.fillRect(QRect(a * charWidth_, row * lineHeight_, (b - a) * charWidth_, lineHeight_), Qt::white);
    }
    // Back to normal drawing, or the caret would be blended with what lies under it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // The caret needs focus and the visible blink phase, and is left out while a selection is being
  // dragged.
  if (hasFocus() && caretVisible_ && !e.Dragging()) {
    const int x = e.CaretColumn() * charWidth_, y = e.CaretRow() * lineHeight_;
    painter.fillRect(QRect(x, y, 2, lineHeight_), ColorOf(colors_.text == colors_.background ? colors_.text ^ 15 : colors_.text));
  }
}

void CTxtEditWnd::resizeEvent(QResizeEvent*) {
  editor_->SetWindowSize(height() / lineHeight_, width() / charWidth_);
  Changed();
}

// ---- Keys -------------------------------------------------------------------------------

bool CTxtEditWnd::event(QEvent* event) {
  // The control's own keys and plain typing come before the program's shortcuts; keys
  // with Alt or Ctrl that are not the control's stay shortcuts of the program.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool modified = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Accepting the override makes Qt deliver the key as an ordinary key press and not as a
    // shortcut. Escape is left out, so it stays available to the program.
    if (TextEditorAcceleratorCommand(key->key(), key->modifiers()) || (!modified && !key->text().isEmpty() &&
                                                                       key->key() != Qt::Key_Escape)) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::Enter) {
    // The Info page says what it shows; any other page is the text area.
    const auto* circuit = dynamic_cast<const CCTDoc*>(document_);
    const bool info = circuit && page_ >= 0 && page_ < static_cast<int>(circuit->circuit.pages.size()) &&
                      circuit->circuit.pages[static_cast<std::size_t>(page_)].type == kPageInfo;
    if (CMainFrame* frame = MainFrame()) frame->ShowPrompt(info ? 17885 : 17886);
  }
  return QWidget::event(event);
}

// Refusing the focus change lets the Tab key go on to keyPressEvent.
bool CTxtEditWnd::focusNextPrevChild(bool) { return false; }  // Tab is typed

// Tries the key as a command first, then as a movement key, then as a character. The order matters
// for keys found in more than one group: plain Delete is a command, while Ctrl+Delete gets no
// command and goes to KeyDown.
void CTxtEditWnd::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (const int command = TextEditorAcceleratorCommand(event->key(), modifiers)) {
    if (!Command(command)) QApplication::beep();
    event->accept();
    return;
  }
  const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & (Qt::AltModifier | Qt::MetaModifier);
  EditorKey key;
  bool moveKey = true;
  switch (event->key()) {
    case Qt::Key_Left: key = EditorKey::kLeft; break;
    case Qt::Key_Right: key = EditorKey::kRight; break;
    case Qt::Key_Up: key = EditorKey::kUp; break;
    case Qt::Key_Down: key = EditorKey::kDown; break;
    case Qt::Key_Home: key = EditorKey::kHome; break;
    case Qt::Key_End: key = EditorKey::kEnd; break;
    case Qt::Key_Delete: key = EditorKey::kDelete; break;
    default: moveKey = false; key = EditorKey::kLeft; break;
  }
  if (moveKey && !alt) {
    editor_->KeyDown(key, shift, ctrl);
    Changed();
    event->accept();
    return;
  }
  // A character: never one typed with Alt or Ctrl (those are the program's shortcuts).
  if (alt || ctrl) {
    // An ignored event passes on to the parent widget.
    event->ignore();
    return;
  }
  int code = 0;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: code = 13; break;
    case Qt::Key_Backspace: code = 8; break;
    case Qt::Key_Tab: code = '\t'; break;
    case Qt::Key_Escape:
      event->ignore();
      return;
    default: {
      const QString text = event->text();
      if (text.isEmpty()) {
        event->ignore();
        return;
      }
      // Reading whole code points keeps a character outside the basic plane in one piece; when the
      // event carries several characters, the first is used.
      const char32_t c = text.toUcs4().value(0);
      // The page holds 8-bit characters, so anything above 255 is passed as 0x100, a value no byte
      // can have. The euro sign U+20AC, for instance, arrives this way.
      code = c < 256 ? static_cast<int>(c) : 0x100;
      break;
    }
  }
  setCursor(Qt::BlankCursor);  // hidden until the mouse moves
  if (!editor_->TypeChar(code)) QApplication::beep();
  Changed();
  event->accept();
}

// ---- Commands and the clipboard ---------------------------------------------------------

void CTxtEditWnd::Copy() {
  // The override cursor is a stack, so the restore below must match this call on each path.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::clipboard()->setText(ClipboardTextOf(editor_->CopyText()));
  QApplication::restoreOverrideCursor();
}

void CTxtEditWnd::Cut() {
  // Checked before the clipboard is touched, so a read-only page leaves its contents alone.
  if (editor_->IsReadOnly()) return;
  QApplication::clipboard()->setText(ClipboardTextOf(editor_->Cut()));
  Changed();
}

void CTxtEditWnd::Paste() {
  if (editor_->IsReadOnly()) return;
  const QString text = QApplication::clipboard()->text();
  if (!text.isEmpty()) {
    // The byte array must stay alive during the call, because the editor is handed a view into it.
    const QByteArray bytes = text.toLatin1();
    editor_->Paste(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  Changed();
}

void CTxtEditWnd::Clear() {
  if (editor_->IsReadOnly()) return;
  // Goes through TypeChar with code 1 and leaves the clipboard as it was, unlike Cut.
  editor_->TypeChar(1);
  Changed();
}

// Clipboard commands are handled here and the others by the editor. The result says whether the
// command was carried out; keyPressEvent beeps on false.
bool CTxtEditWnd::Command(int id) {
  using namespace editor_cmd;
  bool done = true;
  switch (id) {
    case kCopy: Copy(); break;
    case kCut:
      // Cut returns nothing, so the outcome is read from the same condition that makes it return
      // early. Paste below works alike.
      done = !editor_->IsReadOnly();
      Cut();
      break;
    case kPaste:
      done = !editor_->IsReadOnly();
      Paste();
      break;
    default: done = editor_->Command(id); break;
  }
  Changed();
  return done;
}

// ---- Mouse ------------------------------------------------------------------------------

void CTxtEditWnd::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Other buttons give the page focus but do not move the caret.
  if (event->button() != Qt::LeftButton) return;
  int row, column;
  CellAt(event->position().toPoint(), row, column);
  editor_->MouseDown(row, column);
  autoScroll_->start();
  Changed();
  // The hook runs after MouseDown, so it finds the editor already updated for the click. When it
  // takes the click, the drag just begun is ended, and later mouse moves extend no selection.
  if (ProbeClick() && ProbeClick()(*this, event->modifiers())) {
    editor_->MouseUp();
    autoScroll_->stop();
  }
}

// One hook serves all text pages. As a local static it is created on first use, so it can be set
// before any window exists; an empty hook is skipped by the caller.
CTxtEditWnd::ProbeClickHook& CTxtEditWnd::ProbeClick() {
  static ProbeClickHook hook;
  return hook;
}

CTxtEditWnd::ModeDoubleClickHook& CTxtEditWnd::ModeDoubleClick() {
  static ModeDoubleClickHook hook;
  return hook;
}

void CTxtEditWnd::mouseMoveEvent(QMouseEvent* event) {
  unsetCursor();
  setCursor(Qt::IBeamCursor);
  // The right button also continues a drag that is under way, although only the left one starts
  // it.
  if (!editor_->Dragging() || !(event->buttons() & (Qt::LeftButton | Qt::RightButton))) return;
  int row, column;
  CellAt(event->position().toPoint(), row, column);
  editor_->MouseDrag(row, column);
  Changed();
}

// A pointer held still outside the widget sends no move events, so the timer repeats the drag from
// the current cursor position. The timer stops itself once the editor is no longer dragging.
void CTxtEditWnd::AutoScrollTick() {
  if (!editor_->Dragging()) {
    autoScroll_->stop();
    return;
  }
  int row, column;
  CellAt(mapFromGlobal(QCursor::pos()), row, column);
  editor_->MouseDrag(row, column);
  Changed();
}

void CTxtEditWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  autoScroll_->stop();
  editor_->MouseUp();
  Changed();
}

// The editor handles the double click first. Then a Help or Info mode hook may take it, and
// failing that, with no analysis running, the view looks for a subcircuit definition to jump to.
void CTxtEditWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  editor_->DoubleClick();
  // Help mode shows the statement's help topic, Info mode opens what defines it.
  if (document_ && HasDocumentWindow(document_)) {
    const int mode = DocumentWindowOf(*document_).modeId;
    if ((mode == kTextModeHelp || mode == kTextModeInfo) && ModeDoubleClick() && ModeDoubleClick()(*this, mode)) {
      // The caret's line is brought into view, since the hook had the editor in hand and may have
      // moved the caret.
      editor_->EnsureLineVisible(editor_->Caret());
      Changed();
      return;
    }
  }
  // A subcircuit call leads to its definition when the text holds it (not during an
  // analysis).
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) {
    Changed();
    return;
  }
  // The search works on a copy of all lines and starts from the caret's line. A negative answer
  // means no definition was found and leaves the selection alone.
  std::vector<std::string> lines;
  for (int i = 0; i < editor_->GetLineCount(); ++i) lines.push_back(editor_->GetLineText(i));
  if (const int definition = SubcktDefinitionLine(lines, editor_->LineFromOffset(editor_->Caret())); definition >= 0) {
    const int start = editor_->LineStartOffset(definition);
    // Selects the whole definition line: a start of 40 and a length of 12 give the range 40 to 52.
    editor_->SetSelection(start, start + editor_->LineLengthAt(start));
    editor_->EnsureLineVisible(start);
  }
  Changed();
}

void CTxtEditWnd::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Closing the step keeps typing after the return of focus apart from what was typed before.
  editor_->CloseUndoStep();
  caretVisible_ = true;
  caretBlink_->start();
  update();
}

void CTxtEditWnd::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Without focus no caret is drawn, so blinking would be wasted; the repaint removes the one
  // still on screen.
  caretBlink_->stop();
  update();
}

}  // namespace qv
