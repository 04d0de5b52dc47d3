/*
 * Builds a menu of checkable rows whose command ids travel in each action's data. No row keeps a
 * view: triggering, refreshing and the idle update each look up the schematic view on top at that
 * moment. Check marks and enabled states are read back from that view, so the menu holds no
 * settings of its own.
 */
#include "app/ui/view_options_menu.h"

#include <QAction>
#include <QMenu>

#include "editor/ui/schematic_view.h"
#include "editor/ui/view_option_commands.h"
#include "editor/view_options.h"
#include "platform/doc_frames.h"

namespace qv {
namespace {

struct ViewRow {
  int id;
  const char* text;
};
constexpr ViewRow kViewRows[] = {
    {viewcmd::kAttributeText, "Attribute Text"}, {viewcmd::kGridText, "Grid Text"},
    {viewcmd::kNodeNumbers, "Node Numbers"},     {viewcmd::kPinConnections, "Pin Connections"},
    {viewcmd::kCrossCursor, "Cross Cursor"},     {viewcmd::kBorder, "Border"},
    {viewcmd::kTitleBox, "Title Box"},
};

CCirView* TopSchematicView() { return dynamic_cast<CCirView*>(GetTopDocumentView()); }

// Every row's check mark and state from the view on top.
void RefreshRows(QMenu& menu) {
  CCirView* view = TopSchematicView();
  for (QAction* action : menu.actions()) {
    const int id = action->data().toInt();
    // Separators and the Grid submenu's own action carry no data, which reads as 0, so they are
    // skipped.
    if (!id) continue;
    action->setEnabled(view && view->CommandEnabled(id) == 1);
    action->setChecked(view && ViewOptionCommandChecked(*view, id) == 1);
  }
}

QAction* AddRow(QMenu& menu, int id, const QString& text, QObject& owner) {
  QAction* action = menu.addAction(text);
  action->setData(id);
  action->setCheckable(true);
  action->setObjectName(QString("View%1").arg(id));
  QObject::connect(action, &QAction::triggered, &owner, [id] {
    // The command is checked again here because the row's state dates from the last refresh, and
    // another view may be on top by now.
    if (CCirView* view = TopSchematicView(); view && view->CommandEnabled(id) == 1) view->HandleCommand(id);
  });
  return action;
}

}  // namespace

QMenu* BuildViewOptionsMenu(QMenu& options, QObject& owner) {
  QMenu* menu = options.addMenu("&View");
  menu->setObjectName("ViewMenu");
  for (const ViewRow& row : kViewRows) AddRow(*menu, row.id, row.text, owner);
  QMenu* grids = menu->addMenu("&Grid");
  grids->setObjectName("GridMenu");
  // The loop needs the grid ids to be consecutive. The rows start without text because their
  // wording depends on the document's user grid; it is filled in on each opening, with 1 standing
  // in when no schematic is on top.
  for (int id = viewcmd::kGridNone; id <= viewcmd::kGridBoldUser; ++id) AddRow(*grids, id, QString(), owner);
  menu->addSeparator();
  QAction* rubber = AddRow(*menu, viewcmd::kRubberbanding, "&Rubberbanding\tCtrl+Shift+R", owner);
  rubber->setShortcut(QKeySequence("Ctrl+Shift+R"));
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { RefreshRows(*menu); });
  QObject::connect(grids, &QMenu::aboutToShow, grids, [grids] {
    CCirView* view = TopSchematicView();
    for (QAction* action : grids->actions())
      action->setText(QString::fromStdString(GridStyleText(action->data().toInt(), view ? view->Doc().gridUser : 1)));
    RefreshRows(*grids);
  });
  // Sets the popup's first state, before any idle step or opening has run.
  UpdateViewOptionsMenu(*menu);
  return menu;
}

void UpdateViewOptionsMenu(QMenu& menu) {
  const bool schematic = TopSchematicView() != nullptr;
  if (menu.menuAction()->isEnabled() != schematic) menu.menuAction()->setEnabled(schematic);
  // The key works whenever the drawing is on top; the rows' states follow on opening.
  for (QAction* action : menu.actions())
    if (action->data().toInt() == viewcmd::kRubberbanding) {
      // Rubberbanding is kept current outside the menu because a disabled action ignores its
      // shortcut. States are set only when they differ, which spares needless change signals on
      // repeated calls.
      CCirView* view = TopSchematicView();
      const bool enabled = view && view->CommandEnabled(viewcmd::kRubberbanding) == 1;
      if (action->isEnabled() != enabled) action->setEnabled(enabled);
      const bool checked = view && ViewOptionCommandChecked(*view, viewcmd::kRubberbanding) == 1;
      if (action->isChecked() != checked) action->setChecked(checked);
    }
}

}  // namespace qv
