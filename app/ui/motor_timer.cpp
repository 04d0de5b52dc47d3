#include "app/ui/motor_timer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/dynamic_mode.h"
#include "circuit/cir_doc.h"
#include "core/document_list.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/schematic_view.h"

namespace qv {
namespace {

constexpr int kPeriodMs = 10;
constexpr int kDcMotorType = 145;

QTimer* g_timer = nullptr;

// Editing a part's attributes may change or remove the motor being drawn.
bool AttributeDialogOpen() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && dynamic_cast<CAttributeDlg*>(w)) return true;
  return false;
}

void RepaintMotors() {
  if (DynamicMode().mode < 0) {
    g_timer->stop();
    return;
  }
  if (AttributeDialogOpen()) return;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* schematic = dynamic_cast<CCirDoc*>(d);
    CCirView* view = schematic ? SchematicViewOf(schematic) : nullptr;
    // Not while the user drags or draws in the view, nor into a minimized window.
    if (!view || view->Operation() != kOperationNone || !view->isVisible() || view->window()->isMinimized()) continue;
    for (CircuitElement& e : schematic->circuit.elements)
      if (e.kind == kElementPart && e.ElectricalType() == kDcMotorType) view->RepaintElement(e);
  }
}

}  // namespace

void SyncMotorTimer() {
  if (DynamicMode().mode < 0) return;
  if (!g_timer) {
    g_timer = new QTimer(qApp);
    g_timer->setObjectName("motor timer");
    QObject::connect(g_timer, &QTimer::timeout, RepaintMotors);
  }
  if (!g_timer->isActive()) g_timer->start(kPeriodMs);
}

}  // namespace qv
