#include "app/ui/dynamic_mode_menu.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "app/dynamic_mode.h"
#include "app/main_commands.h"
#include "app/ui/main_window.h"
#include "platform/main_frame.h"

namespace qv {
namespace {

constexpr int kModeAc = 4;
constexpr int kLimits = 16071, kStepping = 18100, kOptimize = 18899;

QPointer<QMenu> g_menu;
int g_menuMode = -1;

}  // namespace

void SyncDynamicModeMenu(MainWindow& window) {
  const int mode = DynamicMode().mode;
  if (mode == g_menuMode && (mode < 0) == g_menu.isNull()) return;
  // The menu goes from the bar now and is freed once its events are done: the mode is
  // usually ended by the menu's own Exit Analysis, whose key or click is still being
  // handled by the menu (deleting it there crashed the program).
  if (QMenu* old = g_menu.data()) {
    old->menuAction()->setVisible(false);
    if (QWidget* bar = old->parentWidget()) bar->removeAction(old->menuAction());
    old->deleteLater();
  }
  g_menu = nullptr;
  g_menuMode = mode;
  if (mode < 0) return;
  QMenuBar* bar = window.Frame()->menuBar();
  g_menu = new QMenu(mode == kModeAc ? "Dynamic AC" : "Dynamic DC", bar);
  g_menu->setObjectName("DynamicModeMenu");
  for (int id : {kLimits, kStepping, kOptimize, 0, static_cast<int>(cmd::kExitAnalysis)}) {
    if (id == 0) g_menu->addSeparator();
    else if (QAction* action = window.Action(id)) g_menu->addAction(action);
  }
  // After the Analysis menu.
  QMenu* design = window.Menu(kMenuDesign);
  bar->insertMenu(design ? design->menuAction() : nullptr, g_menu);
}

}  // namespace qv
