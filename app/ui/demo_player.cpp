#include "app/ui/demo_player.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/demo_glide.h"
#include "app/demo_script.h"
#include "core/document_types.h"
#include "app/main_commands.h"
#include "app/settings_file.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/demo_menu_walk.h"
#include "app/ui/analysis_modes.h"
#include "app/component_buttons.h"
#include "circuit/cct_doc.h"
#include "core/text_utils.h"
#include "editor/box_operations.h"
#include "editor/part_placement.h"
#include "editor/ui/part_attribute_dialog.h"
#include "filter/ui/filter_sheet.h"
#include "platform/dialog2.h"
#include "platform/property_sheet.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "circuit/io_doc.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/doc_frames.h"
#include "platform/file_prompts.h"
#include "platform/main_frame.h"
#include "platform/pointer_moves.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

constexpr int kRingSize = 2200;
constexpr int kMsgOutOfMemory = 15002;
// Each point of a glide waits this long, so the pointer is seen moving.
constexpr int kGlideMoveDelay = 20;
// A paced delay of an event the program answers over time (a menu step, whose sub-menu
// opens on a timer of its own, a click, a poll) never drops below this (or the delay
// itself when shorter). A glide point or a pause scales freely: nothing waits for them.
constexpr int kShortestPacedDelay = 20;
// A key event's value with this bit set is the key with Alt.
constexpr int kAltKeyBit = 0x10000;
// A move event's value with this bit set is a step of a menu walk.
constexpr int kMenuMoveBit = 16;

// One queued input: a key, a menu or dialog command, a click, or a pause.
enum class DemoEventKind { kKey, kMainCommand, kDialogCommand, kClick, kMessage, kPause, kMove, kButton, kChoice, kMenuRelease };
struct DemoEvent {
  DemoEventKind kind = DemoEventKind::kPause;
  int value = 0;
  QPointer<QWidget> target;
  std::string caption, text;
  int x = 0, y = 0;  // a message's position, a move's screen point
  int delay = 0;  // milliseconds to wait before it plays
};

// A modified document put aside for the demo.
struct SavedDemoDocument {
  std::string temporaryPath;
  std::string ownPath;
  bool dirty = false;
  int windowKind = 0;
  int documentType = 2;
};

int VirtualKeyToQt(int vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  if (vk >= 0x70 && vk <= 0x7b) return Qt::Key_F1 + (vk - 0x70);
  switch (vk) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 46: return Qt::Key_Delete;
    default: return 0;
  }
}

// The window that takes the demo's input: a modal dialog, else the active window.
QWidget* ActiveTarget() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return MainWindow::Instance() ? MainWindow::Instance()->Frame() : nullptr;
}

// Alt with a key goes to the topmost document window, else to the main window.
QWidget* AltKeyTarget() {
  QWidget* window = GetTopDocumentFrame();
  if (!window && MainWindow::Instance()) window = MainWindow::Instance()->Frame();
  if (!window) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  return focus && window->isAncestorOf(focus) ? focus : window;
}

// The shown text page of the topmost document window (a SPICE text, or a schematic's
// text page); null without one.
CTxtEditWnd* DocumentTextPage() {
  CMDIView* view = GetTopDocumentView();
  if (auto* spice = dynamic_cast<CTxtView*>(view)) return spice->ActiveEditor();
  if (auto* schematic = dynamic_cast<CCirView*>(view)) return schematic->ActiveTextEditor();
  return nullptr;
}

QWidget* FocusTarget() {
  // An open menu takes the keys first (Esc closes it).
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  QWidget* focus = QApplication::focusWidget();
  QWidget* active = ActiveTarget();
  if (focus && active && (focus == active || active->isAncestorOf(focus))) return focus;
  if (active)
    if (QWidget* child = active->focusWidget()) return child;
  return active;
}

class DemoPlayer : public DemoActions {
 public:
  DemoPlayer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Play(); });
  }

  bool Start(int commandId);
  void Stop(bool restore);
  void RequestStop() {
    if (!interpreter_ || interpreter_->stopRequested) return;
    interpreter_->stopRequested = true;
    // The queued input behind the current event is dropped.
    read_ = write_ = 0;
  }
  bool playing = false;
  bool messageBoxShown = false;
  double pace = 1;
  // The message of the current instruction, until the main window shows it.
  struct PendingMessage {
    std::string caption, text;
    int x = 0, y = 0;
    bool pending = false;
  } message_;

  // DemoActions
  void KeyPress(int vk) override {
    if (!VirtualKeyToQt(vk)) return;
    Queue({DemoEventKind::kKey, vk, nullptr, {}, {}, 0, 0, 0});
  }
  void Pause(int tenths) override {
    const int each = interpreter_ && interpreter_->fast && tenths > 2 ? 100 : std::abs(tenths) * 50;
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, each});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, each});
  }
  bool ActivateCircuitWindow() override { return ActivateFrameOfKind(true); }
  bool ActivateAnalysisWindow() override { return ActivateFrameOfKind(false); }
  void ShowMessage(const std::string& caption, const std::string& text, int x, int y) override {
    Queue({DemoEventKind::kMessage, 0, nullptr, caption, text, x, y, 0});
  }
  bool ClickControl(int id) override {
    QWidget* control = ControlOfActiveWindow(id);
    if (!control || !MoveToControl(id, interpreter_ ? interpreter_->glideStep : 2)) return false;
    const int hover = Hover();
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kClick, id, control, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    return true;
  }
  // Glides to the control (its centre or left part), hovers and clicks it.
  void ClickWidget(QWidget* control, int id, bool centre) {
    Glide(ControlScreenPoint(control, centre), Step());
    const int hover = Hover();
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kClick, id, control, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
  }
  bool MoveToControl(int id, int glideStep) override {
    QWidget* control = ControlOfActiveWindow(id);
    if (!control) return false;
    Glide(ControlScreenPoint(control, true), glideStep);
    const int hover = Hover();
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    return true;
  }
  bool GlideInDocumentWindow(int x, int y, bool hundredths, int glideStep) override {
    CMDIFrame* frame = GetTopDocumentFrame();
    if (!frame) return false;
    QWidget* client = frame->widget() ? frame->widget() : frame;
    const QPoint point = hundredths ? QPoint(x * client->width() / 100, y * client->height() / 100) : QPoint(x, y);
    Glide(ClientScreenPoint(client, point), glideStep);
    return true;
  }
  bool ClickControlLeft(int id) override {
    QWidget* control = ControlOfActiveWindow(id);
    if (!control) return false;
    Glide(ControlScreenPoint(control, false), Step());
    const int hover = Hover();
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kClick, id, control, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    return true;
  }
  int CheckState(int id) override {
    auto* box = dynamic_cast<QAbstractButton*>(ControlOfActiveWindow(id));
    if (!box || !box->isCheckable()) return -1;
    return box->isChecked() ? 1 : 0;
  }
  bool ControlText(int id, std::string& text) override {
    QWidget* control = ControlOfActiveWindow(id);
    if (auto* line = dynamic_cast<QLineEdit*>(control)) text = line->text().toStdString();
    else if (auto* combo = dynamic_cast<QComboBox*>(control)) text = combo->currentText().toStdString();
    else if (auto* plain = dynamic_cast<QPlainTextEdit*>(control)) text = plain->toPlainText().toStdString();
    else if (auto* rich = dynamic_cast<QTextEdit*>(control)) text = rich->toPlainText().toStdString();
    else return false;
    return true;
  }
  bool ChooseInList(int id, const std::string& wanted, ListChoice how) override;
  void ClickToolBarButton(int command) override;
  bool GlideToGridPoint(int x, int y) override;
  void MouseButton(bool left, bool down) override {
    // The buttons held once this one is pressed or released.
    bool leftHeld = interpreter_ && interpreter_->leftDown, rightHeld = interpreter_ && interpreter_->rightDown;
    (left ? leftHeld : rightHeld) = down;
    const int value = (left ? 1 : 0) | (down ? 2 : 0) | (leftHeld ? 4 : 0) | (rightHeld ? 8 : 0);
    Queue({DemoEventKind::kButton, value, nullptr, {}, {}, pointer_.x(), pointer_.y(), 0});
  }
  void EmptyFocusText() override { SetFocusText({}); }
  bool SetFocusText(const std::string& text) override {
    QWidget* focus = FocusTarget();
    QLineEdit* line = dynamic_cast<QLineEdit*>(focus);
    if (!line && focus) line = focus->findChild<QLineEdit*>();
    if (line) {
      // The dialog hears of the new text as of a user's edit: dialogs that follow typing
      // (textEdited) take it as they take typed text.
      line->setText(Utf8(text));
      line->setModified(true);
      emit line->textEdited(line->text());
      return true;
    }
    // Otherwise the text of the top document window's shown text page, as an edit of it.
    CTxtEditWnd* page = DocumentTextPage();
    if (!page) return false;
    page->Editor().SetSelection(0, -1);
    page->Editor().Paste(text);
    return true;
  }
  // The command is chosen in the menus, as a user does; one no menu shows is sent.
  void MenuCommand(int command) override {
    QPoint start;
    if (!walk_.Begin(command, start)) {
      PostMainCommand(command);
      return;
    }
    Glide(start, Step());
    const int hover = Hover();
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    // Pressed on the bar, the menu under the pointer opens; no drag follows the press.
    Queue({DemoEventKind::kButton, 1 | 2, nullptr, {}, {}, pointer_.x(), pointer_.y(), 0});
  }
  bool MenuTrackingStep(bool stopRequested) override {
    const DemoMenuMove move = walk_.Next(pointer_, stopRequested);
    if (move.kind == DemoMenuMove::kNone) return false;
    if (move.kind == DemoMenuMove::kMove) {
      Queue({DemoEventKind::kMove, kMenuMoveBit, nullptr, {}, {}, move.to.x(), move.to.y(), move.delay});
      pointer_ = move.to;
      return true;
    }
    Pause(10);
    Queue({DemoEventKind::kMenuRelease, 0, nullptr, {}, {}, pointer_.x(), pointer_.y(), 0});
    Pause(10);
    return true;
  }
  void CloseActiveWindow() override {
    if (QWidget* target = ActiveTarget()) {
      if (MainWindow::Instance() && target == MainWindow::Instance()->Frame()) {
        if (CMDIFrame* frame = GetTopDocumentFrame()) frame->close();
        return;
      }
      target->close();
    }
  }
  void PostDialogCommand(int command) override {
    Queue({DemoEventKind::kDialogCommand, command, ActiveTarget(), {}, {}, 0, 0, 0});
  }
  void PostMainCommand(int command) override { Queue({DemoEventKind::kMainCommand, command, nullptr, {}, {}, 0, 0, 0}); }
  void SendEscape() override { KeyPress(27); }
  bool MessageBoxShown() override { return messageBoxShown; }
  bool DialogCurrent() override { return QApplication::activeModalWidget() != nullptr; }
  void CloseDialog() override {
    if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  }
  bool AnalysisActive() override { return CurrentAnalysis().g_analysisKind != kNoAnalysis; }
  void ExitAnalysisKey() override { PostMainCommand(cmd::kExitAnalysis); }
  bool ShowGridPoint(int x, int y) override;
  bool BoxTopLeft(int& x, int& y) override {
    auto* view = dynamic_cast<CCirView*>(GetTopDocumentView());
    if (!view || !HasBox(view->Doc())) return false;
    const GridRect box = BoxRect(view->Doc());
    x = box.left;
    y = box.top;
    return true;
  }
  bool ChooseComponent(const std::string& name, bool buttonFirst) override;
  void SetPlacingOrientation(int orientation) override {
    Defer([orientation] {
      // The press before it has reached the schematic by now.
      QCoreApplication::sendPostedEvents();
      // The part being placed: the newest part of the placed component, selected as it
      // follows the pointer until the button comes up.
      auto* view = dynamic_cast<CCirView*>(GetTopDocumentView());
      if (!view) return;
      auto& elements = view->Doc().circuit.elements;
      for (auto e = elements.rbegin(); e != elements.rend(); ++e)
        if (e->kind == kElementPart && e->definition == PlacementComponent() && e->style.IsSelected()) {
          e->rotation = static_cast<std::int16_t>((e->rotation & ~7) | (orientation & 7));
          view->Area()->update();
          break;
        }
    });
  }
  void AltKey(int vk) override {
    if (!VirtualKeyToQt(vk)) return;
    Queue({DemoEventKind::kKey, vk | kAltKeyBit, nullptr, {}, {}, 0, 0, 0});
  }
  void SelectSheetPage(int templateId) override {
    Defer([templateId] {
      auto* sheet = dynamic_cast<CPropertySheet2*>(ActiveTarget());
      if (!sheet) return;
      for (int i = 0; i < sheet->PageCount(); ++i)
        if (sheet->Page(i)->templateCopy == templateId) {
          sheet->SetActivePage(i);
          return;
        }
    });
    const int hover = interpreter_ && interpreter_->fast ? 100 : 500;
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
    Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
  }
  bool ActivateToolWindow(ToolWindow which) override;
  int GlideToGridText(const std::string& text) override;
  bool ClickChildControl(int parent, int id) override {
    QWidget* holder = FindControl(ActiveTarget(), parent);
    QWidget* control = holder ? FindControl(holder, id) : nullptr;
    if (!control) return false;
    ClickWidget(control, id, true);
    return true;
  }
  void ClearOptimizer() override {
    const int kind = CurrentAnalysis().g_analysisKind;
    auto* plot = dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
    if (plot && kind >= 0 && kind < kOptimizerKindCount) plot->optimizer.blocks[static_cast<std::size_t>(kind)].Clear();
  }
  bool SelectEditText(int id, int start, int end) override;
  bool ReplaceEditSelection(int id, const std::string& text) override;

 private:
  void Queue(DemoEvent event) {
    ring_[static_cast<std::size_t>(write_)] = std::move(event);
    write_ = (write_ + 1) % kRingSize;
    if (write_ == read_) {  // overflow: the demo ends
      interpreter_->endReached = true;
      read_ = write_ = 0;
    }
  }
  bool ActivateFrameOfKind(bool circuit);
  // The buttons the script holds down (4 left, 8 right), which the pointer's moves carry.
  int HeldButtons() const {
    return (interpreter_ && interpreter_->leftDown ? 4 : 0) | (interpreter_ && interpreter_->rightDown ? 8 : 0);
  }
  // An action taken when its turn in the queue comes.
  void Defer(std::function<void()> action) {
    const int key = nextChoice_++;
    choices_[key] = std::move(action);
    Queue({DemoEventKind::kChoice, key, nullptr, {}, {}, 0, 0, 0});
  }
  void DeliverHeldMove(const DemoEvent& event);
  int Hover() const { return interpreter_ && interpreter_->fast ? 100 : 250; }
  int Step() const { return interpreter_ ? interpreter_->glideStep : 2; }
  // The control of the active window (else of the topmost document window) with the id.
  static QWidget* ControlOfActiveWindow(int id) {
    QWidget* control = FindControl(ActiveTarget(), id);
    if (!control)
      if (CMDIFrame* frame = GetTopDocumentFrame()) control = FindControl(frame, id);
    return control;
  }
  // Queues the pointer's moves from where the demo left it to the screen point.
  void Glide(QPoint target, int step) {
    const std::vector<DemoPoint> path = GlidePath({pointer_.x(), pointer_.y()}, {target.x(), target.y()}, step);
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (interpreter_ && (interpreter_->stopRequested || interpreter_->endReached)) return;
      const int delay = i + 1 < path.size() ? kGlideMoveDelay : 0;
      Queue({DemoEventKind::kMove, HeldButtons(), nullptr, {}, {}, path[i].x, path[i].y, delay});
    }
    pointer_ = target;
  }
  void Play();
  int PacedDelay(int delay) const {
    if (pace == 1) return delay;
    return std::max(static_cast<int>(std::lround(delay * pace)), std::min(delay, kShortestPacedDelay));
  }
  // A glide point (the pointer moved with no button held, off the menus) or a pause is only
  // for the eye: it scales with the pace without the floor.
  int PacedDelay(const DemoEvent& event) const {
    const bool glide = event.kind == DemoEventKind::kMove && !(event.value & (kMenuMoveBit | 12));
    if (pace == 1 || !(glide || event.kind == DemoEventKind::kPause)) return PacedDelay(event.delay);
    return static_cast<int>(std::lround(event.delay * pace));
  }
  void Deliver(const DemoEvent& event);
  void DeliverButton(const DemoEvent& event);
  bool SaveDocuments();
  void CloseLeftovers();
  void Restore();

  QTimer timer_;
  std::array<DemoEvent, kRingSize> ring_;
  int read_ = 0, write_ = 0;
  DemoScriptFile script_;
  std::unique_ptr<DemoInterpreter> interpreter_;
  std::vector<SavedDemoDocument> saved_;
  int busy_ = 0;
  QPoint pointer_;  // where the demo's last queued move puts the pointer (screen)
  std::map<int, std::function<void()>> choices_;  // list choices waiting for their turn
  int nextChoice_ = 0;
  DemoMenuWalk walk_;
  // The widgets that took the presses of the left and right buttons: like a grab, they get
  // the moves while the button is held and its release.
  QPointer<QWidget> pressedOn_[2];
};

DemoPlayer& Player() {
  static DemoPlayer* player = new DemoPlayer;
  return *player;
}

bool DemoPlayer::ActivateFrameOfKind(bool circuit) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    const bool isCircuit = d->windowKind == kWindowSchematic || d->windowKind == kWindowSpiceText;
    if (isCircuit != circuit) continue;
    if (circuit || CurrentAnalysis().g_analysisKind != kNoAnalysis) {
      if (CMDIView* view = FindView(d->mainView); view && view->Frame()) {
        if (!circuit && !dynamic_cast<CMDIView*>(view)) continue;
        view->ActivateFrame();
        return true;
      }
    }
  }
  return false;
}

// The playback: one event per tick, after its delay; an empty queue runs the next step
// of the script, and the end of the stop sequence ends the demo.
void DemoPlayer::Play() {
  if (!playing || !interpreter_) return;
  // An analysis run is a step in progress: the demo goes on once the run has ended (or
  // waits for the user). The script's pauses were timed for runs that end within them; on
  // a busy machine its next key (Esc, an Exit Analysis) would reach the analysis window
  // mid-run and cut the run short.
  // A demo message box that opened within a run (the optimizer's trials hand the events on
  // between runs and within them) stands above the run: the run goes on once the demo's
  // next keys have closed it, so the player plays on instead of waiting for the run.
  if (busy_ || (PlotRun().g_runActive && !PlotRun().g_runPaused && !messageBoxShown)) {
    timer_.start(PacedDelay(100));
    return;
  }
  for (int steps = 0; read_ == write_ && !interpreter_->endReached && steps < 1000; ++steps) interpreter_->Step();
  if (read_ == write_) {
    if (interpreter_->endReached) {
      Stop(true);
      return;
    }
    timer_.start(PacedDelay(50));
    return;
  }
  const DemoEvent event = ring_[static_cast<std::size_t>(read_)];
  read_ = (read_ + 1) % kRingSize;
  QTimer::singleShot(PacedDelay(event), QApplication::instance(), [this, event] {
    if (!playing) return;
    Deliver(event);
    timer_.start(0);
  });
}

void DemoPlayer::Deliver(const DemoEvent& e) {
  switch (e.kind) {
    case DemoEventKind::kPause: break;
    case DemoEventKind::kMove:
      // A point beyond the screen means the script has lost its way: the demo winds down.
      if (!PointOnScreen({e.x, e.y})) {
        RequestStop();
        break;
      }
      MovePointerTo({e.x, e.y});
      if (e.value & 12) DeliverHeldMove(e);
      if (e.value & kMenuMoveBit) MoveOverDemoMenus({e.x, e.y});
      break;
    case DemoEventKind::kKey: {
      QWidget* target = (e.value & kAltKeyBit) ? AltKeyTarget() : FocusTarget();
      if (!target) break;
      const bool alt = interpreter_->alt || (e.value & kAltKeyBit);
      const Qt::KeyboardModifiers keys = (interpreter_->ctrl ? Qt::ControlModifier : Qt::NoModifier) |
                                         (interpreter_->shift ? Qt::ShiftModifier : Qt::NoModifier) |
                                         (alt ? Qt::AltModifier : Qt::NoModifier);
      const int key = VirtualKeyToQt(e.value & ~kAltKeyBit);
      // Alt goes down before the key and up after it, as on the keyboard.
      if (e.value & kAltKeyBit) QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Alt, keys));
      QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, keys));
      QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, keys));
      if (e.value & kAltKeyBit)
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier));
      break;
    }
    case DemoEventKind::kMainCommand: {
      // From the event loop, so a command that opens a modal dialog does not hold the player.
      const int id = e.value;
      QTimer::singleShot(0, QApplication::instance(), [id] {
        if (MainWindow* window = MainWindow::Instance()) window->Command(id);
      });
      break;
    }
    case DemoEventKind::kDialogCommand: {
      // The command reaches the dialog as its own controls' commands do: a tool bar
      // command or a key command has no button, and a command may open a dialog of its
      // own, so it runs from the event loop and the player plays on inside that dialog.
      QPointer<QDialog> dialog(dynamic_cast<QDialog*>(e.target.data()));
      if (!dialog) break;
      const int id = e.value;
      QTimer::singleShot(0, QApplication::instance(), [dialog, id] {
        if (!dialog) return;
        if (auto* button = dynamic_cast<QAbstractButton*>(FindControl(dialog, id))) button->click();
        else if (auto* own = dynamic_cast<CDialog2*>(dialog.data())) own->DispatchCommand(id);
        else if (id == 1) dialog->accept();
        else if (id == 2) dialog->reject();
      });
      break;
    }
    case DemoEventKind::kClick:
      if (auto* button = dynamic_cast<QAbstractButton*>(e.target.data())) {
        QWidget* control = button;
        QTimer::singleShot(0, control, [button] { button->click(); });
      } else if (e.target) {
        e.target->setFocus();
      }
      break;
    case DemoEventKind::kButton: DeliverButton(e); break;
    case DemoEventKind::kMenuRelease: ReleaseDemoMenu({e.x, e.y}); break;
    case DemoEventKind::kChoice:
      if (auto found = choices_.find(e.value); found != choices_.end()) {
        const std::function<void()> choose = std::move(found->second);
        choices_.erase(found);
        choose();
      }
      break;
    case DemoEventKind::kMessage:
      // The instruction's message goes to the main window as its command 3889, which
      // shows it (ShowDemoMessageBox).
      message_ = {e.caption.empty() ? "Quasivolt 8.0 Demo" : e.caption.substr(0, 30), e.text, e.x, e.y, true};
      if (WindowHooks().postMainCommand) WindowHooks().postMainCommand(kDemoMessageCommand);
      else QTimer::singleShot(0, QApplication::instance(), [] { ShowDemoMessageBox(); });
      break;
  }
}

// The choice is found now (a missing one ends the demo) and made when its turn comes.
bool DemoPlayer::ChooseInList(int id, const std::string& wanted, ListChoice how) {
  QWidget* control = ControlOfActiveWindow(id);
  const QString text = Utf8(wanted);
  std::function<void()> choose;
  if (auto* list = dynamic_cast<QListWidget*>(control)) {
    const Qt::MatchFlags match = how == ListChoice::kListStartsWith ? Qt::MatchStartsWith : Qt::MatchExactly;
    const QList<QListWidgetItem*> found = list->findItems(text, match | Qt::MatchCaseSensitive);
    if (found.isEmpty()) return false;
    QPointer<QListWidget> guarded(list);
    const int row = list->row(found.front());
    choose = [guarded, row, how] {
      if (!guarded || !guarded->item(row)) return;
      if (how == ListChoice::kMultiListExact) guarded->item(row)->setSelected(true);
      else guarded->setCurrentRow(row);
    };
  } else if (auto* tree = dynamic_cast<QTreeWidget*>(control)) {
    // A tree's rows at every depth (a library's parts lie inside their groups); the row
    // is found again when its turn comes, and its group opens to show it.
    const Qt::MatchFlags match = Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive;
    if (tree->findItems(text, match).isEmpty()) return false;
    QPointer<QTreeWidget> guarded(tree);
    choose = [guarded, text, match] {
      if (!guarded) return;
      const QList<QTreeWidgetItem*> found = guarded->findItems(text, match);
      if (found.isEmpty()) return;
      guarded->scrollToItem(found.front());
      guarded->setCurrentItem(found.front());
    };
  } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
    const int index = combo->findText(text, Qt::MatchStartsWith);
    if (index < 0) return false;
    QPointer<QComboBox> guarded(combo);
    choose = [guarded, index] {
      if (!guarded) return;
      guarded->setFocus();
      guarded->setCurrentIndex(index);
      // As a choice made with the mouse: the dialog is told through activated.
      emit guarded->activated(index);
      emit guarded->textActivated(guarded->itemText(index));
      if (guarded && guarded->window()) guarded->window()->setFocus();
    };
  } else {
    return false;
  }
  const int key = nextChoice_++;
  choices_[key] = std::move(choose);
  Queue({DemoEventKind::kChoice, key, control, {}, {}, 0, 0, 0});
  Pause(2);
  return true;
}

// The button is looked for on the document window's own bars first, then on the main
// frame's; a command whose mode is on already is left alone.
void DemoPlayer::ClickToolBarButton(int command) {
  std::vector<QToolBar*> bars;
  if (CMDIFrame* frame = GetTopDocumentFrame())
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) bars.push_back(bar);
  if (MainWindow* window = MainWindow::Instance())
    for (QToolBar* bar : window->Frame()->findChildren<QToolBar*>())
      if (std::find(bars.begin(), bars.end(), bar) == bars.end()) bars.push_back(bar);
  for (QToolBar* bar : bars) {
    if (!bar->isVisible()) continue;
    for (QAction* action : bar->actions()) {
      if (action->data().toInt() != command || !action->isVisible()) continue;
      auto* button = dynamic_cast<QAbstractButton*>(bar->widgetForAction(action));
      if (!button || !button->isVisible()) continue;
      if (action->isCheckable() && action->isChecked()) return;
      Glide(ControlScreenPoint(button, true), Step());
      const int hover = Hover();
      Queue({DemoEventKind::kPause, 0, nullptr, {}, {}, 0, 0, hover});
      Queue({DemoEventKind::kClick, command, button, {}, {}, 0, 0, hover});
      return;
    }
  }
}

// The pane pans in steps of 32 pixels toward the point until it lies 8 pixels or more
// inside the pane (or the pane can scroll no further).
bool DemoPlayer::GlideToGridPoint(int x, int y) {
  if (!ShowGridPoint(x, y)) return false;
  auto* view = dynamic_cast<CCirView*>(GetTopDocumentView());
  const int pane = view->ActivePane();
  Glide(ClientScreenPoint(view->Area(), view->WorldToClient({x, y}, pane)), Step());
  return true;
}

bool DemoPlayer::ShowGridPoint(int x, int y) {
  auto* view = dynamic_cast<CCirView*>(GetTopDocumentView());
  if (!view) return false;
  const int pane = view->ActivePane();
  if (pane < 0 || !view->PaneShowsSchematic(pane)) return false;
  const GridRect r = view->PaneRect(pane);
  const QRect inset(QPoint(r.left + 8, r.top + 8), QPoint(r.right - 8, r.bottom - 8));
  constexpr int kPanStep = 32;
  for (int pans = 0; pans < 1000; ++pans) {
    const QPoint at = view->WorldToClient({x, y}, pane);
    int t = at.x() <= inset.left() ? kPanStep : at.x() >= inset.right() ? -kPanStep : 0;
    int w = at.y() <= inset.top() ? kPanStep : at.y() >= inset.bottom() ? -kPanStep : 0;
    if (!t && !w) break;
    t = std::clamp(t, -inset.width() / 2, inset.width() / 2);
    w = std::clamp(w, -inset.height() / 2, inset.height() / 2);
    const double zoom = view->PaneZoom(pane);
    const GridPoint origin = view->PaneOrigin(pane);
    view->ScrollPane(pane, std::max(0, origin.x - static_cast<int>(t * zoom)),
                     std::max(0, origin.y - static_cast<int>(w * zoom)));
    const GridPoint moved = view->PaneOrigin(pane);
    if (moved.x == origin.x && moved.y == origin.y) break;  // at the end of the drawing
  }
  return true;
}

// A press or release as the window system gives it, to the widget under the pointer (the
// right button only within the topmost document window).
void DemoPlayer::DeliverButton(const DemoEvent& e) {
  const bool left = (e.value & 1) != 0, down = (e.value & 2) != 0;
  const QPoint global(e.x, e.y);
  QPointer<QWidget>& pressedOn = pressedOn_[left ? 0 : 1];
  // A release goes where the press went, wherever the pointer is now.
  QWidget* target = !down && pressedOn ? pressedOn.data() : QApplication::widgetAt(global);
  pressedOn = down ? target : nullptr;
  if (!left) {
    CMDIFrame* frame = GetTopDocumentFrame();
    if (!frame || !target || (target != frame && !frame->isAncestorOf(target))) return;
  }
  if (!target) return;
  const Qt::MouseButton button = left ? Qt::LeftButton : Qt::RightButton;
  Qt::MouseButtons held;
  if (e.value & 4) held |= Qt::LeftButton;
  if (e.value & 8) held |= Qt::RightButton;
  const Qt::KeyboardModifiers keys = (interpreter_->ctrl ? Qt::ControlModifier : Qt::NoModifier) |
                                     (interpreter_->shift ? Qt::ShiftModifier : Qt::NoModifier);
  const QPointF local = target->mapFromGlobal(QPointF(global));
  QApplication::postEvent(target, new QMouseEvent(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                                                  QPointF(global), button, held, keys));
}

// A move while the script holds a button is a drag: it goes to the widget that took the
// press, with the buttons held.
void DemoPlayer::DeliverHeldMove(const DemoEvent& e) {
  QWidget* target = (e.value & 4) ? pressedOn_[0].data() : pressedOn_[1].data();
  if (!target) return;
  Qt::MouseButtons held;
  if (e.value & 4) held |= Qt::LeftButton;
  if (e.value & 8) held |= Qt::RightButton;
  const Qt::KeyboardModifiers keys = (interpreter_->ctrl ? Qt::ControlModifier : Qt::NoModifier) |
                                     (interpreter_->shift ? Qt::ShiftModifier : Qt::NoModifier);
  const QPointF global(e.x, e.y);
  QApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, target->mapFromGlobal(global), global,
                                                  Qt::NoButton, held, keys));
}

// The component's tool bar button (when asked and one shows it), else its Component menu
// entry; a component already chosen only needs the placing mode.
bool DemoPlayer::ChooseComponent(const std::string& name, bool buttonFirst) {
  const int command = MenuCommandOfComponent(name);
  const ComponentDefinition* component = command ? ComponentOfMenuCommand(command) : nullptr;
  const bool chosen = component && PlacementComponent() == component;
  if (buttonFirst) {
    const int button = FindComponentButton(name);
    if (button >= 0) {
      ClickToolBarButton(chosen ? kModeComponent : button);
      return true;
    }
  }
  if (!component) return false;
  if (chosen) {
    ClickToolBarButton(kModeComponent);
    return true;
  }
  MenuCommand(command);
  Pause(10);
  return true;
}

bool DemoPlayer::ActivateToolWindow(ToolWindow which) {
  QWidget* found = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (which == ToolWindow::kPartAttributes && dynamic_cast<CAttributeDlg*>(top)) found = top;
    if (auto* sheet = dynamic_cast<CFilterSheet*>(top)) {
      if (which == ToolWindow::kFilterDesigner) found = sheet;
      // The designer's second window: its first open response window.
      for (int kind = 0; which == ToolWindow::kFilterResponse && !found && kind < 3; ++kind)
        if (FilterResponseWindow* response = sheet->ResponseWindow(kind); response && response->isVisible())
          found = response;
    }
    if (found) break;
  }
  if (!found) return false;
  QPointer<QWidget> window(found);
  Defer([window] {
    if (!window) return;
    window->raise();
    window->activateWindow();
  });
  return true;
}

// The grid texts of the pane's page, compared without case.
int DemoPlayer::GlideToGridText(const std::string& text) {
  auto* view = dynamic_cast<CCirView*>(GetTopDocumentView());
  if (!view) return -1;
  const int pane = view->ActivePane();
  if (pane < 0 || !view->PaneShowsSchematic(pane)) return -1;
  const int page = view->PanePage(pane);
  for (const GridTextRecord& t : view->Doc().circuit.gridTexts)
    if (t.page == page && EqualNoCase(t.text, text)) return GlideToGridPoint(t.x, t.y) ? 1 : -1;
  return 0;
}

// The edit of the active dialog with the id, else the shown text page of the topmost
// document window.
bool DemoPlayer::SelectEditText(int id, int start, int end) {
  QWidget* control = FindControl(ActiveTarget(), id);
  if (auto* line = dynamic_cast<QLineEdit*>(control)) {
    line->setSelection(start, end - start);
    return true;
  }
  if (auto* plain = dynamic_cast<QPlainTextEdit*>(control)) {
    QTextCursor cursor = plain->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    plain->setTextCursor(cursor);
    plain->ensureCursorVisible();
    return true;
  }
  CTxtEditWnd* page = DocumentTextPage();
  if (!page) return false;
  page->Editor().SetSelection(start, end);
  page->Editor().EnsureLineVisible(end);
  return true;
}

bool DemoPlayer::ReplaceEditSelection(int id, const std::string& text) {
  QWidget* control = FindControl(ActiveTarget(), id);
  if (auto* line = dynamic_cast<QLineEdit*>(control)) {
    line->insert(Utf8(text));
    line->setModified(true);
    return true;
  }
  if (auto* plain = dynamic_cast<QPlainTextEdit*>(control)) {
    plain->insertPlainText(Utf8(text));
    return true;
  }
  CTxtEditWnd* page = DocumentTextPage();
  if (!page) return false;
  page->Editor().Paste(text);
  return true;
}

// Every modified document is saved under a free temporary name beside it and closed.
bool DemoPlayer::SaveDocuments() {
  saved_.clear();
  LeaveDynamicMode();
  if (MainWindow* window = MainWindow::Instance(); window && CurrentAnalysis().g_analysisKind != kNoAnalysis)
    window->Command(cmd::kExitAnalysis);
  std::vector<CIODoc*> modified;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && io->IsDirty() && FindView(d->mainView)) modified.push_back(io);
  try {
    for (CIODoc* doc : modified) {
      SavedDemoDocument record;
      record.ownPath = doc->PathName();
      const std::string base = record.ownPath.empty() ? UserFilePath("Untitled") : record.ownPath;
      for (int n = 1;; ++n) {
        std::filesystem::path candidate(base);
        candidate.replace_extension(std::to_string(n));
        if (!std::filesystem::exists(candidate)) {
          record.temporaryPath = candidate.string();
          break;
        }
      }
      record.dirty = doc->IsDirty();
      record.windowKind = doc->windowKind;
      record.documentType = DocumentTypeOfPath(record.ownPath);
      if (record.documentType < 0)
        record.documentType = doc->windowKind == kWindowSchematic ? DocumentTypeOfPath("untitled.cir") : 2;
      if (!WriteDocumentFile(*doc, record.temporaryPath)) continue;
      doc->SetDirty(0);
      saved_.push_back(record);
      CloseDocument(doc);
    }
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return false;
  }
  return true;
}

// What the demo left open: its dialogs, its analysis or dynamic mode, and the documents it
// changed.
void DemoPlayer::CloseLeftovers() {
  for (int i = 0; i < 10; ++i) {
    auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) break;
    dialog->reject();
    QApplication::processEvents();
  }
  // A dynamic mode the demo turned on ends with it, as an analysis does.
  LeaveDynamicMode();
  if (MainWindow* window = MainWindow::Instance(); window && CurrentAnalysis().g_analysisKind != kNoAnalysis)
    window->Command(cmd::kExitAnalysis);
  std::vector<CIODoc*> modified;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && io->IsDirty() && FindView(d->mainView)) modified.push_back(io);
  for (CIODoc* doc : modified) {
    doc->SetDirty(0);
    CloseDocument(doc);
  }
  QApplication::processEvents();
}

void DemoPlayer::Restore() {
  LoadSettings();
  for (const SavedDemoDocument& record : saved_) {
    CDoc* doc = OpenDocumentInWindow(record.temporaryPath, record.documentType);
    if (auto* io = dynamic_cast<CIODoc*>(doc)) {
      io->SetPathName(record.ownPath);
      io->SetDirty(record.dirty ? 1 : 0);
      if (CMDIView* view = FindView(doc->mainView); view && view->Frame())
        view->Frame()->setWindowTitle(Utf8(std::filesystem::path(record.ownPath).filename().string()));
    }
    std::error_code ec;
    std::filesystem::remove(record.temporaryPath, ec);
  }
  saved_.clear();
}

bool DemoPlayer::Start(int commandId) {
  AppState& app = App();
  const bool wasPlaying = playing;
  if (wasPlaying) Stop(false);
  if (!wasPlaying) SaveSettings();
  ResetSettings(false);
  read_ = write_ = 0;
  walk_.Clear();
  pressedOn_[0] = pressedOn_[1] = nullptr;
  pointer_ = QPoint(0, 0);
  messageBoxShown = false;
  app.g_demoPlaying = 1;
  FilePrompts().overwritePromptOff = true;
  playing = true;
  if (!wasPlaying && !SaveDocuments()) {
    Stop(true);
    return false;
  }
  const MessageId r = ReadDemoScriptFile(DemoScriptPath(), script_);
  if (r) {
    ReportMessage("Et", r, DemoScriptPath().c_str());
    Stop(true);
    return false;
  }
  if (MainWindow* window = MainWindow::Instance()) window->Frame()->showMaximized();
  interpreter_ = std::make_unique<DemoInterpreter>(script_, *this);
  interpreter_->Start(commandId);
  timer_.start(0);
  return true;
}

void DemoPlayer::Stop(bool restore) {
  if (!playing) return;
  timer_.stop();
  if (interpreter_) interpreter_->stopRequested = true;
  read_ = write_ = 0;
  CloseLeftovers();
  playing = false;
  App().g_demoPlaying = 0;
  FilePrompts().overwritePromptOff = false;
  interpreter_.reset();
  script_ = DemoScriptFile{};
  if (restore) Restore();
}

// A real Esc (not one the demo plays) stops the demo.
class EscapeWatch : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && event->spontaneous() && Player().playing &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      Player().RequestStop();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

std::string DemoScriptPath() { return ProgramFilePath("demo.qv8"); }

void StartDemo(int commandId) {
  // One watch for the application's lifetime, owned by the application object.
  static EscapeWatch* watch = [] {
    auto* w = new EscapeWatch;
    if (QApplication* app = qApp) {
      w->setParent(app);
      app->installEventFilter(w);
    }
    return w;
  }();
  (void)watch;
  Player().Start(commandId);
}

void StopDemo(bool restore) { Player().Stop(restore); }
void SetDemoPace(double factor) { Player().pace = factor > 0 ? factor : 1; }

void ShowDemoMessageBox() {
  DemoPlayer& player = Player();
  if (!player.message_.pending) return;
  const DemoPlayer::PendingMessage message = player.message_;
  player.message_.pending = false;
  player.messageBoxShown = true;
  ReportMessage("FBSO", "%s", message.caption.c_str(), 143, message.x, message.y, message.text.c_str());
  player.messageBoxShown = false;
}
void RequestDemoStop() { Player().RequestStop(); }
bool DemoIsPlaying() { return Player().playing; }

}  // namespace qv
