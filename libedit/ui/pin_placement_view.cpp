/*
 * Shows one component definition with its pins and turns mouse actions into edits of it. A mouse
 * position goes through PixelToWorld and, for pins, HitTest; the edit is written straight into the
 * definition, with beforeChange called ahead of it and afterChange behind it, and pinsChanged too
 * when the prompt added, renamed or removed a pin. The picture's origin is worked out from the
 * pins themselves, so it is frozen during a drag. The view mode and the last chosen pin kind are
 * shared by the program's views, and a state reset restores both.
 */
#include "libedit/ui/pin_placement_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "editor/shape_drawing.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "libedit/component_pins.h"
#include "libedit/ui/pin_name_prompt.h"
#include "platform/qt_text.h"
#include "platform/program_fonts.h"

namespace qv {

namespace {

// A pin's x and y are stored in grid units, its name offset x2 and y2 in world units; this factor
// must be applied to the first before the two are added.
constexpr int kFinePerGrid = 8;
constexpr int kPinNameHeight = 8;  // world units of the pin-name font
constexpr int kPinBox = 4;         // a pin is hit within 4 world units

int g_viewMode = PinPlacementView::kModePins;
// The default kind for the next added pin. AddPin checks it against the form in use, so the
// initial 'i' becomes 'a' for a macro pin.
char g_lastPinKind = 'i';
[[maybe_unused]] const bool g_placementRegistered = RegisterStateReset([] {
  g_viewMode = PinPlacementView::kModePins;
  g_lastPinKind = 'i';
});

// At 1.0 the font measures text in world units, at Zoom() it paints in pixels: a zoom of 2 gives
// 16 pixels. The floor of 1 is there because Qt takes no pixel size of zero.
QFont PinNameFont(double pixelsPerUnit) {
  QFont font = ProgramFont("Arial");
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(kPinNameHeight * pixelsPerUnit))));
  return font;
}

// Rounds to the nearest grid point, halves upwards. The floor keeps this even across zero: 3 gives
// 0, 4 gives 1, -4 gives 0 and -5 gives -1, where an integer division would cut towards zero.
int WorldToGrid(int world) { return static_cast<int>(std::floor((world + kFinePerGrid / 2.0) / kFinePerGrid)); }

std::string Trim(const std::string& text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

bool IsMacroOrSubckt(int type) { return type == kTypeMacro || type == kTypeSubckt; }

// Takes grid units and narrows them to 16 bits; n must be an existing pin.
void SetPinPlace(ComponentDefinition& d, int n, int gx, int gy) {
  d.pins[static_cast<std::size_t>(n)].x = static_cast<std::int16_t>(gx);
  d.pins[static_cast<std::size_t>(n)].y = static_cast<std::int16_t>(gy);
}

// Appends a pin named and placed; its index.
int AppendPin(ComponentDefinition& d, char kind, const std::string& name, const std::string& text, int gx, int gy) {
  // The old count is the new pin's index. The list has to grow before the name and place are
  // written to that index.
  const int n = d.PinCount();
  SetDefinitionPinCount(d, n + 1);
  SetDefinitionPin(d, n, kind, name, text);
  SetPinPlace(d, n, gx, gy);
  return n;
}

}  // namespace

int& PinPlacementView::ViewMode() { return g_viewMode; }

PinPlacementView::PinPlacementView(QWidget* parent) : QWidget(parent) {
  setObjectName("PinPlacement");
  setMinimumSize(240, 180);
  setFocusPolicy(Qt::ClickFocus);
}

void PinPlacementView::SetDefinition(ComponentDefinition* definition) {
  // Setting the same definition again keeps the zoom and pan, but hits and drags are still dropped
  // below, since the pin indexes they hold may no longer fit.
  if (definition != definition_) {
    worldPerPixel_ = 0.5;
    pan_ = QPoint();
  }
  definition_ = definition;
  pinHit_ = textHit_ = -1;
  dragging_ = panning_ = false;
  update();
}

void PinPlacementView::SetMode(int mode) {
  g_viewMode = std::clamp(mode, 0, 2);
  update();
}

void PinPlacementView::ZoomIn() {
  // The test is on the value before the step: 0.25 still passes and becomes 0.125, where the next
  // call stops. ZoomOut likewise lets 1 become 2.
  if (!definition_ || worldPerPixel_ < 0.25) return;
  worldPerPixel_ /= 2;
  update();
}

void PinPlacementView::ZoomOut() {
  if (!definition_ || worldPerPixel_ > 1) return;
  worldPerPixel_ *= 2;
  update();
}

// The shape (and its pins), turned as the view shows it, stands centred in the view.
QPointF PinPlacementView::Origin() const {
  // Moving a pin can widen the box computed below. Without the frozen origin the picture would
  // recentre under the mouse and the dragged pin would run away from it.
  if (dragging_) return dragOrigin_;
  // Starting from an empty box at 0, 0 keeps the component's own origin in the box when no shape
  // supplies bounds.
  GridRect r{0, 0, 0, 0};
  if (definition_ && definition_->shape && definition_->shape != &g_autoMacroShape) r = definition_->shape->bounds;
  if (definition_) {
    for (const ComponentPin& p : definition_->pins) {
      r.left = std::min(r.left, p.x * kFinePerGrid);
      r.right = std::max(r.right, p.x * kFinePerGrid);
      r.top = std::min(r.top, p.y * kFinePerGrid);
      r.bottom = std::max(r.bottom, p.y * kFinePerGrid);
    }
  }
  // Turning may swap which corner is left or top, but only the sums are used, so the centre stays
  // right. With x from -16 to 48, zoom 2, no pan and a width of 240, the centre is 32 pixels and
  // world 0 lands at pixel 88.
  const GridPoint a = OrientPinOffset(Orientation(), r.left, r.top), b = OrientPinOffset(Orientation(), r.right, r.bottom);
  const double zoom = Zoom();
  const double cx = (a.x + b.x) / 2.0 * zoom, cy = (a.y + b.y) / 2.0 * zoom;
  // Whole grid points land on whole pixels.
  return QPointF(std::round(width() / 2.0 - cx) + pan_.x(), std::round(height() / 2.0 - cy) + pan_.y());
}

QPoint PinPlacementView::WorldToPixel(GridPoint world) const {
  const QPointF o = Origin();
  return QPoint(static_cast<int>(std::lround(o.x() + world.x * Zoom())), static_cast<int>(std::lround(o.y() + world.y * Zoom())));
}

GridPoint PinPlacementView::PixelToWorld(QPoint pixel) const {
  // The result is in the axes of the view as shown, and the turn is not undone. Pins are compared
  // with it only in the Pins view, which has no turn.
  const QPointF o = Origin();
  return GridPoint{static_cast<int>(std::lround((pixel.x() - o.x()) * worldPerPixel_)),
                   static_cast<int>(std::lround((pixel.y() - o.y()) * worldPerPixel_))};
}

QPoint PinPlacementView::PinPoint(int n) const {
  if (!definition_ || n < 0 || n >= definition_->PinCount()) return {};
  const ComponentPin& p = definition_->pins[static_cast<std::size_t>(n)];
  return WorldToPixel(OrientPinOffset(Orientation(), p.x * kFinePerGrid, p.y * kFinePerGrid));
}

int PinPlacementView::PinAt(QPoint point) const {
  if (!definition_) return -1;
  for (int n = 0; n < definition_->PinCount(); ++n) {
    const QPoint d = PinPoint(n) - point;
    // This reach is in widget pixels whatever the zoom, whereas HitTest measures in world units.
    // The lowest index wins where pins overlap.
    if (std::abs(d.x()) <= 5 && std::abs(d.y()) <= 5) return n;
  }
  return -1;
}

GridRect PinPlacementView::PinTextRect(int n) const {
  if (!definition_ || n < 0 || n >= definition_->PinCount()) return {};
  const ComponentPin& p = definition_->pins[static_cast<std::size_t>(n)];
  const QFontMetrics metrics(PinNameFont(1.0));
  const int width = metrics.horizontalAdvance(Utf8(GetPinName(*definition_, n)));
  // The offset runs from the pin to the text's lower left corner. A pin at grid x 3 with x2 of 4
  // has its text start at 28.
  const int left = p.x * kFinePerGrid + p.x2, bottom = p.y * kFinePerGrid + p.y2;
  return GridRect{left, bottom - kPinNameHeight, left + width, bottom};
}

bool PinPlacementView::ShowsPinName(int n) const {
  // As a placed part shows them: only with the component's "Display Pin Names" on (a
  // name that is not shown is not dragged either).
  return definition_ && (definition_->mask & kMaskShowPinNames) &&
         !definition_->pins[static_cast<std::size_t>(n)].hasAttachedText;
}

void PinPlacementView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(QColor(90, 90, 90));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!definition_) return;
  const QPointF o = Origin();
  const int orientation = Orientation();
  if (definition_->shape && definition_->shape != &g_autoMacroShape) {
    QtSchematicCanvas canvas(p, GridPoint{0, 0}, worldPerPixel_, o);
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
    painter.penColor = 0;  // black ink
    DrawShapeTree(painter, *definition_->shape, orientation, 0, 0, kShapeDraw);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  if (ViewMode() != kModePins) {
    // The part's two attribute texts from the position this view stores.
    if (!ElectricalTypeShowsPartAttribute(definition_->type)) return;
    // labelOffset holds two x, y pairs: entries 0 and 1 for the unrotated part, 2 and 3 for the
    // turned one.
    const int k = ViewMode() == kModeText2 ? 2 : 0;
    const QFont font = PinNameFont(Zoom() * 1.25);
    p.setFont(font);
    p.setPen(Qt::darkBlue);
    // One stored position serves both texts; the second is drawn one font line below the first.
    const QPoint at = WorldToPixel(GridPoint{definition_->labelOffset[k], definition_->labelOffset[k + 1]});
    const int line = QFontMetrics(font).height();
    p.drawText(at, "Attribute Text 1");
    p.drawText(at + QPoint(0, line), "Attribute Text 2");
    return;
  }
  p.setFont(PinNameFont(Zoom()));
  for (int n = 0; n < definition_->PinCount(); ++n) {
    const QPoint at = PinPoint(n);
    const bool hit = dragging_ && (n == pinHit_ || n == textHit_);
    p.setPen(hit ? Qt::red : Qt::darkBlue);
    p.setBrush(hit ? QBrush(Qt::red) : QBrush(Qt::darkBlue));
    p.drawEllipse(at, 3, 3);
    if (!ShowsPinName(n)) continue;
    const GridRect r = PinTextRect(n);
    p.setPen(Qt::darkGreen);
    p.drawText(WorldToPixel(GridPoint{r.left, r.bottom}), Utf8(GetPinName(*definition_, n)));
  }
}

// Does not call beforeChange itself, because it runs for every mouse move; the press that starts
// the drag has already done so once.
void PinPlacementView::MoveAttributeText(GridPoint world) {
  const int k = ViewMode() == kModeText2 ? 2 : 0;
  definition_->labelOffset[k] = static_cast<std::int16_t>(world.x);
  definition_->labelOffset[k + 1] = static_cast<std::int16_t>(world.y);
  update();
  if (afterChange) afterChange();
}

void PinPlacementView::HitTest(GridPoint world) {
  pinHit_ = textHit_ = -1;
  for (int n = 0; n < definition_->PinCount() && textHit_ < 0; ++n) {
    if (!ShowsPinName(n)) continue;
    const GridRect r = PinTextRect(n);
    if (world.x >= r.left && world.x <= r.right && world.y >= r.top && world.y <= r.bottom) {
      textHit_ = n;
      // Keeps the text from jumping to the mouse. Grabbed at x 30 with its left edge at 28,
      // grab_.x is -2, so a move to 40 puts the edge at 38.
      grab_ = GridPoint{r.left - world.x, r.bottom - world.y};
    }
  }
  for (int n = 0; n < definition_->PinCount() && pinHit_ < 0; ++n) {
    const ComponentPin& p = definition_->pins[static_cast<std::size_t>(n)];
    if (std::abs(world.x - p.x * kFinePerGrid) <= kPinBox && std::abs(world.y - p.y * kFinePerGrid) <= kPinBox) pinHit_ = n;
  }
  // A pin under the mouse is dragged itself; its text only when the pin is not hit.
  if (pinHit_ >= 0) textHit_ = -1;
}

void PinPlacementView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!definition_ || !editable_) return;
  if (event->button() == Qt::RightButton) {
    setFocus();
    // Stores the press less the current pan, so each move can set the pan outright. With a pan of
    // 10 and a press at 100 this is 90, and a move to 130 gives a pan of 40.
    panStart_ = at - pan_;
    panning_ = rect().adjusted(1, 1, -1, -1).contains(at);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  pinHit_ = textHit_ = -1;
  // In the Pins view the snapshot waits for the first move, so a plain click on a pin leaves no
  // undo step.
  snapshotPending_ = true;
  if (!rect().adjusted(1, 1, -1, -1).contains(at)) return;
  // Must be taken while dragging_ is still false, or Origin() would hand back the value of the
  // previous drag.
  dragOrigin_ = Origin();
  const GridPoint world = PixelToWorld(at);
  if (ViewMode() != kModePins) {
    // Here the press itself already moves the text, so the snapshot cannot wait for a move.
    if (beforeChange) beforeChange();
    MoveAttributeText(world);
    dragging_ = true;
    return;
  }
  setFocus();
  HitTest(world);
  if (pinHit_ < 0 && textHit_ < 0) {
    if (HasUserPins(definition_->type)) AddPin(world);
    return;
  }
  dragging_ = true;
  update();
}

void PinPlacementView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!definition_ || !editable_ || event->button() != Qt::LeftButton || ViewMode() != kModePins) return;
  HitTest(PixelToWorld(event->position().toPoint()));
  const int n = pinHit_ >= 0 ? pinHit_ : textHit_;
  dragging_ = false;
  if (n >= 0) ChangePin(n);
  // ChangePin may have removed or reordered pins, so the indexes found before it are dropped.
  pinHit_ = textHit_ = -1;
}

void PinPlacementView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!definition_ || !editable_) return;
  if ((event->buttons() & Qt::RightButton) && panning_) {
    // Outside the frame the pan merely pauses; it goes on when the mouse returns with the button
    // still down.
    if (rect().adjusted(1, 1, -1, -1).contains(at)) {
      pan_ = at - panStart_;
      update();
    }
    return;
  }
  if (!(event->buttons() & Qt::LeftButton) || !dragging_ || !rect().adjusted(1, 1, -1, -1).contains(at)) return;
  const GridPoint world = PixelToWorld(at);
  if (ViewMode() != kModePins) {
    MoveAttributeText(world);
    return;
  }
  if (pinHit_ < 0 && textHit_ < 0) return;
  if (snapshotPending_) {
    snapshotPending_ = false;
    if (beforeChange) beforeChange();
  }
  if (textHit_ >= 0) {
    ComponentPin& pin = definition_->pins[static_cast<std::size_t>(textHit_)];
    // World position plus grab_ is the text corner, and the pin's own place is taken off to store
    // a relative offset. That is why a name follows its pin when the pin is dragged.
    pin.x2 = static_cast<std::int16_t>(world.x + grab_.x - pin.x * kFinePerGrid);
    pin.y2 = static_cast<std::int16_t>(world.y + grab_.y - pin.y * kFinePerGrid);
  } else {
    SetPinPlace(*definition_, pinHit_, WorldToGrid(world.x), WorldToGrid(world.y));
  }
  update();
  if (afterChange) afterChange();
}

void PinPlacementView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) panning_ = false;
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  // With the drag over, Origin() is computed afresh, so the picture recentres on the moved pins
  // and the red marking goes.
  update();
}

void PinPlacementView::AddPin(GridPoint world) {
  ComponentDefinition& d = *definition_;
  PinPromptRequest request;
  const char last = g_lastPinKind;
  if (IsMacroOrSubckt(d.type)) {
    request.form = kPromptMacroPin;
    request.kind = last == 'a' || last == 'd' ? last : 'a';
  } else if (d.type == kTypeLogicExp) {
    request.form = kPromptLogicPin;
    request.kind = last == 'i' || last == 'o' ? last : 'i';
  } else if (d.type == kTypePinDelay) {
    request.form = kPromptNewDelayPin;
    request.kind = last == 'r' || last == 'e' ? last : 'r';
  } else {
    request.form = kPromptConstraintPin;
    // A constraint pin has no kind to choose. The 0 is remembered as the last kind too, and the
    // checks above then fall back to their defaults.
    request.kind = 0;
  }
  // Nothing has been touched yet, so a cancelled prompt or an empty name leaves neither a pin nor
  // a snapshot.
  if (RunPinNamePrompt(this, request) != kPromptOk || request.name.empty()) return;
  if (beforeChange) beforeChange();
  const int gx = WorldToGrid(world.x), gy = WorldToGrid(world.y);
  char kind = request.kind;
  // The prompt itself may have changed the form from a new PINDLY pin to a path, so it is tested
  // again here. A path leaves g_lastPinKind alone, since it adds two kinds at once.
  if (request.form == kPromptDelayPath) {
    // A path: its output one grid unit below the input.
    AppendPin(d, 'o', request.second, "", gx, gy + 1);
    kind = 'i';
  } else {
    g_lastPinKind = kind;
  }
  std::string text;
  if (request.form == kPromptMacroPin && request.hidden) text = Trim(request.second);
  AppendPin(d, kind, request.name, text, gx, gy);
  // Sorting can renumber the pins, so an index taken before this point must not be used after it.
  SortPinsByKind(d);
  CountInputsOutputs(d);
  update();
  if (afterChange) afterChange();
  if (pinsChanged) pinsChanged();
}

void PinPlacementView::ChangePin(int n) {
  ComponentDefinition& d = *definition_;
  if (!HasUserPins(d.type)) {
    ReportMessage("PE", this, kMsgPinNamesFixed);
    return;
  }
  const ComponentPin& pin = d.pins[static_cast<std::size_t>(n)];
  PinPromptRequest request;
  request.name = GetPinName(d, n);
  // The cast matters because tolower is undefined for negative char values. The forms compare
  // lower-case kinds, but a constraint pin passes its kind on as stored.
  const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(pin.kind)));
  int input = -1, output = -1;
  if (IsMacroOrSubckt(d.type)) {
    request.form = kPromptMacroPin;
    request.kind = kind == 'a' || kind == 'd' ? kind : 'a';
    request.hidden = pin.hasAttachedText;
    if (pin.hasAttachedText) request.second = pin.attachedText;
  } else if (d.type == kTypeLogicExp) {
    request.form = kPromptLogicPin;
    request.kind = kind == 'i' || kind == 'o' ? kind : 'i';
  } else if (d.type == kTypePinDelay && (kind == 'i' || kind == 'o')) {
    request.form = kPromptDelayPath;
    // Either end of a path opens the same prompt for both pins. An end that is not found stays at
    // -1 and is shown with an empty name.
    GetPathPinPair(d, n, input, output);
    request.name = input >= 0 ? GetPinName(d, input) : std::string();
    request.second = output >= 0 ? GetPinName(d, output) : std::string();
  } else if (d.type == kTypePinDelay) {
    request.form = kPromptDelayControlPin;
    request.kind = kind;
  } else {
    request.form = kPromptConstraintPin;
    request.kind = pin.kind;
  }
  const int answer = RunPinNamePrompt(this, request);
  if (answer == kPromptCancel) return;
  // Reached for OK and for Delete, ahead of the first write to the definition.
  if (beforeChange) beforeChange();
  if (answer == kPromptOk) {
    if (request.form == kPromptDelayPath) {
      // An emptied name leaves that end as it was, so the two ends can be renamed independently.
      if (!request.name.empty() && input >= 0) SetDefinitionPin(d, input, 'i', request.name, "");
      if (!request.second.empty() && output >= 0) SetDefinitionPin(d, output, 'o', request.second, "");
    } else if (!request.name.empty()) {
      std::string text;
      if (request.form == kPromptMacroPin && request.hidden) text = Trim(request.second);
      SetDefinitionPin(d, n, request.kind, request.name, text);
    }
  } else if (request.form == kPromptDelayPath) {
    // Both pins of the path go, the higher index first so the other keeps its place.
    const int a = std::max(input, output), b = std::min(input, output);
    // For an input at 2 and an output at 5, pin 5 goes first and 2 is still the input. A missing
    // end is -1 and is skipped.
    if (a >= 0) RemoveDefinitionPin(d, a);
    if (b >= 0 && b != a) RemoveDefinitionPin(d, b);
  } else {
    RemoveDefinitionPin(d, n);
  }
  SortPinsByKind(d);
  CountInputsOutputs(d);
  update();
  if (afterChange) afterChange();
  if (pinsChanged) pinsChanged();
}

}  // namespace qv
