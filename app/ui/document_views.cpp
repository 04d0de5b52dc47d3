/*
 * Registers how schematic and SPICE text windows are made, and builds the tool bar beside a
 * document's view. CreateWindowToolBar turns the default entries of the view's kind into actions,
 * deciding per command who runs it: the view, the main window or, for analysis windows, the
 * analysis command functions. The command number kept in an action's data lets UpdateWindowToolBar
 * later match buttons to the view's state. Creation sets enabled states but leaves switches
 * unchecked, so an update must follow for the checks to be right. Bars are found again by object
 * name, so the names "WindowToolBar" and "AnalysisWindowBox" must stay the same throughout.
 */
#include "app/ui/document_views.h"

#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/main_commands.h"
#include "app/tool_buttons.h"
#include "app/ui/button_icons.h"
#include "app/ui/main_window.h"
#include "app/ui/model_library_commands.h"
#include "app/ui/revert_command.h"
#include "netlist/ui/refresh_models_dialog.h"
#include "core/document_list.h"
#include "core/string_table.h"
#include "circuit/cir_doc.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/view_option_commands.h"
#include "editor/view_options.h"
#include "platform/draw_context.h"
#include "platform/drawn_icons.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"
#include "platform/frame_client.h"
#include "plot/run_fault_flags.h"
#include "plot/ui/analysis_window.h"

namespace qv {
namespace {

// The Go To Flag button's drop-down arrow: the flags of the drawing, filled as it opens.
void AddFlagDropDown(QToolBar& bar, QAction& action, CCirView& view) {
  // The button exists only once the action is on the bar, so this runs after addAction. With
  // MenuButtonPopup a click on the button still triggers the action; only the arrow opens the
  // menu.
  auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&action));
  if (!button) return;
  auto* menu = new QMenu(button);
  menu->setObjectName("FlagMenu");
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  QObject::connect(menu, &QMenu::aboutToShow, &view, [&view, menu] { view.ShowFlagMenu(*menu); });
  // ShowFlagMenu fills the menu on each opening, and the chosen item's data is the command number
  // handed back to the view.
  QObject::connect(menu, &QMenu::triggered, &view, [&view](QAction* chosen) { view.HandleCommand(chosen->data().toInt()); });
}

// The Grid button's drop-down arrow: the grid styles, checked by the drawing's style.
void AddGridDropDown(QToolBar& bar, QAction& action, CCirView& view) {
  auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&action));
  if (!button) return;
  auto* menu = new QMenu(button);
  menu->setObjectName("GridMenu");
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  QObject::connect(menu, &QMenu::aboutToShow, &view, [&view, menu] { FillGridStyleMenu(*menu, view); });
  // A chosen style can change the checks of the bar's own switches, so they are read again from
  // the view.
  QObject::connect(menu, &QMenu::triggered, &view, [&view] { UpdateWindowToolBar(view); });
}

}  // namespace

void RegisterCircuitTemplates() {
  DocumentTemplate schematic;
  schematic.kind = kWindowSchematic;
  schematic.newDocument = [] { return static_cast<CDoc*>(new CCirDoc); };
  schematic.newView = [](CDoc& d) {
    // The bar is made after the view's constructor has finished, because it needs the view's kind,
    // its answers to CommandEnabled and a box that already holds the content.
    auto* view = new CCirView(d);
    CreateWindowToolBar(*view, *view->BoxLayout());
    return static_cast<CMDIView*>(view);
  };
  schematic.flags = kDocPrintPreview;
  RegisterDocumentTemplate(schematic);
  DocumentTemplate text;
  text.kind = kWindowSpiceText;
  text.newDocument = [] { return static_cast<CDoc*>(new CTxtDoc); };
  text.newView = [](CDoc& d) {
    auto* view = new CTxtView(d);
    CreateWindowToolBar(*view, *view->Layout());
    return static_cast<CMDIView*>(view);
  };
  RegisterDocumentTemplate(text);
}

namespace {

// A tool button's tip: the text after its prompt's line end.
std::string ToolButtonTip(int command) {
  // For example "Saves the drawing\nSave" gives "Save". A text without a line end is used whole,
  // and a command without a text gives an empty tip.
  const char* prompt = FindStringText(command);
  if (!prompt) return {};
  const std::string text(prompt);
  const std::size_t newline = text.find('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

// The bar's side: the view's box runs from the bar to the content (left to right for a
// bar on the left, bottom to top for one at the bottom ...).
void PlaceWindowToolBar(QToolBar& bar, QBoxLayout& layout, int position) {
  // The bar is item 0 of the box, so the direction alone puts it on a side: 0 left, 1 top, 2
  // right, 3 bottom. The mask keeps the index within the four entries.
  static const QBoxLayout::Direction kDirections[] = {QBoxLayout::LeftToRight, QBoxLayout::TopToBottom,
                                                      QBoxLayout::RightToLeft, QBoxLayout::BottomToTop};
  // The side is remembered on the bar itself, where BarSideSwitcher reads it to find the next one.
  bar.setProperty("position", position);
  bar.setOrientation(position == 0 || position == 2 ? Qt::Vertical : Qt::Horizontal);
  layout.setDirection(kDirections[position & 3]);
}

// A double click on the bar's background (not on a button) moves it one side on.
class BarSideSwitcher : public QObject {
 public:
  // Being a child of the bar, the filter is deleted with it, so the references need no clean-up of
  // their own when a bar is rebuilt.
  BarSideSwitcher(QToolBar& bar, QBoxLayout& layout) : QObject(&bar), bar_(bar), layout_(layout) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &bar_ || event->type() != QEvent::MouseButtonDblClick) return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // Buttons are children of the bar. Returning false lets a double click over one take its
    // normal way; only a click that moved the bar is swallowed.
    if (qobject_cast<QToolButton*>(bar_.childAt(at))) return false;
    PlaceWindowToolBar(bar_, layout_, NextWindowBarSide(bar_.property("position").toInt()));
    return true;
  }

 private:
  QToolBar& bar_;
  QBoxLayout& layout_;
};

}  // namespace

// The analysis windows (2D 5, Monte Carlo 6, 3D 7, performance 12, FFT 13) draw over
// their whole view: their bar sits beside the view in a box of the frame's, and their
// buttons take the commands as the analysis menus do.
static bool IsAnalysisWindowKind(int kind) { return kind == 5 || kind == 6 || kind == 7 || kind == 12 || kind == 13; }

// Switches and modes of the analysis windows show their state on their buttons.
static bool IsAnalysisSwitch(int command) {
  // Only these commands become checkable, and UpdateWindowToolBar sets a check only on checkable
  // actions. A new analysis switch has to be added here to show its state.
  return (command >= 17561 && command <= 17588) || (command >= 18400 && command <= 18409) || command == 18047 ||
         command == 24300 || command == 24301 || command == 334 || command == 16067;
}

// Inserting the bar into a box makes it a child of the box's widget. For analysis windows that is
// the frame's box, the view's parent, so both places are searched. Null when the window has no
// bar.
static QToolBar* WindowToolBarOf(CMDIView& view) {
  if (auto* bar = view.findChild<QToolBar*>("WindowToolBar", Qt::FindDirectChildrenOnly)) return bar;
  QWidget* box = view.parentWidget();
  return box && box->objectName() == "AnalysisWindowBox" ? box->findChild<QToolBar*>("WindowToolBar", Qt::FindDirectChildrenOnly)
                                                          : nullptr;
}

// Commands of the document rather than its view, which the main window runs for any
// window of the kind.
static bool IsDocumentCommand(int command, int kind) {
  // Creation and update both ask this, and only after the analysis kinds are dealt with, so the
  // two always agree on which buttons the main window runs.
  const bool circuit = kind == kWindowSchematic || kind == kWindowSpiceText;
  return (command == kRefreshModelsCommand && circuit) || (command == kSpiceTextToLibraryCommand && kind == kWindowSpiceText) ||
         command == kRevertCommand;
}

QToolBar* CreateWindowToolBar(CMDIView& view, QBoxLayout& layout) {
  const WindowBarDefault* defaults = DefaultWindowBar(view.kind);
  if (!defaults || defaults->entries.empty()) return nullptr;
  auto* bar = new QToolBar(&view);
  bar->setObjectName("WindowToolBar");
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // A separator waits until a visible button follows it. Entries 0, A, 0, hidden B, 0, C give A,
  // one separator, C: nothing leads, trails or doubles.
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
    QAction* action = bar->addAction(ToolButtonIcon(row), QString(row.name));
    action->setObjectName(row.name);
    action->setProperty(kDrawnIconProperty, HasOwnButtonDrawing(row));
    // UpdateWindowToolBar reads the command back from here. Separators have no data, which reads
    // as 0.
    action->setData(row.command);
    if (IsAnalysisWindowKind(view.kind)) {
      // Below 0 the window has no such command, 1 is enabled, and other values leave the button
      // disabled.
      const int state = AnalysisBarCommandState(view, row.command);
      if (state < 0) {
        action->setEnabled(false);
        action->setToolTip("This window has no such command.");
      } else {
        action->setCheckable(IsAnalysisSwitch(row.command));
        action->setEnabled(state == 1);
        action->setToolTip(Utf8(ToolButtonTip(row.command)));
        // A click flips a checkable action by itself. The update after the command sets the check
        // to the view's real state, even if the command changed nothing.
        QObject::connect(action, &QAction::triggered, &view, [&view, command = row.command] {
          RunAnalysisBarCommand(view, command);
          UpdateWindowToolBar(view);
        });
      }
    } else if (row.command == kModeSelect) {
      action->setCheckable(true);
      action->setChecked(true);
      action->setToolTip("Select mode");
      QObject::connect(action, &QAction::triggered, &view, [&view, action] {
        view.SetMode(kModeSelect);
        // Clicking a checked action would uncheck it, so the check is put back at once.
        action->setChecked(true);
      });
    } else if (IsDocumentCommand(row.command, view.kind)) {
      // Commands of the document rather than the view: the main window runs them.
      action->setToolTip(Utf8(ToolButtonTip(row.command)));
      QObject::connect(action, &QAction::triggered, &view, [command = row.command] {
        if (MainWindow* window = MainWindow::Instance()) window->Command(command);
      });
    } else if (view.CommandEnabled(row.command) >= 0) {
      if (row.command == cirview::kGoToFlag)
        if (auto* schematic = dynamic_cast<CCirView*>(&view)) AddFlagDropDown(*bar, *action, *schematic);
      // The view's switches show their state on their buttons.
      if (auto* schematic = dynamic_cast<CCirView*>(&view)) {
        // An answer below 0 means the command is no switch, so its button stays a plain one.
        action->setCheckable(ViewOptionCommandChecked(*schematic, row.command) >= 0);
        if (row.command == viewcmd::kGridButton) AddGridDropDown(*bar, *action, *schematic);
      }
      action->setEnabled(view.CommandEnabled(row.command) == 1);
      action->setToolTip(Utf8(ToolButtonTip(row.command)));
      QObject::connect(action, &QAction::triggered, &view, [&view, command = row.command] {
        view.HandleCommand(command);
        UpdateWindowToolBar(view);
      });
    } else {
      action->setEnabled(false);
      action->setToolTip("This command's window is not built yet.");
    }
    // Under the mouse: the command's prompt in the main status bar.
    QObject::connect(action, &QAction::hovered, bar, [command = row.command, action] {
      // A disabled button shows its tip instead of the prompt, so the status bar can tell why it
      // cannot be used.
      if (!MainFrame()) return;
      if (action->isEnabled()) MainFrame()->ShowPrompt(command);
      else MainFrame()->ShowStatusText(action->toolTip().toStdString());
    });
  }
  // A window whose buttons are all hidden shows no bar at all.
  if (bar->actions().isEmpty()) {
    // The bar is not in the layout yet, so it can simply be deleted. Callers have to accept null.
    delete bar;
    return nullptr;
  }
  // First place in the box, before the content: PlaceWindowToolBar relies on this order.
  layout.insertWidget(0, bar);
  PlaceWindowToolBar(*bar, layout, defaults->position);
  bar->installEventFilter(new BarSideSwitcher(*bar, layout));
  return bar;
}

void RebuildWindowToolBars(int kind) {
  // The views are gathered first, so that no bar is deleted or made while the document list is
  // being walked.
  std::vector<CMDIView*> views;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (HasDocumentWindow(d))
      if (CMDIView* view = DocumentWindowOf(*d).mainView; view && view->kind == kind) views.push_back(view);
  for (CMDIView* view : views) {
    QBoxLayout* layout = nullptr;
    // The box belongs to the view for the two circuit kinds and to the frame's box for analysis
    // windows. A view with neither is left as it is.
    if (auto* schematic = dynamic_cast<CCirView*>(view)) layout = schematic->BoxLayout();
    else if (auto* text = dynamic_cast<CTxtView*>(view)) layout = text->Layout();
    else if (QWidget* box = view->parentWidget(); box && box->objectName() == "AnalysisWindowBox")
      layout = qobject_cast<QBoxLayout*>(box->layout());
    if (!layout) continue;
    // The old bar goes first, since two bars of the same name would make WindowToolBarOf
    // ambiguous. Deleting null, when all buttons had been hidden, does nothing.
    delete WindowToolBarOf(*view);
    if (CreateWindowToolBar(*view, *layout)) UpdateWindowToolBar(*view);
  }
}

void InstallAnalysisWindowToolBars(bool install) {
  if (!install) {
    FrameClientMaker() = nullptr;
    return;
  }
  // Null for the other kinds, whose views carry the bar in their own box.
  FrameClientMaker() = [](CMDIView& view) -> QWidget* {
    if (!IsAnalysisWindowKind(view.kind)) return nullptr;
    KeepRunFaultFlags keep;  // the bar's drawing is not the run's fault
    auto* box = new QWidget;
    box->setObjectName("AnalysisWindowBox");
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the view all spare room while the bar keeps its natural size. This also
    // makes the box the view's parent, which WindowToolBarOf depends on.
    layout->addWidget(&view, 1);
    // Focus given to the box goes on to the view, so keys reach it.
    box->setFocusProxy(&view);
    CreateWindowToolBar(view, *layout);
    return box;
  };
}

// Brings enabled states and checks in line with the view. Setting a check does not emit triggered,
// so no command runs from here. Without a bar it does nothing.
void UpdateWindowToolBar(CMDIView& view) {
  auto* bar = WindowToolBarOf(view);
  if (!bar) return;
  KeepRunFaultFlags keep;
  for (QAction* action : bar->actions()) {
    const int command = action->data().toInt();
    if (IsAnalysisWindowKind(view.kind)) {
      // Separators carry command 0 and are treated like commands the window lacks: both are
      // skipped.
      const int state = command ? AnalysisBarCommandState(view, command) : -1;
      if (state < 0) continue;
      if (action->isEnabled() != (state == 1)) action->setEnabled(state == 1);
      if (action->isCheckable()) action->setChecked(AnalysisBarCommandChecked(view, command));
      continue;
    }
    // Select stays checked as it was created, and the document commands below stay enabled, as the
    // view is not asked about either.
    if (command == kModeSelect || command == 0) continue;
    if (IsDocumentCommand(command, view.kind)) continue;
    const int state = view.CommandEnabled(command);
    // A command the view does not handle keeps the disabled state and the tip it was created with.
    if (state >= 0 && action->isEnabled() != (state == 1)) action->setEnabled(state == 1);
    if (auto* schematic = dynamic_cast<CCirView*>(&view); schematic && action->isCheckable()) {
      const bool checked = ViewOptionCommandChecked(*schematic, command) == 1;
      if (action->isChecked() != checked) action->setChecked(checked);
    }
  }
}

}  // namespace qv
