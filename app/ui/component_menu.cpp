// The Component menu: each loaded component library's top-level groups as sub-menus and
// its top-level components as entries, then "Find Component". A sub-menu is filled when
// it opens, so a large library costs nothing until it is browsed. Choosing a component
// makes it the one the next click in a schematic places; the component under the mouse is
// previewed.
#include <QAction>
#include <QMenu>
#include <functional>

#include "app/main_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/menu_component_preview.h"
#include "platform/main_frame.h"
#include "circuit/component_library.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kFindComponent = 17308;

bool HasComponents(const ComponentLibraryFile& library, const ComponentGroup& group) {
  for (const ComponentDefinition& d : library.definitions)
    if (d.groupId == group.id) return true;
  for (const auto& child : group.children)
    if (HasComponents(library, *child)) return true;
  return false;
}

// One level: the non-empty groups as sub-menus (filled when opened), a separator, then
// the group's own components. `before` is where the entries go (null: at the end).
void FillComponentLevel(QMenu& menu, const ComponentLibraryFile& library, const ComponentGroup& group,
                        QAction* before, std::vector<QAction*>* added) {
  auto insert = [&](QAction* action) {
    menu.insertAction(before, action);
    if (added) added->push_back(action);
  };
  bool anyGroup = false;
  for (const auto& child : group.children) {
    if (!HasComponents(library, *child)) continue;
    auto* sub = new QMenu(Utf8(child->name), &menu);
    sub->setToolTipsVisible(true);
    const ComponentGroup* level = child.get();
    // The demo finds the sub-menu that leads to a component through its group.
    sub->setProperty(kMenuGroupProperty, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(level))));
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, &library, level] {
      if (sub->isEmpty()) FillComponentLevel(*sub, library, *level, nullptr, nullptr);
    });
    PreviewComponentsOfMenu(sub, MainWindow::Instance() ? MainWindow::Instance()->Frame() : nullptr);
    insert(sub->menuAction());
    anyGroup = true;
  }
  bool separated = false;
  for (const ComponentDefinition& d : library.definitions) {
    if (d.groupId != group.id) continue;
    if (anyGroup && !separated) {
      auto* separator = new QAction(&menu);
      separator->setSeparator(true);
      insert(separator);
      separated = true;
    }
    auto* item = new QAction(Utf8(d.name), &menu);
    item->setEnabled(d.shape != nullptr);
    if (!d.shape) item->setToolTip("The component has no shape.");
    else if (!d.memo.empty()) item->setToolTip(Utf8(d.memo));
    const ComponentDefinition* chosen = &d;
    // The menu's preview finds the component through the item.
    item->setProperty(kMenuComponentProperty, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(chosen))));
    QObject::connect(item, &QAction::triggered, item, [chosen] { ChooseComponentToPlace(chosen); });
    insert(item);
  }
}

}  // namespace

void MainWindow::BuildComponentMenu() {
  QMenu* menu = Menu(kMenuComponent);
  QAction* find = Action(kFindComponent);
  if (!menu || !find) return;
  if (!menu->property("previewsComponents").toBool()) {
    menu->setProperty("previewsComponents", true);
    PreviewComponentsOfMenu(menu, frame_);
  }
  for (QAction* action : componentActions_) {
    menu->removeAction(action);
    if (QMenu* sub = action->menu()) delete sub;
    else delete action;
  }
  componentActions_.clear();
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    if (!library.groupRoot) continue;
    FillComponentLevel(*menu, library, *library.groupRoot, find, &componentActions_);
  }
  if (!componentActions_.empty()) {
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(find, separator);
    componentActions_.push_back(separator);
  }
}

}  // namespace qv
