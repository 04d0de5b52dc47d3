#pragma once
// Real pointer actions on a schematic window for the X-server scenarios: the xdotool
// move to a drawing point, a click on a widget, and placing a part with a click while an
// action runs on the attribute dialog that opens.
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/schematic_view.h"
#include "tests/support/x11_session.h"

namespace qv::test {

// The xdotool words that move the pointer over a point of the drawing. Not synchronous:
// the server keeps the order of the pointer's events, and a synchronous move to where the
// pointer already is would wait for ever.
inline QStringList PointerAt(const CCirView& view, GridPoint world) {
  const QPoint p = PlacedGlobalPoint(view.Area(), view.WorldToClient(world, view.ActivePane()));
  return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

// A real click on the middle of a widget (or of a rectangle of it).
inline void ClickOnWidget(QWidget* widget, QRect rect = {}) {
  if (rect.isNull()) rect = widget->rect();
  const QPoint p = PlacedGlobalPoint(widget, rect.center());
  if (!PointerIsAt(p)) ASSERT_TRUE(XDo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}));
  ASSERT_TRUE(XDo({"click", "1"}));
  test::SyncWithXServer();
}

// With a component chosen for placing: clicks at the point; `act` runs once on the
// attribute dialog when the dialog has the keyboard, inside the dialog's own loop. The
// placed part, or null when none was added.
inline CircuitElement* ClickToPlace(CCirView& view, GridPoint at, const std::function<void(CAttributeDlg&)>& act,
                                    int tries = 200) {
  const std::size_t before = view.Doc().circuit.elements.size();
  bool acted = false;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CAttributeDlg*>(QApplication::activeModalWidget());
    if (acted || !dialog || !dialog->isVisible()) return;
    if (QApplication::activeWindow() != dialog) {
      dialog->activateWindow();
      return;
    }
    acted = true;
    act(*dialog);
  });
  actor.start(50);
  EXPECT_TRUE(XDo(PointerAt(view, at)));
  EXPECT_TRUE(XDo({"click", "1"}));
  EXPECT_TRUE(WaitFor([&] {
    return acted && view.Doc().circuit.elements.size() == before + 1 && !QApplication::activeModalWidget();
  }, tries));
  actor.stop();
  return view.Doc().circuit.elements.size() == before + 1 ? &view.Doc().circuit.elements.back() : nullptr;
}

}  // namespace qv::test
