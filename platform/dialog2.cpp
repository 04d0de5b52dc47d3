/*
 * Gives dialogs a common life: sizing and placing on first show, prompts under the mouse, and one
 * path for commands. The first setVisible(true) runs OnInitDialog, which sizes the window, makes
 * it the current dialog, places it and starts watching its controls; showEvent places it once
 * more. Buttons and keys reach DispatchCommand, which leads to OnOK, OnCancel or OnCommand. The
 * base versions of the first two end in CloseDialog, which saves the position before the dialog
 * finishes. Windows() holds the shared state: the modal depth and the current and modeless
 * dialogs.
 */
#include "platform/dialog2.h"

#include <QApplication>

#include <QPointer>

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/control_ids.h"
#include "platform/window_hooks.h"

namespace qv {

QRect ScreenRectOf(const QWidget* window) {
  QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

void PlaceDialogWindow(QWidget* window, PointValue* savedPosition, RectValue* savedRect) {
  const QRect screen = ScreenRectOf(window);
  // An empty saved rectangle (a dialog never closed) gives no size.
  const bool haveRect = savedRect && savedRect->right > savedRect->left && savedRect->bottom > savedRect->top;
  bool centre = !haveRect && !savedPosition;
  int x = -1, y = -1;
  if (haveRect) {
    x = savedRect->left;
    y = savedRect->top;
  } else if (savedPosition) {
    x = savedPosition->x;
    y = savedPosition->y;
  }
  // On a 1920 x 1080 screen x = 1900 centres the window (1900 + 20 reaches 1920) and 1899 is kept,
  // while y = 1060 is kept and 1061 centres. Only both coordinates at -1 mean unplaced: (-1, 100)
  // goes on to become (0, 100).
  if ((x == -1 && y == -1) || x + 20 >= screen.width() || y + 20 > screen.height()) centre = true;
  if (centre) {
    const QSize size = haveRect ? QSize(savedRect->right - savedRect->left, savedRect->bottom - savedRect->top)
                                : window->frameGeometry().size();
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect around = parent && parent->isVisible() ? parent->frameGeometry() : screen;
    if (haveRect) window->resize(size);
    window->move(around.center() - QPoint(size.width() / 2, size.height() / 2));
    return;
  }
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (savedPosition) *savedPosition = {x, y};
  if (haveRect) window->resize(savedRect->right - savedRect->left, savedRect->bottom - savedRect->top);
  window->move(x, y);
}

namespace {

void FitToContentOrChosenSize(QWidget& window) {
  // Every dialog opens at least at its layout's size; one that chose a larger size when it
  // was built (a tree or a preview wants room beyond what its layout asks) keeps that, within
  // its screen.
  if (!window.testAttribute(Qt::WA_Resized)) {
    window.adjustSize();
    return;
  }
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  const QSize room = screen ? screen->availableGeometry().size() : QSize(800, 600);
  // The screen limit is applied last so that it wins over a size hint larger than the screen.
  window.resize(window.size().expandedTo(window.sizeHint()).boundedTo(room));
}

}  // namespace

QPushButton* AddCommandButton(CDialog2* dialog, QLayout* layout, int id, const char* text) {
  auto* button = new QPushButton(text);
  SetControlId(button, id);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // this one.
  button->setAutoDefault(false);
  layout->addWidget(button);
  QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->DispatchCommand(id); });
  return button;
}

// Multiplies before dividing to lose less to integer division: 6 units at a character width of 7
// give 42 / 4 = 10, while taking 7 / 4 first would give 6.
int MapDialogUnitsX(const QWidget* window, int units) {
  return units * window->fontMetrics().averageCharWidth() / 4;
}
int MapDialogUnitsY(const QWidget* window, int units) { return units * window->fontMetrics().height() / 8; }

int GetControlPromptId(QWidget* control, QWidget* window, QPoint pointInWindow) {
  if (!control) return 0;
  if (control == window) {
    // A negative x, as in the default point, means that no mouse position is given; the window
    // itself then has no prompt.
    QWidget* child = pointInWindow.x() >= 0 ? window->childAt(pointInWindow) : nullptr;
    if (!child || !child->isVisible() || dynamic_cast<QLabel*>(child)) return 0;
    if (auto* button = dynamic_cast<QAbstractButton*>(child); button && !dynamic_cast<QPushButton*>(button)) return 0;
    control = child;
  }
  if (auto* combo = dynamic_cast<QComboBox*>(control->parentWidget())) control = combo;
  const int id = ControlId(control);
  return id == kIdClose ? 23 : id;
}

CDialog2::CDialog2(PointValue* position, QWidget* parent) : QDialog(parent), savedPosition(position) { Build(); }

CDialog2::CDialog2(int dialogTemplate, QWidget* parent, RectValue* rect)
    : QDialog(parent), savedRect(rect), templateId(dialogTemplate) {
  Build();
}

CDialog2::CDialog2(int dialogTemplate, PointValue* position, QWidget* parent)
    : QDialog(parent), savedPosition(position), templateId(dialogTemplate) {
  Build();
}

CDialog2::~CDialog2() {
  if (Windows().g_currentDialog == this) Windows().g_currentDialog = nullptr;
  if (Windows().g_modelessDialog == this) Windows().g_modelessDialog = nullptr;
}

void CDialog2::Build() {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  body_ = new QWidget(this);
  layout_->addWidget(body_, 1);
  promptBar_ = new CPromptStatusBar(this);
  promptBar_->hide();
  layout_->addWidget(promptBar_);
}

void CDialog2::PlacePromptBar(CPromptStatusBar* bar) {
  if (bar != promptBar_) layout_->addWidget(bar);
}

int RunCountedModal(QDialog& dialog) {
  WindowGlobals& globals = Windows();
  // The window the dialog came from gets the keyboard back afterwards: without a window
  // manager nobody else gives it back, and its shortcuts (Alt+1 ...) would go unheard.
  QPointer<QWidget> owner = QApplication::activeWindow();
  if (!owner && dialog.parentWidget()) owner = dialog.parentWidget()->window();
  ++globals.g_modalDepth;
  const int result = dialog.exec();
  globals.g_currentDialog = nullptr;
  --globals.g_modalDepth;
  // The owner is held in a QPointer because it may be deleted while the loop runs. It is not
  // activated while another modal window is still open.
  if (owner && owner != &dialog && owner->isVisible() && !QApplication::activeModalWidget()) owner->activateWindow();
  return result;
}

void SaveWindowRect(const QWidget* window, PointValue* position, RectValue* rect, int promptBarHeight) {
  if (DemoPlaying()) return;
  const QRect frame = window->frameGeometry();
  if (position) *position = {frame.left(), frame.top()};
  // The prompt bar's height is taken off the bottom edge: a frame at top 100, 300 high, with a bar
  // of 20 is saved with bottom 380.
  if (rect) *rect = {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height() - promptBarHeight};
}

int CDialog2::DoModal() { return RunCountedModal(*this); }

void CDialog2::setVisible(bool visible) {
  // Initialisation waits for the first show because a virtual call from the base constructor would
  // not reach a derived OnInitDialog, and the derived controls would not exist yet. The flag is
  // set first so that a nested call cannot start it again.
  if (visible && !initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::setVisible(visible);
}

void CDialog2::OnInitDialog() {
  HideSchematicCrosshair();
  FitToContentOrChosenSize(*this);
  // A window without a size is never shown (and a modal loop would wait for nothing).
  if (width() < 1 || height() < 1) resize(std::max(width(), 120), std::max(height(), 40));
  Windows().g_currentDialog = this;
  PlaceDialogWindow(this, savedPosition, savedRect);
  WatchControlHover();
}

// Placed again once shown: only then is the window's frame known.
void CDialog2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (placed_) return;
  placed_ = true;
  PlaceDialogWindow(this, savedPosition, savedRect);
}

// Filters only the widgets that exist at the time of the call; a control added later gives no
// prompt until this runs again.
void CDialog2::WatchControlHover() {
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void CDialog2::SaveWindowPosition() {
  SaveWindowRect(this, savedPosition, savedRect, promptBar_->attached ? promptBar_->barHeight : 0);
}

void CDialog2::OnOK() { CloseDialog(kIdOk); }
void CDialog2::OnCancel() { CloseDialog(kIdCancel); }

// Ends with done, not accept or reject, because those are overridden to call OnOK and OnCancel and
// would lead back here.
void CDialog2::CloseDialog(int result) {
  SaveWindowPosition();
  done(result);
  FlushPendingSchematicRedraw();
}

// The main window is looked up before the dialog goes. For a visible dialog close() passes through
// reject to OnCancel, whose base version saves the position. Deletion is deferred so that a
// handler of the dialog itself may call this.
void CDialog2::CloseModeless() {
  WindowGlobals& globals = Windows();
  if (globals.g_modelessDialog == this) globals.g_modelessDialog = nullptr;
  if (globals.g_currentDialog == this) globals.g_currentDialog = nullptr;
  QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  close();
  deleteLater();
  if (main) {
    main->raise();
    main->activateWindow();
  }
}

void CDialog2::DispatchCommand(int id) {
  if (id == kIdHelp) {
    RequestHelp(templateId);
  } else if (id == kCommandRun) {
    // OnOK, which a derived dialog may override, finishes before the run is requested; no request
    // is made while a run is executing.
    OnOK();
    if (!RunExecuting() && WindowHooks().postMainCommand) WindowHooks().postMainCommand(kCommandRun);
  } else if (id == kIdOk) {
    OnOK();
  } else if (id == kIdCancel) {
    OnCancel();
  } else {
    OnCommand(id);
  }
}

void CDialog2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    DispatchCommand(kIdHelp);
  } else if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && runCapable) {
    DispatchCommand(kCommandRun);
  } else {
    // QDialog turns Esc into reject, which arrives at OnCancel.
    QDialog::keyPressEvent(event);
  }
}

void CDialog2::ShowControlPrompt(QWidget* control) {
  if (!promptBar_->attached || !promptBar_->Shown()) return;
  const QPoint point = control == this ? mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
  promptBar_->ShowPrompt(GetControlPromptId(control, this, point));
}

bool CDialog2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    if (auto* widget = dynamic_cast<QWidget*>(watched); widget && widget != promptBar_) ShowControlPrompt(widget);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qv
