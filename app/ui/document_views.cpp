#include "app/ui/document_views.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/tool_buttons.h"
#include "circuit/cir_doc.h"
#include "editor/ui/schematic_view.h"
#include "platform/draw_context.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

TextBuffer* TextPageOf(CDoc* document) {
  auto* circuit = dynamic_cast<CCTDoc*>(document);
  return circuit ? circuit->PageText(std::max(0, circuit->FindTextPage())) : nullptr;
}

// The editor shows LF line ends; the page keeps the file's CR LF between its lines (the
// file's writer ends the last line).
std::string WithCrLf(const QString& text) {
  std::string out;
  std::string lf = text.toStdString();
  if (!lf.empty() && lf.back() == '\n') lf.pop_back();
  out.reserve(lf.size() + lf.size() / 16);
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

QString WithoutCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out += c;
  return QString::fromStdString(out);
}

}  // namespace

void RegisterCircuitTemplates() {
  DocumentTemplate schematic;
  schematic.kind = kWindowSchematic;
  schematic.newDocument = [] { return static_cast<CDoc*>(new CCirDoc); };
  schematic.newView = [](CDoc& d) {
    auto* view = new CCirView(d);
    CreateWindowToolBar(*view, *view->BoxLayout());
    return static_cast<CMDIView*>(view);
  };
  schematic.flags = kDocPrintPreview;
  RegisterDocumentTemplate(schematic);
  DocumentTemplate text;
  text.kind = kWindowSpiceText;
  text.newDocument = [] { return static_cast<CDoc*>(new CTxtDoc); };
  text.newView = [](CDoc& d) { return static_cast<CMDIView*>(new CTxtView(d)); };
  RegisterDocumentTemplate(text);
}

namespace {

// The bar's side: the view's box runs from the bar to the content (left to right for a
// bar on the left, bottom to top for one at the bottom ...).
void PlaceWindowToolBar(QToolBar& bar, QBoxLayout& layout, int position) {
  static const QBoxLayout::Direction kDirections[] = {QBoxLayout::LeftToRight, QBoxLayout::TopToBottom,
                                                      QBoxLayout::RightToLeft, QBoxLayout::BottomToTop};
  bar.setProperty("position", position);
  bar.setOrientation(position == 0 || position == 2 ? Qt::Vertical : Qt::Horizontal);
  layout.setDirection(kDirections[position & 3]);
}

// A double click on the bar's background (not on a button) moves it one side on.
class BarSideSwitcher : public QObject {
 public:
  BarSideSwitcher(QToolBar& bar, QBoxLayout& layout) : QObject(&bar), bar_(bar), layout_(layout) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &bar_ || event->type() != QEvent::MouseButtonDblClick) return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (qobject_cast<QToolButton*>(bar_.childAt(at))) return false;
    PlaceWindowToolBar(bar_, layout_, NextWindowBarSide(bar_.property("position").toInt()));
    return true;
  }

 private:
  QToolBar& bar_;
  QBoxLayout& layout_;
};

}  // namespace

QToolBar* CreateWindowToolBar(CMDIView& view, QBoxLayout& layout) {
  const WindowBarDefault* defaults = DefaultWindowBar(view.kind);
  if (!defaults || defaults->entries.empty()) return nullptr;
  auto* bar = new QToolBar(&view);
  bar->setObjectName("WindowToolBar");
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bool pendingSeparator = false;
  for (const ButtonEntry& entry : defaults->entries) {
    if (entry.command == 0) {
      pendingSeparator = !bar->actions().isEmpty();
      continue;
    }
    if (!entry.visible) continue;
    if (pendingSeparator) bar->addSeparator();
    pendingSeparator = false;
    const ToolButtonRow& row = ToolButtonTable()[entry.row];
    QAction* action = bar->addAction(QString(row.name).left(4));
    action->setObjectName(row.name);
    action->setData(row.command);
    if (row.command == kModeSelect) {
      action->setCheckable(true);
      action->setChecked(true);
      action->setToolTip("Select mode");
      QObject::connect(action, &QAction::triggered, &view, [&view, action] {
        view.SetMode(kModeSelect);
        action->setChecked(true);
      });
    } else if (view.CommandEnabled(row.command) >= 0) {
      // A command the view handles itself (zoom, pages, flags).
      action->setToolTip(QString(row.name));
      QObject::connect(action, &QAction::triggered, &view, [&view, command = row.command] { view.HandleCommand(command); });
    } else {
      action->setEnabled(false);
      action->setToolTip("This command's window is not built yet.");
    }
    // Under the mouse: the command's prompt in the main status bar.
    QObject::connect(action, &QAction::hovered, bar, [command = row.command, action] {
      if (!MainFrame()) return;
      if (action->isEnabled()) MainFrame()->ShowPrompt(command);
      else MainFrame()->ShowStatusText(action->toolTip().toStdString());
    });
  }
  // A window whose buttons are all hidden shows no bar at all.
  if (bar->actions().isEmpty()) {
    delete bar;
    return nullptr;
  }
  layout.insertWidget(0, bar);
  PlaceWindowToolBar(*bar, layout, defaults->position);
  bar->installEventFilter(new BarSideSwitcher(*bar, layout));
  return bar;
}

CTxtView::CTxtView(CDoc& document) : CMDIView(document), edit_(new QPlainTextEdit(this)) {
  auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_);
  CreateWindowToolBar(*this, *layout);
  QFont fixed("Monospace");
  fixed.setStyleHint(QFont::TypeWriter);
  edit_->setFont(fixed);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  setFocusProxy(edit_);
  ReloadText();
  QObject::connect(edit_->document(), &QTextDocument::contentsChanged, edit_, [this] { TextEdited(); });
}

void CTxtView::ReloadText() {
  loading_ = true;
  const TextBuffer* page = TextPageOf(Document());
  edit_->setPlainText(page ? WithoutCr(page->Text()) : QString());
  edit_->document()->setModified(false);
  loading_ = false;
}

void CTxtView::TextEdited() {
  if (loading_) return;
  TextBuffer* page = TextPageOf(Document());
  if (!page) return;
  page->SetText(WithCrLf(edit_->toPlainText()));
  if (auto* io = dynamic_cast<CIODoc*>(Document())) io->MarkEdited();
}

void CTxtView::SetReadOnly(bool readOnly) {
  if (edit_->isReadOnly() != readOnly) edit_->setReadOnly(readOnly);
}

void CTxtView::Cut(bool remove) {
  if (remove) edit_->cut();
  else edit_->copy();
}
void CTxtView::Copy() { edit_->copy(); }
void CTxtView::Paste() { edit_->paste(); }
void CTxtView::Clear() { edit_->textCursor().removeSelectedText(); }
void CTxtView::SelectAll() { edit_->selectAll(); }

int CTxtView::CaretLine() const { return edit_->textCursor().blockNumber() + 1; }

int CTxtView::CaretColumn() const {
  const QTextCursor cursor = edit_->textCursor();
  return cursor.selectionStart() - cursor.block().position() + 1;
}

CTxtView* TextViewOf(CDoc* document) {
  if (!document || !HasDocumentWindow(document)) return nullptr;
  return dynamic_cast<CTxtView*>(DocumentWindowOf(*document).mainView);
}

}  // namespace qv
