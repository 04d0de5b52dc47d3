/*
 * Runs tabbed dialogs whose pages are set up on first display and then take part in OK, Apply and
 * Cancel. Showing the sheet initialises the start page, and switching tabs initialises the others;
 * a page's shown flag records this, and pages without it are skipped when the sheet is closed or
 * applied. A sheet can also sit inside a page of another sheet: the host page forwards OK and
 * Cancel to it, and its prompts go to the outer bar. Pages are added, and scrollPages set, before
 * the sheet is first shown.
 */
#include "platform/property_sheet.h"

#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/control_ids.h"
#include "platform/page_scroll_area.h"
#include "platform/window_hooks.h"

namespace qv {

// ---- Page ----

CPropertyPage2::CPropertyPage2(int templateId, std::string caption)
    : helpId(templateId), templateCopy(templateId), caption_(std::move(caption)) {}

// An override must call this or set shown itself: InitPage would otherwise run it again on the
// next visit, and OK, Apply and Cancel would skip the page. A prompt bar assigned earlier, as
// CreateInPage does, is kept.
void CPropertyPage2::OnInitDialog() {
  shown = 1;
  if (!promptBar && sheet_) promptBar = sheet_->PagePromptBar();
  WatchControlHover();
}

// The search covers nested children too, but only those that exist now; a control created later
// needs another call to have its hover noticed.
void CPropertyPage2::WatchControlHover() {
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void CPropertyPage2::OnOK() {
  if (embeddedSheet) embeddedSheet->OKAllPages();
}

void CPropertyPage2::OnCancel() {
  if (embeddedSheet) embeddedSheet->CancelAllPages();
}

// A page that holds a sheet leaves prompting to the inner sheet's pages, which write to the same
// bar.
void CPropertyPage2::OnControlHover(QWidget* control) {
  if (!embeddedSheet) ShowControlPrompt(control);
}

void CPropertyPage2::ShowControlPrompt(QWidget* control) {
  if (!promptBar || !promptBar->Shown()) return;
  int id = GetPromptId(control);
  if (id == kCommandLoadDefaults && isDefaultsPage) id = 1350;
  promptBar->ShowPrompt(id);
}

int CPropertyPage2::GetPromptId(QWidget* control) {
  // The cursor position matters only when the page itself is under the mouse; for a child control
  // the point is (-1, -1).
  const QPoint point = control == this ? mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
  return GetControlPromptId(control, this, point);
}

void CPropertyPage2::OnCommand(int id) {
  if (id == kCommandLoadDefaults) LoadDefaults();
  else if (id == kCommandSaveAsDefaults) SaveAsDefaults();
}

void CPropertyPage2::SetModified(bool modified) {
  modified_ = modified;
  if (sheet_) sheet_->PageModified();
}

bool CPropertyPage2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter)
    if (auto* widget = dynamic_cast<QWidget*>(watched)) OnControlHover(widget);
  return QWidget::eventFilter(watched, event);
}

// ---- Sheet ----

CPropertySheet2::CPropertySheet2(std::string caption, PointValue* position, QWidget* parent, int* start)
    : QDialog(parent), savedPosition(position), startPage(start) {
  setWindowTitle(QString::fromStdString(caption));
  layout_ = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout_->addWidget(tabs_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const std::pair<int, const char*> buttons[] = {{kIdOk, "OK"}, {kIdCancel, "Cancel"}, {kIdApply, "&Apply"}, {kIdHelp, "Help"}};
  for (const auto& [id, text] : buttons) {
    auto* button = new QPushButton(text, this);
    SetControlId(button, id);
    // Qt makes a focused auto-default button the dialog's default; turning that off keeps Return
    // on OK wherever the focus is.
    button->setAutoDefault(false);
    if (id == kIdOk) button->setDefault(true);
    if (id == kIdApply) button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      if (id == kIdOk) OKAllPages();
      else if (id == kIdCancel) CancelAllPages();
      else if (id == kIdApply) ApplyAllPages();
      else Help();
    });
    row->addWidget(button);
    buttons_.push_back(button);
  }
  layout_->addLayout(row);
  promptBar_ = new CPromptStatusBar(this);
  promptBar_->hide();
  layout_->addWidget(promptBar_);
  // Qt emits this signal when the first tab is added, too. Until the sheet is initialised it is
  // ignored, so that no page is set up early and the stored start page is not overwritten with 0
  // before OnInitDialog reads it.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (!initialised_ || index < 0) return;
    // A prompt explains a control of the page left behind: it goes with that page.
    if (CPromptStatusBar* bar = PagePromptBar(); bar && bar->Shown()) bar->ShowPrompt(0);
    InitPage(index);
    if (startPage) *startPage = index;
  });
}

CPropertySheet2::~CPropertySheet2() {
  // Another dialog may have become the current one meanwhile, and its entry must stay.
  if (Windows().g_currentDialog == this) Windows().g_currentDialog = nullptr;
}

// The sheet pointer is set first because the page finds its prompt bar and reports changes through
// it. A page added before scrollPages is set goes in without a scroll area.
void CPropertySheet2::AddPage(CPropertyPage2* page) {
  page->sheet_ = this;
  pages_.push_back(page);
  QWidget* tab = scrollPages && !page->scrollsItself ? static_cast<QWidget*>(new PageScrollArea(page)) : page;
  tabs_->addTab(tab, QString::fromStdString(page->Caption()));
}

int CPropertySheet2::ActiveIndex() const { return tabs_->currentIndex(); }
CPropertyPage2* CPropertySheet2::ActivePage() const {
  const int index = ActiveIndex();
  return index >= 0 ? Page(index) : nullptr;
}
void CPropertySheet2::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

QPushButton* CPropertySheet2::Button(int id) const {
  for (QPushButton* button : buttons_)
    if (ControlId(button) == id) return button;
  return nullptr;
}

void CPropertySheet2::PlacePromptBar(CPromptStatusBar* bar) {
  if (bar != promptBar_) layout_->addWidget(bar);
}

// The call climbs through host pages until it meets a sheet that is not embedded, or whose host
// page belongs to no sheet, and returns that sheet's bar.
CPromptStatusBar* CPropertySheet2::PagePromptBar() {
  return embedded && hostPage_ && hostPage_->Sheet() ? hostPage_->Sheet()->PagePromptBar() : promptBar_;
}

int CPropertySheet2::DoModal() { return RunCountedModal(*this); }

// Initialisation happens before the window appears, so it opens at its final size. The flag is set
// first because the tab change made in OnInitDialog reaches the currentChanged handler, which
// ignores signals until then.
void CPropertySheet2::setVisible(bool visible) {
  if (visible && !initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::setVisible(visible);
}

void CPropertySheet2::OnInitDialog() {
  HideSchematicCrosshair();
  const int start = startPage ? *startPage : 0;
  if (start >= 0 && start < PageCount()) tabs_->setCurrentIndex(start);
  // The tab change above initialises the page through the signal, but no signal comes when the
  // start page is already current. InitPage does nothing for a page already shown, so both paths
  // may run.
  if (ActiveIndex() >= 0) InitPage(ActiveIndex());
  // The order matters: the natural size comes first, then the width for the tabs, then the height,
  // and placing comes last because it needs the final size.
  adjustSize();
  ShowEveryTab();
  FitOnScreen();
  if (embedded) {
    move(0, 0);
  } else {
    Windows().g_currentDialog = this;
    if (savedPosition || savedRect) PlaceDialogWindow(this, savedPosition, savedRect);
  }
  installEventFilter(this);
  for (QPushButton* button : buttons_) button->installEventFilter(this);
}

void CPropertySheet2::ShowEveryTab() {
  if (embedded) return;
  // The tab widget asks for no more than 200 pixels for a row of tabs that can scroll, so a
  // sheet sized by its pages hid its last tabs behind scroll arrows: it is made wide enough
  // for the whole row (with the pane's frame), as far as the screen allows.
  const QMargins margins = layout_->contentsMargins();
  const int frame = 2 * tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_) + 4;
  const int wanted = tabs_->tabBar()->sizeHint().width() + frame + margins.left() + margins.right();
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  const int room = shown ? shown->availableGeometry().width() - 16 : wanted;
  // A 500-pixel tab row with a frame width of 1 and margins of 9 wants 500 + 6 + 18 = 524 pixels.
  // A sheet already that wide is left alone.
  if (wanted > width()) resize(std::min(wanted, room), height());
}

void CPropertySheet2::FitOnScreen() {
  if (!scrollPages || embedded) return;
  // The tallest page sets the sheet's height, as far as the screen allows.
  int tallest = 0;
  for (CPropertyPage2* page : pages_) tallest = std::max(tallest, page->sizeHint().height());
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  // Room for the window manager's title bar and border.
  const int room = shown->availableGeometry().height() - 48;
  // The height less the current page's is what the tabs, buttons and margins take. With 120 for
  // those, a tallest page of 1200 and a screen height of 1080, wanted is 1320 and the sheet gets
  // 1032.
  const int wanted = height() - tabs_->currentWidget()->height() + tallest;
  resize(width(), std::max(std::min(wanted, room), minimumSizeHint().height()));
}

void CPropertySheet2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (placed_ || embedded) return;
  // Placing is repeated on the first show only, so a sheet hidden and shown again stays where the
  // user moved it.
  placed_ = true;
  if (savedPosition || savedRect) PlaceDialogWindow(this, savedPosition, savedRect);
}

void CPropertySheet2::InitPage(int index) {
  CPropertyPage2* page = Page(index);
  if (!page->shown) page->OnInitDialog();
}

void CPropertySheet2::PageModified() {
  bool any = false;
  for (CPropertyPage2* page : pages_) any = any || page->IsModified();
  if (QPushButton* apply = Button(kIdApply)) apply->setEnabled(any);
}

void CPropertySheet2::ApplyAllPages() {
  QWidget* focus = QApplication::focusWidget();
  // Moving the focus to the sheet makes the field being edited lose it, so edits that are
  // committed on focus loss are in before the pages take their values. The focus goes back at the
  // end, since the sheet stays open.
  setFocus();
  applied = 1;
  for (CPropertyPage2* page : pages_) {
    if (!page->shown) continue;
    page->OnOK();
    page->applied = 1;
    page->modified_ = false;
  }
  // The modified flags are clear for the shown pages now, so this normally disables Apply again.
  PageModified();
  if (focus) focus->setFocus();
}

int CPropertySheet2::CancelAllPages() {
  // A second request, for instance the close box after Cancel, returns here, so the position is
  // saved and the dialog finished once.
  if (cancelled) return cancelled;
  for (CPropertyPage2* page : pages_) {
    // cancelOffered keeps a page from restoring its values twice.
    if (!page->shown || page->cancelOffered) continue;
    page->OnCancel();
    page->cancelOffered = 1;
  }
  cancelled = 1;
  if (!embedded) {
    SaveWindowPosition();
    done(kIdCancel);
  }
  FlushPendingSchematicRedraw();
  return cancelled;
}

void CPropertySheet2::OKAllPages() {
  setFocus();
  for (CPropertyPage2* page : pages_) {
    if (!page->shown) continue;
    page->OnOK();
    // A veto leaves the values taken by earlier pages in place. The flag is cleared so that the
    // next OK asks again from the first page.
    if (okVeto) {
      okVeto = 0;
      return;
    }
  }
  if (!embedded) {
    SaveWindowPosition();
    done(kIdOk);
  }
  FlushPendingSchematicRedraw();
}

// The host page should already belong to its sheet: without one, the outer sheet is not marked and
// the pages prompt in this sheet's own hidden bar. The embedded flag and host page are set before
// PagePromptBar and show, which both depend on them. Changing the parent hides the widget, hence
// the show at the end.
void CPropertySheet2::CreateInPage(CPropertyPage2* page) {
  embedded = 1;
  hostPage_ = page;
  setParent(page, Qt::Widget);
  for (QPushButton* button : buttons_) button->hide();
  page->embeddedSheet = this;
  if (CPropertySheet2* outer = page->Sheet()) outer->hasEmbeddedSheet = 1;
  for (CPropertyPage2* own : pages_) own->promptBar = PagePromptBar();
  show();
}

void CPropertySheet2::SaveWindowPosition() {
  SaveWindowRect(this, savedPosition, savedRect, promptBar_->attached ? promptBar_->barHeight : 0);
}

// The help topic of the active page, or of the active page of the sheet it holds.
void CPropertySheet2::Help() {
  CPropertyPage2* page = ActivePage();
  if (page && page->embeddedSheet && page->embeddedSheet->ActivePage()) page = page->embeddedSheet->ActivePage();
  if (page) RequestHelp(page->helpId);
}

void CPropertySheet2::keyPressEvent(QKeyEvent* event) {
  // Inside a page of another sheet, Escape and Return close the sheet around it.
  const int key = event->key();
  if (embedded && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) Help();
  else if (event->key() == Qt::Key_Escape) CancelAllPages();  // command 8 of the sheet's table
  else QDialog::keyPressEvent(event);
}

// The prompts of the common buttons; over the sheet itself the prompt is cleared.
bool CPropertySheet2::eventFilter(QObject* watched, QEvent* event) {
  // Page controls are filtered by their pages; this filter sees the sheet and its buttons.
  if (event->type() == QEvent::Enter && promptBar_->Shown()) {
    if (watched == this) promptBar_->ShowPrompt(0);
    else if (auto* widget = dynamic_cast<QWidget*>(watched)) promptBar_->ShowPrompt(ControlId(widget));
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qv
