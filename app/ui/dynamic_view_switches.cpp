/*
 * Makes a tool bar of checkable buttons that pass their ids to the schematic view as commands.
 * After a click the handler runs the command, updates the mode's text, repaints, and then reads
 * the state of all the buttons again, since one command may change more than its own button.
 */
#include "app/ui/dynamic_view_switches.h"

#include <QAction>
#include <memory>
#include <vector>

#include "app/dynamic_mode_text.h"
#include "app/run_value_labels.h"
#include "circuit/cir_doc.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_view.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

struct Switch {
  int id;
  const char* text;
};
constexpr Switch kSwitches[] = {
    {17402, "Grid Text"}, {17400, "Attribute Text"}, {17403, "Node Numbers"}, {kShowNodeVoltagesCommand, "Node Voltages"},
    {kShowCurrentCommand, "Current"}, {kShowPowerCommand, "Power"}, {kShowConditionCommand, "Condition"},
    {17405, "Pin Connections"},
};

// Enabled when the view answers the command; checked by the display's state.
void Refresh(CCirDoc& document, const std::vector<std::pair<int, QAction*>>& actions) {
  CCirView* view = SchematicViewOf(&document);
  for (const auto& [id, action] : actions) {
    // Without a view the buttons are disabled, but their checks still follow the document.
    action->setEnabled(view && view->CommandEnabled(id) > 0);
    action->setChecked(ValueDisplayChecked(document, id));
  }
}

}  // namespace

QToolBar* MakeDynamicViewSwitches(CCirDoc& document, bool withCondition, QWidget* parent) {
  auto* bar = new QToolBar(parent);
  // The handlers share this list by pointer, so the first button's handler also sees the buttons
  // added after it.
  auto actions = std::make_shared<std::vector<std::pair<int, QAction*>>>();
  for (const Switch& s : kSwitches) {
    if (s.id == kShowConditionCommand && !withCondition) continue;
    QAction* action = bar->addAction(s.text);
    action->setCheckable(true);
    action->setProperty("qvControlId", s.id);
    actions->emplace_back(s.id, action);
    // Unlike toggled, triggered is not emitted by setChecked, so Refresh can set checks without
    // running commands.
    QObject::connect(action, &QAction::triggered, bar, [&document, id = s.id, actions] {
      if (CCirView* view = SchematicViewOf(&document)) {
        view->HandleCommand(id);
        UpdateDynamicText(document);
        view->UpdateView(kViewUpdateRepaint);
      }
      Refresh(document, *actions);
    });
  }
  Refresh(document, *actions);
  return bar;
}

}  // namespace qv
