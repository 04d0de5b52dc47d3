/*
 * Keeps the windows of documents: a table maps a document to its DocumentWindow, and templates
 * registered by window kind say how to make a document and its view. CreateDocumentOfKind makes
 * the document, and CreateFrameAndView makes its view and frame and links document, record, view
 * and frame to one another. CloseDocument undoes this, and closing a frame leads there through a
 * queued call. Teardown depends on order: frame and view go first, then the table entry, then the
 * document, because the view's destructor still reaches into the latter two.
 */
#include "platform/doc_frames.h"
#include "platform/frame_client.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <map>
#include <memory>

#include "platform/color_table.h"
#include "platform/draw_context.h"
#include "platform/main_frame.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

std::map<const CDoc*, std::unique_ptr<DocumentWindow>>& WindowTable() {
  static std::map<const CDoc*, std::unique_ptr<DocumentWindow>> table;
  return table;
}

std::map<int, DocumentTemplate>& Templates() {
  static std::map<int, DocumentTemplate> templates;
  return templates;
}

// A hook that is not set counts as no. A run blocks printing unless it is paused or in dynamic
// mode; the open Show All Paths dialog blocks it in either case.
bool RunBlocksPrinting() {
  const WindowServices& hooks = WindowHooks();
  const bool paused = hooks.runPaused && hooks.runPaused();
  const bool dynamic = hooks.dynamicMode && hooks.dynamicMode();
  return (RunExecuting() && !paused && !dynamic) || ShowAllPathsOpen();
}

QMdiArea* MdiArea() { return MainFrame() ? MainFrame()->MdiArea() : nullptr; }

}  // namespace

DocumentWindow& DocumentWindowOf(CDoc& document) {
  // The record is made on first use, so merely asking for it enters the document in the table;
  // code that must not do so asks HasDocumentWindow first.
  std::unique_ptr<DocumentWindow>& entry = WindowTable()[&document];
  if (!entry) {
    entry = std::make_unique<DocumentWindow>();
    entry->windowColors[0].colour = 64;
  }
  return *entry;
}

bool HasDocumentWindow(const CDoc* document) { return WindowTable().count(document) != 0; }

void RegisterDocumentTemplate(DocumentTemplate documentTemplate) {
  Templates()[documentTemplate.kind] = std::move(documentTemplate);
}
void ClearDocumentTemplates() { Templates().clear(); }

std::function<bool(CDoc*)>& DocumentCloseGuard() {
  static std::function<bool(CDoc*)> guard;
  return guard;
}

std::function<QWidget*(CMDIView& view)>& FrameClientMaker() {
  static std::function<QWidget*(CMDIView& view)> maker;
  return maker;
}

CDoc*& DefaultDocument() {
  static CDoc* document = nullptr;
  return document;
}

void SetDocumentTitle(CDoc& document, std::string_view title) {
  DocumentWindow& window = DocumentWindowOf(document);
  window.title.assign(title);
  if (window.mainView && window.mainView->Frame())
    window.mainView->Frame()->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
}

CMDIView* CreateFrameAndView(CDoc& document, std::string_view title) {
  const auto found = Templates().find(document.windowKind);
  if (found == Templates().end() || !found->second.newView) return nullptr;
  CMDIView* view = found->second.newView(document);
  if (!view) return nullptr;
  auto* frame = new CMDIFrame(document.windowKind);
  QWidget* client = FrameClientMaker() ? FrameClientMaker()(*view) : nullptr;
  frame->setWidget(client ? client : view);
  if (QMdiArea* area = MdiArea()) area->addSubWindow(frame);
  if (!g_documentList.Contains(&document)) g_documentList.Add(&document);
  DocumentWindow& window = DocumentWindowOf(document);
  window.flags |= found->second.flags;
  frame->view = view;
  window.mainView = view;
  document.mainView = view;  // the engine's document records undo steps once it has a view
  view->frame = frame;
  // The links above must be set by now: SetDocumentTitle reaches the frame only through the
  // record's main view, and OnInitialUpdate then runs on a fully connected view.
  if (!title.empty()) SetDocumentTitle(document, title);
  view->OnInitialUpdate();
  return view;
}

CDoc* CreateDocumentOfKind(int kind, std::string_view title) {
  switch (kind) {
    case 1: case 2: case 3: case 6: case 7: case 11: case 12: case 13: break;
    default: return nullptr;
  }
  const auto found = Templates().find(kind);
  if (found == Templates().end() || !found->second.newDocument) return nullptr;
  CDoc* document = found->second.newDocument();
  if (!document) return nullptr;
  // CreateFrameAndView looks the template up by windowKind, so the document must carry the kind
  // that was asked for.
  if (document->windowKind != kind) document->windowKind = kind;
  // From here on a failure closes the document, which also deletes it, so the caller gets a
  // finished document or null.
  if (found->second.completeDocument && !found->second.completeDocument(*document)) {
    CloseDocument(document);
    return nullptr;
  }
  if (!CreateFrameAndView(*document, title)) {
    CloseDocument(document);
    return nullptr;
  }
  return document;
}

namespace {

// A frame is deleted rather than closed, so the area's own close handling, which hands a
// maximized state on to the window that becomes active, never runs: without this the
// window below would come up at its never-used normal size (a title bar and a toolbar).
void DeleteFrame(CMDIFrame* frame) {
  // Area and state are read now because the frame is gone when they are needed.
  QMdiArea* area = frame->mdiArea();
  const bool maximized = frame->isMaximized();
  frame->closingDocument = true;
  delete frame;  // the view with it
  if (!maximized || !area) return;
  QMdiSubWindow* next = area->activeSubWindow();
  if (!next) {
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    // The stacking order runs from bottom to top, so the reverse walk meets the topmost usable
    // window first.
    for (auto it = stack.rbegin(); it != stack.rend() && !next; ++it)
      if ((*it)->isVisible() && !(*it)->isMinimized()) next = *it;
  }
  if (next && !next->isMinimized() && !next->isMaximized()) {
    next->showMaximized();
    area->setActiveSubWindow(next);
  }
}

// Removes the document's window (its frame, or a view without one) from the table.
void DeleteWindowOf(CDoc* document) {
  auto& table = WindowTable();
  if (auto entry = table.find(document); entry != table.end()) {
    if (CMDIView* view = entry->second->mainView) {
      if (CMDIFrame* frame = view->Frame()) DeleteFrame(frame);
      else delete view;
    }
    table.erase(document);
  }
}

}  // namespace

void CloseDocument(CDoc* document) {
  if (!document) return;
  if (DefaultDocument() == document) DefaultDocument() = nullptr;
  g_documentList.Remove(document);
  DeleteWindowOf(document);
  delete document;
}

// The document itself lives on and the caller must still dispose of it; unlike CloseDocument this
// leaves DefaultDocument as it is.
void CloseFrameKeepDocument(CDoc* document) {
  if (!document) return;
  g_documentList.Remove(document);
  DeleteWindowOf(document);
}

// The pointer is compared, not followed, so it may belong to a window already gone. It has to be
// the address of the QWidget part, because the comparison casts to that first.
CMDIView* FindView(void* pointer) {
  if (!pointer) return nullptr;
  for (const auto& [document, window] : WindowTable())
    if (window->mainView && static_cast<void*>(static_cast<QWidget*>(window->mainView)) == pointer) return window->mainView;
  return nullptr;
}

CMDIFrame* FindFrame(void* pointer) {
  if (!pointer) return nullptr;
  for (const auto& [document, window] : WindowTable())
    if (window->mainView && window->mainView->Frame() &&
        static_cast<void*>(static_cast<QWidget*>(window->mainView->Frame())) == pointer)
      return window->mainView->Frame();
  return nullptr;
}

bool CanPrintDocument(const CDoc& document) {
  return document.windowKind != 3 && document.windowKind != 4 && !RunBlocksPrinting();
}

bool CanPreviewDocument(CDoc& document) {
  return (DocumentWindowOf(document).flags & kDocPrintPreview) && !RunBlocksPrinting();
}

CMDIFrame* GetTopDocumentFrame() {
  QMdiArea* area = MdiArea();
  if (!area) return nullptr;
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    auto* frame = dynamic_cast<CMDIFrame*>(*it);
    // Passes over subwindows that are not document frames, and frames whose document has left the
    // list.
    if (frame && frame->View() && g_documentList.Contains(frame->View()->Document())) return frame;
  }
  return nullptr;
}

CMDIView* GetTopDocumentView() {
  CMDIFrame* frame = GetTopDocumentFrame();
  return frame ? frame->View() : nullptr;
}

CDoc* GetTopDocument() {
  CMDIView* view = GetTopDocumentView();
  return view ? view->Document() : nullptr;
}

QRect ClampRectToMainClient(const QRect& rect) {
  QMdiArea* area = MdiArea();
  if (!area) return rect;
  const QRect client = area->viewport()->rect();
  QRect out = rect;
  // The rectangle is moved, not shrunk, and left and top come last so that an oversized one keeps
  // its top-left corner in view. In a client 800 wide, left 100 and width 900 first move to -100
  // to bring the right edge to 799, then back to 0.
  if (out.right() > client.right()) out.moveRight(client.right());
  if (out.bottom() > client.bottom()) out.moveBottom(client.bottom());
  if (out.left() < client.left()) out.moveLeft(client.left());
  if (out.top() < client.top()) out.moveTop(client.top());
  return out;
}

// ---- View ----

CMDIView::CMDIView(CDoc& document) : kind(document.windowKind), document_(&document) {
  // Qt does not clear the widget before painting it, so paintEvent has to cover the whole area,
  // which is the purpose of its background fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

CMDIView::~CMDIView() {
  // Asked first because DocumentWindowOf would make a new record for a document that has none.
  // Each link is cleared only where it still names this view, so that of a newer view stays.
  if (HasDocumentWindow(document_)) {
    DocumentWindow& window = DocumentWindowOf(*document_);
    if (window.mainView == this) window.mainView = nullptr;
  }
  if (document_ && document_->mainView == this) document_->mainView = nullptr;
  if (frame && frame->view == this) frame->view = nullptr;
}

void CMDIView::SetMode(int modeId) {
  DocumentWindow& window = DocumentWindowOf(*document_);
  // Remembers the last working mode: changing from such a mode to kModeSelect stores it, and going
  // on from there to another leaves it stored, as neither kModeSelect nor 0 is remembered.
  if (window.modeId != modeId && window.modeId != kModeSelect && window.modeId != 0)
    window.previousModeId = window.modeId;
  window.modeId = modeId;
  if (MainFrame()) MainFrame()->UpdateModePane();
}

int CMDIView::BackgroundColor(const DrawContext& context) {
  DocumentWindow& window = DocumentWindowOf(*document_);
  const bool realOutput = context.deviceKind == kDeviceScreen || context.deviceKind == kDeviceMetafile;
  // A screen context counts as printing too while the preview is active or a print tile is set.
  // With the background preference off, such output gets colour 15 in place of the window's own.
  const bool printing = !realOutput || window.printPreviewActive || window.printTileRect;
  if (printing && !PrintBackgroundPreference()) return 15;
  return window.windowColors[0].colour;
}

void CMDIView::OnKey(int key) {
  if (key == 27) SetMode(kModeSelect);
}

void CMDIView::ActivateFrame() {
  if (!frame) return;
  if (MainFrame()) MainFrame()->UpdateModePane();
  frame->raise();
  if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
}

int CMDIView::MaximizeAndActivate() {
  if (!frame) return 0;
  frame->raise();
  frame->showMaximized();
  if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
  return 1;
}

void CMDIView::RestorePlacement(WindowPlacement& placement) {
  // A length of 0 marks a record without a placement; GetFramePlacement sets another length once
  // it has a frame to describe.
  if (placement.length == 0) {
    MaximizeAndActivate();
    return;
  }
  if (!frame) return;
  const RectValue& n = placement.normal;
  if (n.right > n.left && n.bottom > n.top) {
    const QRect rect = ClampRectToMainClient(QRect(n.left, n.top, n.right - n.left, n.bottom - n.top));
    // The clamped rectangle goes back into the caller's record. The right edge is left + width
    // because QRect::right() is one less: left 10 and width 200 give 210, not 209.
    placement.normal = {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    // The frame is made normal before it gets the rectangle and maximized or minimized only
    // afterwards, so that its move and resize handlers record this as the normal rectangle.
    frame->showNormal();
    frame->setGeometry(rect);
  }
  // The flag overrides the saved command, so a frame saved as minimized comes back maximized.
  if (placement.flags & kPlaceRestoreToMaximized) placement.showCommand = kShowMaximized;
  if (placement.showCommand == kShowMaximized) frame->showMaximized();
  else if (placement.showCommand == kShowMinimized) frame->showMinimized();
  else frame->showNormal();
  ActivateFrame();
}

void CMDIView::GetFramePlacement(WindowPlacement& out) const {
  out = WindowPlacement{};
  const CMDIFrame* source = frame;
  // When another document's frame is on top and maximized, that frame is described in place of
  // this one.
  if (IsOtherFrameMaximized()) source = GetTopDocumentFrame();
  if (!source) return;
  out.length = 44;
  out.showCommand = source->isMaximized() ? kShowMaximized : source->isMinimized() ? kShowMinimized : kShowNormal;
  const QRect normal = source->NormalRect().isValid() ? source->NormalRect() : source->geometry();
  out.normal = {normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
}

bool CMDIView::IsOtherFrameMaximized() const {
  const CMDIFrame* top = GetTopDocumentFrame();
  return top && top != frame && top->isMaximized();
}

RectValue CMDIView::GetDrawRect(const DrawContext& context) const {
  const DocumentWindow& window = DocumentWindowOf(*document_);
  // A print tile wins over the device, so it also sets the area for a screen context.
  if (window.printTileRect) return *window.printTileRect;
  if (context.deviceKind == kDevicePrinter) return {0, 0, context.PrintableWidth(), context.PrintableHeight()};
  return {0, 0, width(), height()};
}

bool CMDIView::AdjustColorForMonochrome(const DrawContext& context, int& colorIndex, int backgroundIndex) {
  if (!context.monochrome && !DocumentWindowOf(*document_).blackAndWhite) return false;
  // Index 74, no colour, stays as it is although the result is true. Another index becomes 15 when
  // backgrounds are printed and the background looks like colour 0, otherwise 0. Colours are
  // compared, not indices, so a palette entry equal to colour 0 counts as well.
  if (colorIndex == 74) return true;
  ColorTable& colors = ColorTable::Get();
  const bool blackBackground = colors.Color(backgroundIndex) == colors.Color(0);
  colorIndex = PrintBackgroundPreference() && blackBackground ? 15 : 0;
  return true;
}

void CMDIView::paintEvent(QPaintEvent* event) {
  updateRect = event->rect();
  QPainter painter(this);
  DrawContext context;
  context.Attach(&painter);
  context.FillRectWithColor(rect(), BackgroundColor(context));
  OnDraw(context);
}

void CMDIView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) OnKey(27);
  else QWidget::keyPressEvent(event);
}

void CMDIView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) pendingClick = 0;
  QWidget::mouseReleaseEvent(event);
}

// ---- Frame ----

CMDIFrame::CMDIFrame(int windowKind) : kind(windowKind) {
  // Closing alone must not delete the frame: closeEvent leaves that to CloseDocument, which
  // removes frame, view and document in order.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // On X11 the system menu's Close takes Ctrl+W besides Ctrl+F4; Ctrl+W is the program's
  // own key (Watch, the schematic's wire mode), so only Ctrl+F4 closes a document window.
  if (QMenu* menu = systemMenu())
    for (QAction* action : menu->actions()) {
      QList<QKeySequence> keys = action->shortcuts();
      if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0) action->setShortcuts(keys);
    }
}

CMDIFrame::~CMDIFrame() {
  kind = -1;
  // The view is a child widget that Qt deletes after this frame is gone: it must not
  // reach back into the frame from its destructor.
  if (view) view->frame = nullptr;
  view = nullptr;
}

// Closing a frame closes its document, except while the Show All Paths dialog is open.
void CMDIFrame::closeEvent(QCloseEvent* event) {
  if (ShowAllPathsOpen() ||
      (!closingDocument && view && view->Document() && DocumentCloseGuard() && !DocumentCloseGuard()(view->Document()))) {
    event->ignore();
    return;
  }
  event->accept();
  if (!closingDocument && view && view->Document()) {
    CDoc* document = view->Document();
    // Set at once, so that a second close before the queued call neither asks the guard nor queues
    // another.
    closingDocument = true;
    // Deferred because CloseDocument deletes this frame while its event handler would still be
    // running. The document may be closed by other means before the call comes, hence the look
    // into the table.
    QMetaObject::invokeMethod(
        qApp, [document] {
          if (HasDocumentWindow(document)) CloseDocument(document);
        },
        Qt::QueuedConnection);
  }
}

void CMDIFrame::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  // Keeps the last geometry the frame had while neither maximized nor minimized, since geometry()
  // no longer tells it in those states.
  if (!isMaximized() && !isMinimized()) normalRect_ = geometry();
}

void CMDIFrame::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  if (!isMaximized() && !isMinimized()) normalRect_ = geometry();
}

}  // namespace qv
