#pragma once
// The component editor's view of the current component as a schematic shows it: its
// shape drawn by the schematic's shape painter and its pins as dots with their names. A
// pin is dragged to another grid point; the view zooms and pans with the editor.
#include <QWidget>
#include <functional>

namespace qv {

struct ComponentDefinition;

class PinPlacementView : public QWidget {
 public:
  explicit PinPlacementView(QWidget* parent = nullptr);
  void SetDefinition(ComponentDefinition* definition);
  // Pixels per fine unit (a grid unit is 8 fine units).
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  // The widget point of a pin, and the pin at a widget point (-1 none).
  QPoint PinPoint(int n) const;
  int PinAt(QPoint point) const;
  // Called before a pin moves (the editor's undo snapshot) and after.
  std::function<void()> beforeChange, afterChange;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override { return {360, 260}; }

 private:
  QPointF Origin() const;
  ComponentDefinition* definition_ = nullptr;
  double zoom_ = 2;
  int dragged_ = -1;
  QPointF dragOrigin_;  // the origin while a pin is dragged (pins move the centre)
};

}  // namespace qv
