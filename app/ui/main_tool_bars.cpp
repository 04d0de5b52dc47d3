// The six main tool bars: one button per row of the tool button table marked for them,
// sharing the menus' actions (a command without a menu entry gets a disabled action whose
// tip says its window is not built yet). Which buttons show follows the main button list;
// a bar without a shown button is hidden; the dock layout is kept in the profile.
#include <QAction>
#include <QPainter>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QHoverEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "app/app_state.h"
#include "app/component_buttons.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/profile_file.h"
#include "app/tool_buttons.h"
#include "app/ui/button_icons.h"
#include "app/ui/main_window.h"
#include "circuit/component_library.h"
#include "core/string_table.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr const char* kSummarySection = "General-Summary";
constexpr int kFirstMainBarId = 14900;
constexpr int kFirstPaletteId = 14950;

QByteArray ToHex(const QByteArray& bytes) { return bytes.toHex(); }

constexpr int kToolBarPrompt = 17892;  // "Tool bar"

// Over a bar's background (not a button) the status bar names the bar.
class BarBackgroundPrompt : public QObject {
 public:
  BarBackgroundPrompt(QToolBar& bar, CMainFrame& frame) : QObject(&bar), bar_(bar), frame_(frame) {
    bar.setAttribute(Qt::WA_Hover);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &bar_ && (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter)) {
      const QPoint at = static_cast<QHoverEvent*>(event)->position().toPoint();
      if (!qobject_cast<QToolButton*>(bar_.childAt(at))) {
        const char* text = FindStringText(kToolBarPrompt);
        frame_.ShowStatusText(std::string(text ? text : "") + ":" + bar_.windowTitle().toStdString());
      }
    }
    return false;
  }

 private:
  QToolBar& bar_;
  CMainFrame& frame_;
};

}  // namespace

void MainWindow::BuildMainToolBars() {
  std::vector<ButtonEntry>& list = MainButtonList();
  for (int b = 0; b < kMainToolBarCount; ++b) {
    auto* bar = new QToolBar(MainToolBarCaption(b), frame_);
    bar->setObjectName(QString("Tool-Bar%1").arg(b));
    bar->setIconSize(QSize(16, 16));  // the drawings' own grid: whole pixels
    bar->installEventFilter(new BarBackgroundPrompt(*bar, *frame_));
    bar->setProperty("wanted", true);
    frame_->addToolBar(Qt::TopToolBarArea, bar);
    bars_.push_back(bar);
  }
  for (const ButtonEntry& entry : list) {
    const ToolButtonRow& row = ToolButtonTable()[entry.row];
    QToolBar* bar = bars_[entry.source];
    QAction* action = Action(row.command);
    if (!action) {
      action = new QAction(row.name, frame_);
      action->setEnabled(false);
      action->setToolTip(row.group == kGroupComponent ? "No component is bound to this button."
                                                      : "This command's window is not built yet.");
      action->setData(row.command);
    }
    const QString text = action->text().section('\t', 0, 0);  // without the key
    QAction* button = new QAction(text.isEmpty() ? QString(row.name) : text, bar);
    button->setIcon(ToolButtonIcon(row));
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setData(row.command);
    button->setObjectName(row.name);
    // The button follows its command's state and runs it.
    connect(action, &QAction::changed, button, [button, action] {
      button->setEnabled(action->isEnabled());
      button->setToolTip(action->toolTip());
    });
    connect(button, &QAction::hovered, action, &QAction::hover);  // its prompt in the status bar
    if (row.group != kGroupComponent) {
      connect(button, &QAction::triggered, action, &QAction::trigger);
    } else {
      // A component button chooses its component for the next click in a schematic; its
      // enabled state is its own (RefreshComponentButtons), not the hidden command's.
      const int index = row.command - kFirstComponentButton;
      disconnect(action, &QAction::changed, button, nullptr);
      connect(button, &QAction::triggered, this, [index] {
        ChooseComponentToPlace(ComponentOfMenuCommand(ComponentButtons().targets[static_cast<std::size_t>(index)]));
      });
      // Over a component button the status bar describes its component.
      connect(button, &QAction::hovered, this, [this, index] {
        const std::string& name = ComponentButtons().names[static_cast<std::size_t>(index)];
        const ComponentDefinition* d = ComponentOfMenuCommand(ComponentButtons().targets[static_cast<std::size_t>(index)]);
        frame_->ShowStatusText(d && !d->memo.empty() ? name + ": " + d->memo : name);
      });
    }
    bar->addAction(button);
    if (row.mask & kButtonSeparatorAfter) bar->addSeparator()->setObjectName("separator");
  }
  RefreshComponentButtons();
}

void MainWindow::SetMenuBitmaps() {
  const bool on = Preferences().useBitmapsInMenus != 0;
  for (const ToolButtonRow& row : ToolButtonTable()) {
    // Component buttons and these two commands show no image in the menus.
    if (row.group == kGroupComponent || row.command == 616 || row.command == 17306) continue;
    QAction* action = Action(row.command);
    if (!action) continue;
    action->setIcon(on ? ToolButtonIcon(row) : QIcon());
    action->setIconVisibleInMenu(on);
  }
}

void MainWindow::OnDisplayChange() {
  const QScreen* screen = frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    App().screenWidth = screen->geometry().width();
    App().screenHeight = screen->geometry().height();
    ResetWindowBarDefaults(App().screenWidth);
  }
  for (QToolBar* bar : bars_)
    for (QAction* button : bar->actions()) {
      if (button->isSeparator()) continue;
      for (const ToolButtonRow& row : ToolButtonTable())
        if (row.group != kGroupComponent && button->objectName() == row.name)
          button->setIcon(ToolButtonIcon(row));
    }
  RefreshComponentButtons();  // the glyphs in the new button text colour
  SetMenuBitmaps();
}

void MainWindow::ApplyMainToolBars() {
  const std::vector<ButtonEntry>& list = MainButtonList();
  std::vector<bool> hasVisible(bars_.size(), false);
  for (const ButtonEntry& entry : list) {
    const ToolButtonRow& row = ToolButtonTable()[entry.row];
    for (QAction* button : bars_[entry.source]->actions())
      if (button->objectName() == row.name) button->setVisible(entry.visible);
    if (entry.visible) hasVisible[entry.source] = true;
  }
  for (std::size_t b = 0; b < bars_.size(); ++b) {
    // A separator shows only between shown buttons.
    bool seenButton = false;
    QAction* pending = nullptr;
    for (QAction* a : bars_[b]->actions()) {
      if (a->isSeparator()) {
        a->setVisible(false);
        if (seenButton) pending = a;
        seenButton = false;
      } else if (a->isVisible()) {
        if (pending) pending->setVisible(true);
        pending = nullptr;
        seenButton = true;
      }
    }
    const bool show = bars_[b]->property("wanted").toBool() && hasVisible[b];
    bars_[b]->setVisible(show);
    bars_[b]->setProperty("wanted", show);
  }
}

void MainWindow::ToggleMainToolBars() {
  bool anyVisible = false;
  for (QToolBar* bar : bars_) anyVisible = anyVisible || bar->isVisible();
  for (QToolBar* bar : bars_) {
    bar->setProperty("wanted", !anyVisible);
    if (anyVisible) bar->hide();
  }
  if (!anyVisible) ApplyMainToolBars();
}

void MainWindow::SaveDockState() {
  // Every bar's section: its id and whether the user wants it.
  auto saveBars = [](const std::vector<QToolBar*>& bars, const char* prefix, int firstId) {
    for (std::size_t b = 0; b < bars.size(); ++b) {
      const std::string section = std::string(prefix) + "-Bar" + std::to_string(b);
      WriteProfileString(section, "BarID", std::to_string(firstId + static_cast<int>(b)));
      WriteProfileString(section, "Visible", bars[b]->property("wanted").toBool() ? "1" : "0");
    }
  };
  saveBars(bars_, "Tool", kFirstMainBarId);
  saveBars(palettes_, "Component", kFirstPaletteId);
  const QRect screen = frame_->screen() ? frame_->screen()->geometry() : QRect(0, 0, 1024, 768);
  WriteProfileString(kSummarySection, "Bars", "0");
  WriteProfileString(kSummarySection, "ToolBars", std::to_string(bars_.size()));
  WriteProfileString(kSummarySection, "CompBars", std::to_string(palettes_.size()));
  WriteProfileString(kSummarySection, "ScreenCX", std::to_string(screen.width()));
  WriteProfileString(kSummarySection, "ScreenCY", std::to_string(screen.height()));
  WriteProfileString(kSummarySection, "Layout", ToHex(frame_->saveState()).toStdString());
}

void MainWindow::RestoreDockState() {
  const std::string layout = ReadProfileString(kSummarySection, "Layout");
  if (!layout.empty()) frame_->restoreState(QByteArray::fromHex(QByteArray::fromStdString(layout)));
  // A bar is wanted unless its stored section says it is not; only as many bars as the
  // summary counts (at most the bars there are) are read.
  auto loadBars = [](const std::vector<QToolBar*>& bars, const char* prefix, const char* countKey) {
    const int stored = std::atoi(ReadProfileString(kSummarySection, countKey).c_str());
    for (int b = 0; b < std::min<int>(stored, static_cast<int>(bars.size())); ++b) {
      const std::string section = std::string(prefix) + "-Bar" + std::to_string(b);
      if (std::atoi(ReadProfileString(section, "BarID").c_str()) == 0) continue;
      const std::string visible = ReadProfileString(section, "Visible");
      bars[static_cast<std::size_t>(b)]->setProperty("wanted", visible.empty() || std::atoi(visible.c_str()) != 0);
    }
  };
  loadBars(bars_, "Tool", "ToolBars");
  loadBars(palettes_, "Component", "CompBars");
  ApplyMainToolBars();
  RefreshComponentPalettes();
}

}  // namespace qv
