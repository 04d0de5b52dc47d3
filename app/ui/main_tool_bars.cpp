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

#include "app/app_state.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/profile_file.h"
#include "app/tool_buttons.h"
#include "app/ui/main_window.h"
#include "core/string_table.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr const char* kDockSection = "Dock State";

// The button's image: the standard icon where the style has one, else the key's first
// letters on a small face.
QIcon ButtonIcon(const ToolButtonRow& row, QStyle* style) {
  switch (row.command) {
    case cmd::kFileNew: return style->standardIcon(QStyle::SP_FileIcon);
    case cmd::kFileOpen: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case cmd::kFileSave: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case cmd::kRun: return style->standardIcon(QStyle::SP_MediaPlay);
    default: break;
  }
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(90, 90, 110));
  painter.setBrush(QColor(236, 238, 244));
  painter.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QFont font;
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(30, 40, 90));
  painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QString(row.name).left(3));
  return QIcon(pixmap);
}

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
    bar->setIconSize(QSize(20, 20));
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
    button->setIcon(ButtonIcon(row, frame_->style()));
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setData(row.command);
    button->setObjectName(row.name);
    // The button follows its command's state and runs it.
    connect(action, &QAction::changed, button, [button, action] {
      button->setEnabled(action->isEnabled());
      button->setToolTip(action->toolTip());
    });
    connect(button, &QAction::triggered, action, &QAction::trigger);
    connect(button, &QAction::hovered, action, &QAction::hover);  // its prompt in the status bar
    bar->addAction(button);
    if (row.mask & kButtonSeparatorAfter) bar->addSeparator()->setObjectName("separator");
  }
  ApplyMainToolBars();
}

void MainWindow::SetMenuBitmaps() {
  const bool on = Preferences().useBitmapsInMenus != 0;
  for (const ToolButtonRow& row : ToolButtonTable()) {
    // Component buttons and these two commands show no image in the menus.
    if (row.group == kGroupComponent || row.command == 616 || row.command == 17306) continue;
    QAction* action = Action(row.command);
    if (!action) continue;
    action->setIcon(on ? ButtonIcon(row, frame_->style()) : QIcon());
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
        if (button->objectName() == row.name) button->setIcon(ButtonIcon(row, frame_->style()));
    }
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
  WriteProfileString(kDockSection, "Layout", ToHex(frame_->saveState()).toStdString());
  std::string wanted;
  for (QToolBar* bar : bars_) wanted += bar->property("wanted").toBool() ? '1' : '0';
  WriteProfileString(kDockSection, "Wanted", wanted);
}

void MainWindow::RestoreDockState() {
  const std::string layout = ReadProfileString(kDockSection, "Layout");
  if (!layout.empty()) frame_->restoreState(QByteArray::fromHex(QByteArray::fromStdString(layout)));
  const std::string wanted = ReadProfileString(kDockSection, "Wanted");
  for (std::size_t b = 0; b < bars_.size() && b < wanted.size(); ++b) bars_[b]->setProperty("wanted", wanted[b] == '1');
  ApplyMainToolBars();
}

}  // namespace qv
