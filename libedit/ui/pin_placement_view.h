#pragma once
// The component editor's view of the current component as a schematic shows it. In the
// "Pins" view its pins and their name texts are dragged with the mouse, and components
// whose pins the user names get pins added (a press on empty space), renamed and deleted
// (a double click). In the two attribute-text views a press places the part's first or
// second attribute text, for an unrotated part and for a part turned by a quarter. The
// view zooms and, with the right button, pans.
#include <QWidget>
#include <functional>

#include "circuit/shape_primitives.h"
#include "core/message_id.h"

namespace qv {

struct ComponentDefinition;

inline constexpr MessageId kMsgPinNamesFixed = 13625;

class PinPlacementView : public QWidget {
 public:
  enum Mode { kModePins = 0, kModeText1 = 1, kModeText2 = 2 };
  explicit PinPlacementView(QWidget* parent = nullptr);
  // Another component resets the zoom and the pan.
  void SetDefinition(ComponentDefinition* definition);
  // A component of a file that cannot be written is shown and zoomed, never changed.
  void SetEditable(bool editable) { editable_ = editable; }
  // The view's choice lasts while the program runs.
  static int& ViewMode();
  void SetMode(int mode);
  // Zoom In halves the world units per pixel down to 1/8, Zoom Out doubles them up to 2.
  void ZoomIn();
  void ZoomOut();
  // Pixels per world unit (a grid unit is 8 world units).
  double Zoom() const { return 1.0 / worldPerPixel_; }
  // The widget point of a pin, of a world point, and the pin at a widget point (-1 none).
  QPoint PinPoint(int n) const;
  QPoint WorldToPixel(GridPoint world) const;
  GridPoint PixelToWorld(QPoint pixel) const;
  int PinAt(QPoint point) const;
  // A pin's name text in world units (left, top, right, bottom), and whether the view
  // shows it.
  GridRect PinTextRect(int n) const;
  bool ShowsPinName(int n) const;
  // Called before a change (the editor's undo snapshot), after it, and after the pin list
  // changed (the editor's fields follow).
  std::function<void()> beforeChange, afterChange, pinsChanged;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override { return {360, 260}; }

 private:
  int Orientation() const { return ViewMode() == kModeText2 ? 1 : 0; }
  QPointF Origin() const;
  void MoveAttributeText(GridPoint world);
  void AddPin(GridPoint world);
  void ChangePin(int n);
  void HitTest(GridPoint world);

  ComponentDefinition* definition_ = nullptr;
  bool editable_ = true;
  double worldPerPixel_ = 0.5;
  QPoint pan_;             // pixels
  QPoint panStart_;
  bool panning_ = false;
  int pinHit_ = -1, textHit_ = -1;
  GridPoint grab_{0, 0};   // text corner minus the mouse, world units
  bool snapshotPending_ = false, dragging_ = false;
  QPointF dragOrigin_;     // the origin while the mouse drags (pins move the centre)
};

}  // namespace qv
