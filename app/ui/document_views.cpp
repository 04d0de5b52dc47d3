#include "app/ui/document_views.h"

#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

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
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// The Go To Flag button's drop-down arrow: the flags of the drawing, filled as it opens.
void AddFlagDropDown(QToolBar& bar, QAction& action, CCirView& view) {
  auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&action));
  if (!button) return;
  auto* menu = new QMenu(button);
  menu->setObjectName("FlagMenu");
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  QObject::connect(menu, &QMenu::aboutToShow, &view, [&view, menu] { view.ShowFlagMenu(*menu); });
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
  QObject::connect(menu, &QMenu::triggered, &view, [&view] { UpdateWindowToolBar(view); });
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
  const char* prompt = FindStringText(command);
  if (!prompt) return {};
  const std::string text(prompt);
  const std::size_t newline = text.find('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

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

// Commands of the document rather than its view, which the main window runs for any
// window of the kind.
static bool IsDocumentCommand(int command, int kind) {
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
    action->setData(row.command);
    if (row.command == kModeSelect) {
      action->setCheckable(true);
      action->setChecked(true);
      action->setToolTip("Select mode");
      QObject::connect(action, &QAction::triggered, &view, [&view, action] {
        view.SetMode(kModeSelect);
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

void RebuildWindowToolBars(int kind) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    if (!HasDocumentWindow(d)) continue;
    CMDIView* view = DocumentWindowOf(*d).mainView;
    if (!view || view->kind != kind) continue;
    QBoxLayout* layout = nullptr;
    if (auto* schematic = dynamic_cast<CCirView*>(view)) layout = schematic->BoxLayout();
    else if (auto* text = dynamic_cast<CTxtView*>(view)) layout = text->Layout();
    if (!layout) continue;
    delete view->findChild<QToolBar*>("WindowToolBar");
    if (CreateWindowToolBar(*view, *layout)) UpdateWindowToolBar(*view);
  }
}

void UpdateWindowToolBar(CMDIView& view) {
  auto* bar = view.findChild<QToolBar*>("WindowToolBar");
  if (!bar) return;
  for (QAction* action : bar->actions()) {
    const int command = action->data().toInt();
    if (command == kModeSelect || command == 0) continue;
    if (IsDocumentCommand(command, view.kind)) continue;
    const int state = view.CommandEnabled(command);
    if (state >= 0 && action->isEnabled() != (state == 1)) action->setEnabled(state == 1);
    if (auto* schematic = dynamic_cast<CCirView*>(&view); schematic && action->isCheckable()) {
      const bool checked = ViewOptionCommandChecked(*schematic, command) == 1;
      if (action->isChecked() != checked) action->setChecked(checked);
    }
  }
}

}  // namespace qv
