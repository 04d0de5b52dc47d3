/*
 * Follows the mouse through a menu and draws the component behind the hovered item in a single
 * popup shared by all menus. Each hover is resolved to a component or to null, and the one
 * function that shows the popup also closes it on null, so moving on to an ordinary item needs no
 * separate path.
 */
#include "app/ui/menu_component_preview.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>

#include "app/component_buttons.h"
#include "app/ui/component_preview.h"
#include "platform/last_used_menu.h"

namespace qv {

namespace {

// Becomes null by itself when the popup is destroyed elsewhere, so the next hover makes a new one.
QPointer<ComponentPreview> g_menuPreview;

// The component an item stands for: its own, or a last used component's.
const ComponentDefinition* ComponentOfItem(const QAction* action) {
  if (!action) return nullptr;
  if (void* d = action->property(kMenuComponentProperty).value<void*>()) return static_cast<const ComponentDefinition*>(d);
  const int id = MenuCommandId(action);
  // Ten ids are reserved for the last used entries, and the offset is the index into their names:
  // kLastUsedFirst + 2 reads names[2]. A slot past the end of the list gives null.
  if (id < kLastUsedFirst || id >= kLastUsedFirst + 10) return nullptr;
  const auto& names = LastUsedComponents().texts;
  const auto slot = static_cast<std::size_t>(id - kLastUsedFirst);
  return slot < names.size() ? ComponentOfMenuCommand(MenuCommandOfComponent(names[slot])) : nullptr;
}

}  // namespace

void SetMenuPreviewComponent(QMainWindow* frame, const ComponentDefinition* component) {
  if (!component || !frame) {
    HideMenuPreview();
    return;
  }
  if (!g_menuPreview) {
    g_menuPreview = new ComponentPreview(frame);
    g_menuPreview->setObjectName("MenuComponentPreview");
    g_menuPreview->resize(static_cast<QWidget*>(g_menuPreview.data())->sizeHint());
  }
  // Bottom-left of the client area, above the status bar when it shows.
  const QStatusBar* status = frame->statusBar();
  // In a frame 600 high with a visible 20 high status bar, a popup 100 high lands at y = 480.
  const int bottom = frame->height() - (status && status->isVisible() ? status->height() : 0);
  g_menuPreview->move(0, bottom - g_menuPreview->height());
  g_menuPreview->SetComponent(component);
  g_menuPreview->show();
  g_menuPreview->raise();
}

void HideMenuPreview() {
  if (g_menuPreview) {
    g_menuPreview->hide();
    // Deletion waits for the event loop because this can run inside a menu's signal; the pointer
    // is cleared at once so that a popup about to go is not shown again.
    g_menuPreview->deleteLater();
  }
  g_menuPreview = nullptr;
}

void PreviewComponentsOfMenu(QMenu* menu, QMainWindow* frame) {
  // The lambda may outlive the frame; the guarded pointer then yields null, which hides the popup.
  QPointer<QMainWindow> owner(frame);
  QObject::connect(menu, &QMenu::hovered, menu, [owner](QAction* action) {
    SetMenuPreviewComponent(owner.data(), ComponentOfItem(action));
  });
  QObject::connect(menu, &QMenu::aboutToHide, menu, [] { HideMenuPreview(); });
}

}  // namespace qv
