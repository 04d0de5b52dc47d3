/*
 * Builds the window content for a circuit document's text pages: a stack of CTxtEditWnd editors,
 * one shown at a time, with a tab bar and one pair of scroll bars shared between them. Commands
 * and wheel events reach the view, which passes them to the active page's editor or changes the
 * document's font and colours. The document owns those settings; ApplyTextArea carries them to the
 * editors, after a change made here and also on a timer. Each editor is registered with the
 * document under its page number while the view lives, and the destructor withdraws it.
 */
#include "editor/ui/spice_text_view.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "circuit/cir_doc.h"
#include "core/color_table.h"
#include "core/font_records.h"
#include "core/key_writers.h"
#include "core/paths.h"
#include "core/text_buffer.h"
#include "core/undo_list.h"
#include "editor/text_pages.h"
#include "editor/ui/circuit_properties_sheet.h"
#include "editor/ui/text_edit_window.h"
#include "editor/ui/text_search_dialog.h"

namespace qv {
namespace {

// Pixel heights between which Zoom keeps the text font.
constexpr int kMinZoomHeight = 6, kMaxZoomHeight = 72;

// An index outside the table gives colour value 0 instead of reading past the rows.
QColor QColorOfIndex(int index) {
  const ColorRef c = index >= 0 && index < kColorTableRows ? Colors().rows[static_cast<std::size_t>(index)].color : 0;
  return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// A combo box of the 64 palette colours, each with its swatch.
QComboBox* PaletteCombo(int selected) {
  // Created without a parent; the form row that ChooseColors puts it in takes ownership. Each item
  // carries its palette index as data, which is what the caller reads back.
  auto* combo = new QComboBox;
  for (int i = 0; i < kPaletteEntries; ++i) {
    QPixmap swatch(16, 12);
    swatch.fill(QColorOfIndex(i));
    combo->addItem(QIcon(swatch), QString("Color %1").arg(i), i);
  }
  // A stored index outside the palette selects the nearest end, so the combo has a current item
  // whose data can be read.
  combo->setCurrentIndex(std::clamp(selected, 0, kPaletteEntries - 1));
  return combo;
}

// The text area's font as a FontSpec: the pixel height negative, the face by name.
FontSpec FontSpecOfQFont(const QFont& font, std::uint8_t colour) {
  FontSpec spec;
  // Qt reports no pixel size for a font chosen in points, so the points are converted at 96 dots
  // per inch: 10 points give 10 * 96 / 72 = 13 pixels.
  const int pixels = font.pixelSize() > 0 ? font.pixelSize() : std::max(1, font.pointSize() * 96 / 72);
  spec.height = static_cast<std::int16_t>(-pixels);
  // The spec names its face by table index, so a family not yet in the table is added to it here.
  spec.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(font.family().toStdString()));
  spec.style = static_cast<std::uint8_t>((font.bold() ? kFontBold : 0) | (font.italic() ? kFontItalic : 0) |
                                         (font.underline() ? kFontUnderline : 0) |
                                         (font.strikeOut() ? kFontStrikeOut : 0));
  spec.colour = colour;
  return spec;
}

}  // namespace

// The text colour comes from the font for each kind of document; a document that is neither of the
// two kinds keeps the default comment and background of TextAreaColors.
TextAreaColors TextAreaColorsOf(const CCTDoc& document) {
  TextAreaColors colors;
  colors.text = document.textFont.colour;
  if (const auto* text = dynamic_cast<const CTxtDoc*>(&document)) {
    colors.comment = text->commentColor;
    colors.background = text->backgroundColor;
  } else if (const auto* schematic = dynamic_cast<const CCirDoc*>(&document)) {
    colors.comment = schematic->styles.commentColor;
    colors.background = schematic->styles.textBackgroundColor;
  }
  return colors;
}

CTxtView::CTxtView(CDoc& document) : CMDIView(document) {
  layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  auto* content = new QWidget(this);
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  pages_ = new QStackedWidget(content);
  horizontal_ = new QScrollBar(Qt::Horizontal, content);
  vertical_ = new QScrollBar(Qt::Vertical, content);
  horizontal_->setObjectName("HorizontalScrollBar");
  vertical_->setObjectName("VerticalScrollBar");
  tabs_ = new QTabBar(content);
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setObjectName("PageTabs");
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(0);
  bottom->addWidget(tabs_);
  bottom->addWidget(horizontal_, 1);
  grid->addWidget(pages_, 0, 0);
  grid->addWidget(vertical_, 0, 1);
  grid->addLayout(bottom, 1, 0);
  layout_->addWidget(content, 1);

  // A document that is not a CCTDoc counts as having no pages, which leaves the editor list empty
  // and makes PageEditor return null throughout.
  auto* circuit = dynamic_cast<CCTDoc*>(&document);
  const int pageCount = circuit ? static_cast<int>(circuit->circuit.pages.size()) : 0;
  // Indexed by document page, with null for a page without text. Tab positions can therefore
  // differ from page numbers: if page 0 has no text, page 1 gets tab 0, and the tab's data holds
  // the 1.
  editors_.assign(static_cast<std::size_t>(pageCount), nullptr);
  for (int page = 0; page < pageCount; ++page) {
    TextBuffer* text = circuit->PageText(page);
    if (!text) continue;
    auto* editor = new CTxtEditWnd(pages_, *text, &document, page);
    editors_[static_cast<std::size_t>(page)] = editor;
    pages_->addWidget(editor);
    const int tab = tabs_->addTab(QString::fromStdString(circuit->circuit.pages[static_cast<std::size_t>(page)].name));
    tabs_->setTabData(tab, page);
    SetTextEditorOfPage(&document, page, &editor->Editor());
  }
  // Connected after the tabs exist, because adding the first tab already emits currentChanged, at
  // a moment when its page number is not yet stored.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
    if (tab >= 0) ShowPage(tabs_->tabData(tab).toInt());
  });
  ApplyTextArea();
  // A negative result, when no text page is found, becomes page 0; ShowPage ignores it if that
  // page has no editor.
  const int first = circuit ? std::max(0, circuit->FindTextPage()) : 0;
  ShowPage(first);
  // A font or colour change made elsewhere (undo of a font step) reaches the editors.
  textAreaWatch_ = new QTimer(this);
  // Polling costs little, since ApplyTextArea compares before it sets anything.
  connect(textAreaWatch_, &QTimer::timeout, this, [this] { ApplyTextArea(); });
  textAreaWatch_->start(500);
}

// The editors are child widgets and are destroyed after this body, so the document's pointers to
// them have to be cleared first.
CTxtView::~CTxtView() {
  for (std::size_t page = 0; page < editors_.size(); ++page)
    if (editors_[page]) SetTextEditorOfPage(Document(), static_cast<int>(page), nullptr);
}

// Null stands both for a page number out of range and for a page without text; callers test for
// it.
CTxtEditWnd* CTxtView::PageEditor(int page) const {
  return page >= 0 && page < static_cast<int>(editors_.size()) ? editors_[static_cast<std::size_t>(page)] : nullptr;
}

CTxtEditWnd* CTxtView::ActiveEditor() const { return PageEditor(activePage_); }

void CTxtView::ShowPage(int page) {
  CTxtEditWnd* editor = PageEditor(page);
  if (!editor) return;
  // The scroll bars are shared, so the editor being left must stop receiving their actions, or it
  // would scroll along while hidden.
  if (CTxtEditWnd* previous = ActiveEditor(); previous && previous != editor) {
    disconnect(horizontal_, nullptr, previous, nullptr);
    disconnect(vertical_, nullptr, previous, nullptr);
  }
  activePage_ = page;
  pages_->setCurrentWidget(editor);
  // The tab is found by its stored page number, not by position, since pages without text have no
  // tab.
  for (int tab = 0; tab < tabs_->count(); ++tab)
    if (tabs_->tabData(tab).toInt() == page && tabs_->currentIndex() != tab) tabs_->setCurrentIndex(tab);
  editor->AttachScrollBars(horizontal_, vertical_);
  setFocusProxy(editor);
  // Focus is taken just when the view has it or its window is active, so showing a page in a
  // background window does not pull the keyboard away.
  if (hasFocus() || (window() && window()->isActiveWindow())) editor->setFocus();
}

// Colours are compared with what each editor holds, the font with the view's own record of the
// last one applied. Calling this repeatedly without a change therefore does no work in the
// editors.
void CTxtView::ApplyTextArea() {
  auto* circuit = dynamic_cast<CCTDoc*>(Document());
  if (!circuit) return;
  const TextAreaColors colors = TextAreaColorsOf(*circuit);
  // The flag forces the first pass through even if the document's font happens to equal the
  // default appliedFont_.
  const bool fontChanged = !fontApplied_ || !(appliedFont_ == circuit->textFont);
  for (CTxtEditWnd* editor : editors_) {
    if (!editor) continue;
    const TextAreaColors& had = editor->Colors();
    if (had.text != colors.text || had.comment != colors.comment || had.background != colors.background)
      editor->SetColors(colors);
    if (fontChanged) editor->SetFontAndRefresh(circuit->textFont);
  }
  appliedFont_ = circuit->textFont;
  fontApplied_ = true;
}

void CTxtView::ReloadText() {
  for (CTxtEditWnd* editor : editors_) {
    if (!editor) continue;
    // The std::string is a separate copy, so SetText does not read from the storage it is
    // replacing.
    editor->Editor().SetText(std::string(editor->Editor().Text()));
    editor->RefreshIfChanged();
  }
  ApplyTextArea();
}

// The state is kept twice: CommandEnabled asks the view's flag, while the editors check their own
// when keys and clipboard calls arrive. Both must change together.
void CTxtView::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  for (CTxtEditWnd* editor : editors_)
    if (editor) editor->Editor().SetReadOnly(readOnly);
}

bool CTxtView::IsReadOnly() const { return readOnly_; }

void CTxtView::Cut(bool remove) {
  // With remove false this is a plain copy and the text stays.
  if (CTxtEditWnd* editor = ActiveEditor()) remove ? editor->Cut() : editor->Copy();
}
void CTxtView::Copy() {
  if (CTxtEditWnd* editor = ActiveEditor()) editor->Copy();
}
void CTxtView::Paste() {
  if (CTxtEditWnd* editor = ActiveEditor()) editor->Paste();
}
void CTxtView::Clear() {
  if (CTxtEditWnd* editor = ActiveEditor()) editor->Clear();
}
void CTxtView::SelectAll() {
  if (CTxtEditWnd* editor = ActiveEditor()) editor->Command(editor_cmd::kSelectAll);
}

int CTxtView::CaretLine() const {
  const CTxtEditWnd* editor = ActiveEditor();
  return editor ? editor->Editor().LineFromOffset(editor->Editor().Caret()) + 1 : 1;
}

// Measured at the start of the selection, counted from 1: a start offset of 12 on a line beginning
// at offset 10 gives column 3.
int CTxtView::CaretColumn() const {
  const CTxtEditWnd* editor = ActiveEditor();
  if (!editor) return 1;
  int start, end;
  editor->Editor().GetSelection(start, end);
  return start - editor->Editor().LineStartOffset(editor->Editor().LineFromOffset(start)) + 1;
}

// Returns 1 for enabled, 0 for known but disabled, and -1 for a command that is not this view's or
// when no editor is shown.
int CTxtView::CommandEnabled(int id) const {
  using namespace editor_cmd;
  using namespace text_view_cmd;
  const CTxtEditWnd* editor = ActiveEditor();
  if (!editor) return -1;
  const TextEditor& e = editor->Editor();
  int start, end;
  e.GetSelection(start, end);
  const bool selected = e.HasSelection() && end > start;
  switch (id) {
    case kCut:
    case kClear: return !readOnly_ && selected ? 1 : 0;
    case kCopy: return selected ? 1 : 0;
    case kPaste: return readOnly_ ? 0 : 1;
    case kSelectAll: return !readOnly_ && e.GetLength() > 0 ? 1 : 0;
    // Undo and redo depend on the document's step list, not on the page shown.
    case kUndo: return !readOnly_ && UndoStepOf(*Document()) ? 1 : 0;
    case kRedo: return !readOnly_ && RedoStepOf(*Document()) ? 1 : 0;
    case kFind:
    case kRepeatFind:
    case kRepeatFindAlso: return 1;
    case kReplace: return readOnly_ ? 0 : 1;
    case kFont:
    case kColor:
    case kZoomIn:
    case kZoomOut:
    case kProperties: return 1;
    case kToBinaryLibrary: return 0;  // the application's File command of the same id runs it
    // The conversion dialog belongs to the translators; the application runs it.
    case kTouchstone: {
      const auto* circuit = dynamic_cast<const CCTDoc*>(Document());
      return circuit && IsTouchstoneFileName(circuit->PathName()) ? 1 : 0;
    }
    default: return -1;
  }
}

// Anything not enabled returns false before the switch, which leaves the command to the caller.
bool CTxtView::HandleCommand(int id) {
  using namespace text_view_cmd;
  CTxtEditWnd* editor = ActiveEditor();
  if (!editor || CommandEnabled(id) != 1) return false;
  switch (id) {
    case kFind: FindInTextPage(this, *editor, true); return true;
    case kRepeatFind:
    case kRepeatFindAlso: FindInTextPage(this, *editor, false); return true;
    case kReplace: ReplaceInTextPage(this, *editor); return true;
    case kFont: ChooseFont(); return true;
    case kColor: ChooseColors(); return true;
    case kZoomIn:
    case kZoomOut: Zoom(id == kZoomIn); return true;
    case kProperties: {
      // The sheet edits the document's colours and font in place (Cancel puts them back):
      // the editors show what it leaves.
      auto* circuit = dynamic_cast<CCTDoc*>(Document());
      if (circuit) RunCircuitPropertiesSheet(this, *circuit);
      ApplyTextArea();
      return true;
    }
    default: return editor->Command(id);
  }
}

// Works on the document's font, so all pages change together. Unlike ChooseFont it records no undo
// step and does not mark the document edited.
void CTxtView::Zoom(bool in) {
  auto* circuit = dynamic_cast<CCTDoc*>(Document());
  if (!circuit) return;
  FontSpec font = circuit->textFont;
  // A height of 0 counts as 13 pixels; the sign is dropped for the arithmetic and put back below.
  const int pixels = std::abs(font.height ? font.height : 13);
  // A sixth up and a seventh down roughly cancel: 13 grows by 2 to 15, and 15 shrinks by 2 to 13.
  // The minimum step of 1 keeps small sizes moving, where the division gives 0.
  const int next = std::clamp(in ? pixels + std::max(1, pixels / 6) : pixels - std::max(1, pixels / 7), kMinZoomHeight,
                              kMaxZoomHeight);
  font.height = static_cast<std::int16_t>(-next);
  circuit->textFont = font;
  if (auto* text = dynamic_cast<CTxtDoc*>(circuit)) text->displaySettings = 1;
  ApplyTextArea();
}

void CTxtView::ChooseFont() {
  auto* circuit = dynamic_cast<CCTDoc*>(Document());
  CTxtEditWnd* editor = ActiveEditor();
  if (!circuit || !editor) return;
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, editor->font(), this, "Font");
  if (!ok) return;
  // The old font must be packed before the next line overwrites it. If no step is returned, the
  // change still goes ahead.
  if (UndoStep* step = circuit->BeginUndoStep(kUndoTextFont, "Font Change")) PackFontSpec(circuit->textFont, step->words);
  // A QFont has no colour, so the current one is carried over.
  circuit->textFont = FontSpecOfQFont(chosen, circuit->textFont.colour);
  if (auto* text = dynamic_cast<CTxtDoc*>(circuit)) text->displaySettings = 1;
  circuit->MarkEdited();
  ApplyTextArea();
}

void CTxtView::ChooseColors() {
  auto* circuit = dynamic_cast<CCTDoc*>(Document());
  if (!circuit) return;
  TextAreaColors colors = TextAreaColorsOf(*circuit);
  QDialog dialog(this);
  dialog.setWindowTitle("Text Colors");
  dialog.setObjectName("TextColorsDialog");
  auto* form = new QFormLayout(&dialog);
  QComboBox* text = PaletteCombo(colors.text);
  QComboBox* comment = PaletteCombo(colors.comment);
  QComboBox* background = PaletteCombo(colors.background);
  form->addRow("&Text:", text);
  form->addRow("&Comment:", comment);
  form->addRow("&Background:", background);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Nothing has been written to the document up to here, so Cancel needs no restoring.
  if (dialog.exec() != QDialog::Accepted) return;
  // The step keeps the text font with its colour.
  if (UndoStep* step = circuit->BeginUndoStep(kUndoTextFont, "Color Change")) PackFontSpec(circuit->textFont, step->words);
  circuit->textFont.colour = static_cast<std::uint8_t>(text->currentData().toInt());
  // The text colour lives in the font for both kinds, but comment and background colours are
  // stored in different places, matching what TextAreaColorsOf reads.
  if (auto* spice = dynamic_cast<CTxtDoc*>(circuit)) {
    spice->commentColor = comment->currentData().toInt();
    spice->backgroundColor = background->currentData().toInt();
    spice->displaySettings = 1;
  } else if (auto* schematic = dynamic_cast<CCirDoc*>(circuit)) {
    schematic->styles.commentColor = comment->currentData().toInt();
    schematic->styles.textBackgroundColor = background->currentData().toInt();
  }
  circuit->MarkEdited();
  ApplyTextArea();
}

// With Ctrl each event is one zoom step. Otherwise 120 units make a line, with at least one line
// per event: 240 scrolls two lines, 40 still one.
void CTxtView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (event->modifiers() & Qt::ControlModifier) {
    Zoom(delta > 0);
  } else if (CTxtEditWnd* editor = ActiveEditor()) {
    const int steps = std::max(1, std::abs(delta) / 120);
    for (int i = 0; i < steps; ++i) editor->Editor().OnVScroll(delta <= 0 ? ScrollCode::kLineDown : ScrollCode::kLineUp);
    editor->RefreshIfChanged();
  }
  event->accept();
}

// Typing belongs to the page's editor, so focus given to the view is handed on.
void CTxtView::focusInEvent(QFocusEvent* event) {
  CMDIView::focusInEvent(event);
  if (CTxtEditWnd* editor = ActiveEditor()) editor->setFocus();
}

// The window test comes first because DocumentWindowOf needs a document that has one. The cast
// then gives null when the main view is of another kind.
CTxtView* TextViewOf(CDoc* document) {
  if (!document || !HasDocumentWindow(document)) return nullptr;
  return dynamic_cast<CTxtView*>(DocumentWindowOf(*document).mainView);
}

}  // namespace qv
