/*
 * Edits a list of drawing primitives with the mouse and with commands. A press starts one
 * operation, kept in the members: an open polygon, an arc end drag, a resize, a pan or a plain
 * drag. The move and release handlers test for these in much the same order, and the release
 * stores the result, notes it in undo_ and reports through onChanged. Mouse positions pass through
 * ToDrawing and usually Snapped before they reach the list. Commands go through EditCommand, which
 * first finishes an open polygon. New primitives are built as byte payloads and added by
 * AddPayload, which selects them.
 */
#include "libedit/ui/shape_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/font_records.h"
#include "core/state_registry.h"
#include "editor/shape_drawing.h"
#include "editor/shape_lists.h"
#include "editor/ui/qt_schematic_canvas.h"

namespace qv {

namespace {
// A text payload holds its box in bytes 0 to 15, then height at 16, face index at 18, style at 20,
// colour at 21 and the face name from 22 to 53; the text follows. MakeTextPayload and PayloadFont
// must agree on this.
constexpr std::size_t kFontAt = 16, kFaceNameAt = 22, kFaceNameSize = 32;
constexpr int kDrawingSize = 750;

bool g_shapeGridShown = true;
[[maybe_unused]] const bool g_shapeGridRegistered = RegisterStateReset([] { g_shapeGridShown = true; });

FontSpec PayloadFont(const PrimitivePayload& p) {
  FontSpec font;
  font.height = ReadInt16(p, kFontAt);
  // The index is stored as a signed 16-bit value and cast back here, so large ones survive: 40000
  // is written as -25536 and read as 40000.
  font.faceIndex = static_cast<std::uint16_t>(ReadInt16(p, kFontAt + 2));
  font.style = p[kFontAt + 4];
  font.colour = p[kFontAt + 5];
  return font;
}

std::string PayloadText(const PrimitivePayload& p) {
  std::string text;
  // Stops at the first zero byte or at the payload's end, so a text without a terminator does not
  // read past it.
  for (std::size_t i = kTextHeaderSize; i < p.size() && p[i]; ++i) text += static_cast<char>(p[i]);
  return text;
}

// The box a text takes in the font from its top-left corner, in drawing units (the
// schematic canvas draws a font's pixel height as that many units).
GridRect MeasuredTextBox(const FontSpec& font, GridPoint topLeft, std::string_view text) {
  // The extent is raised to at least 1 each way, so a text that measures nothing still has a box
  // with an area.
  const TextExtent extent = QtSchematicCanvas::Measure(font, text);
  return GridRect{topLeft.x, topLeft.y, topLeft.x + std::max(1, extent.width), topLeft.y + std::max(1, extent.height)};
}
}  // namespace

// The payload starts as zeros, which supplies the terminators after the copied bytes. "Text" takes
// 54 header bytes, 4 characters and 3 zeros, 61 in all.
PrimitivePayload MakeTextPayload(const FontSpec& font, GridPoint topLeft, std::string_view text) {
  // The text length + 57 bytes: box, font, face name, the text and its terminator.
  PrimitivePayload p(kTextHeaderSize + text.size() + 3, 0);
  WriteRect(p, 0, MeasuredTextBox(font, topLeft, text));
  WriteInt16(p, kFontAt, font.height);
  WriteInt16(p, kFontAt + 2, static_cast<std::int16_t>(font.faceIndex));
  p[kFontAt + 4] = font.style;
  p[kFontAt + 5] = font.colour;
  // Cutting the name to 31 characters leaves at least one zero byte in its 32-byte field.
  const std::string face = FontSpecToLogFont(font).faceName.substr(0, kFaceNameSize - 1);
  std::memcpy(p.data() + kFaceNameAt, face.data(), face.size());
  std::memcpy(p.data() + kTextHeaderSize, text.data(), text.size());
  return p;
}

// Keeps the top left corner and measures the rest again from the font and text in the payload. The
// box is stored twice, in the payload and in bounds, and both must be written together. Other
// primitives and payloads shorter than the header are left alone.
void MeasureTextBox(ShapeEditPrimitive& text) {
  if (text.code != kPrimText || text.payload.size() < kTextHeaderSize) return;
  const GridRect old = ReadRect(text.payload, 0);
  const GridRect box = MeasuredTextBox(PayloadFont(text.payload), GridPoint{old.left, old.top}, PayloadText(text.payload));
  WriteRect(text.payload, 0, box);
  text.bounds = box;
}

ShapeArea::ShapeArea(ShapeEditList& list, QWidget* parent) : QWidget(parent), list_(list) {
  setObjectName("ShapeArea");
  setFocusPolicy(Qt::StrongFocus);
  // Moves arrive only while a button is down, which is enough for drags. An open polygon switches
  // tracking on for its rubber line, and FinishPolygon switches it off again.
  setMouseTracking(false);
  setAutoFillBackground(false);
}

void ShapeArea::SetZoom(double zoom) {
  // Pixels per drawing unit. The lower limit also keeps the divisions by zoom_ away from zero.
  zoom_ = std::clamp(zoom, 0.5, 8.0);
  update();
}

void ShapeArea::SetGridShown(bool on) {
  g_shapeGridShown = on;
  update();
}

bool ShapeArea::GridShown() { return g_shapeGridShown; }

GridPoint ShapeArea::ToDrawing(QPoint pixel) const {
  // Rounds to the nearest unit: at zoom 2, pixel 101 is 50.5 and gives 51.
  return {static_cast<int>(std::lround(pixel.x() / zoom_)), static_cast<int>(std::lround(pixel.y() / zoom_))};
}

QPoint ShapeArea::ToPixel(GridPoint p) const {
  return {static_cast<int>(std::lround(p.x * zoom_)), static_cast<int>(std::lround(p.y * zoom_))};
}

GridPoint ShapeArea::Snapped(GridPoint p) const {
  if (!snap_) return p;
  return {SnapToStep(p.x, 8, kShapeOrigin % 8), SnapToStep(p.y, 8, kShapeOrigin % 8)};
}

ShapeEditPrimitive* ShapeArea::AddPrimitive(int code, GridPoint a, GridPoint b) {
  // Most primitives use this ordered box, so the direction of the drag does not matter to them.
  GridRect box = RectFromPoints(a, b);
  PrimitivePayload payload;
  switch (code) {
    case kPrimLine:
      // A line keeps its points as dragged, from a to b, instead of the ordered box, or a rising
      // line would turn into a falling one.
      payload = MakeRectPayload(GridRect{a.x, a.y, b.x, b.y});
      break;
    case kPrimArc:
      // The upper half of the ellipse, drawn counter-clockwise from its right end.
      payload = MakeArcPayload(box, GridPoint{box.right, (box.top + box.bottom) / 2},
                               GridPoint{box.left, (box.top + box.bottom) / 2});
      break;
    case kPrimText:
      return AddText(a, "Text");
    case kPrimBlock: {
      // Pin lines every 16 units along the two longer sides.
      auto block = CreateBlockPayload(box, nullptr, 16, -1);
      // A block that cannot be built adds nothing, and the existing selection stays as it was.
      if (!block) return nullptr;
      payload = std::move(*block);
      break;
    }
    default:
      payload = MakeRectPayload(box);
      break;
  }
  return AddPayload(code, payload);
}

ShapeEditPrimitive* ShapeArea::AddText(GridPoint at, std::string_view text) {
  if (text.empty()) return nullptr;
  return AddPayload(kPrimText, MakeTextPayload(ShapeTextFont(), at, text));
}

ShapeEditPrimitive* ShapeArea::AddPayload(int code, const PrimitivePayload& payload) {
  // The new primitive becomes the sole selection, so a command that follows acts on it.
  for (ShapeEditPrimitive& node : list_) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
  std::uint16_t flags = kPrimSelected;
  // The fill style is a shared setting; it marks only the kinds of primitive that can take a fill.
  if (TakesFillStyle(code) && ShapeFillStyle() == kShapeSolidCommand) flags |= kPrimFilled;
  ShapeEditPrimitive* added = AddEditPrimitive(list_, payload, 0, 0, code, flags, 0);
  update();
  if (added) {
    SetShapeUndoKind(undo_, kShapeUndoAdded);
    Changed();
  }
  StatesChanged();
  return added;
}

int ShapeArea::DeleteSelection() {
  // Counted before the command runs, because the cleared primitives can no longer be counted
  // afterwards.
  int removed = 0;
  for (const ShapeEditPrimitive& node : list_) removed += node.IsSelected();
  EditCommand(kShapeClearCommand);
  return removed;
}

bool ShapeArea::HasSelection() const {
  return std::any_of(list_.begin(), list_.end(), [](const ShapeEditPrimitive& n) { return n.IsSelected(); });
}

void ShapeArea::Changed() {
  if (onChanged) onChanged();
}

void ShapeArea::StatesChanged() {
  if (onStatesChanged) onStatesChanged();
}

void ShapeArea::Reset() {
  polygon_.clear();
  // Both point at primitives in the list, so they must not outlive a replacement of its contents.
  // Unlike CancelArcEndDrag, this does not write the kept payload back.
  resized_ = arcEnd_ = nullptr;
  dragging_ = buttonDown_ = panning_ = false;
  SetShapeUndoKind(undo_, kShapeUndoNone);
  paste_ = ShapePasteState{};
  StatesChanged();
}

// The result says whether the id is a known command, not whether anything changed. Commands that
// only copy or select leave changed false, so onChanged stays quiet, while onStatesChanged follows
// every known command.
bool ShapeArea::EditCommand(int id) {
  FinishPolygon();
  ShapeEditList& clipboard = ShapeClipboard();
  bool changed = false;
  switch (id) {
    case kShapeClearCommand: changed = ClearShapeSelection(list_, undo_); break;
    case kShapeCopyCommand: CopyShapeSelection(list_, clipboard, undo_); break;
    case kShapeCutCommand: changed = CutShapeSelection(list_, clipboard, undo_); break;
    case kShapePasteCommand:
      if (!clipboard.empty())
        changed = PasteShapeClipboard(list_, clipboard, NextPasteTarget(paste_, list_, zoom_, buttonDown_, snap_), undo_);
      break;
    case kShapeSelectAllCommand: SelectAllShapePrimitives(list_, undo_); break;
    case kShapeUndoCommand: changed = UndoShapeEdit(list_, clipboard, undo_); break;
    case kShapeRotateCommand:
    case kShapeFlipXCommand:
    case kShapeFlipYCommand: changed = TurnShapeSelection(list_, id, undo_); break;
    case kShapeBringToFrontCommand:
    case kShapeSendToBackCommand: changed = RestackShapeSelection(list_, id == kShapeBringToFrontCommand); break;
    case kShapeNextObjectCommand: SelectNextShapePrimitive(list_); break;
    case kShapeOutlineCommand:
    case kShapeSolidCommand:
      // The choice is kept for primitives drawn later, as AddPayload reads it, and is also applied
      // to the list at once.
      ShapeFillStyle() = id;
      changed = ApplyShapeFillStyle(list_, id);
      break;
    default: return false;
  }
  update();
  if (changed) Changed();
  StatesChanged();
  return true;
}

bool ShapeArea::MirrorSelection(bool horizontal) {
  FinishPolygon();
  const bool changed = MirrorShapeSelection(list_, horizontal, undo_);
  update();
  if (changed) Changed();
  StatesChanged();
  return changed;
}

void ShapeArea::FinishPolygon() {
  if (polygon_.empty()) return;
  std::vector<GridPoint> points;
  // Emptying polygon_ before the payload is added matters because AddPayload runs callbacks; one
  // that led back here would find no polygon and return.
  points.swap(polygon_);
  setMouseTracking(false);
  // A single point makes no figure and is dropped with just a repaint. Otherwise tool_ decides
  // whether the polygon is open or closed, so the tool must not change before this call.
  if (points.size() >= 2)
    AddPayload(tool_, MakePolygonPayload(points));
  else
    update();
}

void ShapeArea::AddClickedPoint(GridPoint at) {
  if (AddPolygonPoint(polygon_, at) == PolygonClick::kCloses) FinishPolygon();
  update();
}

GridRect ShapeArea::ResizedRect() const {
  GridRect r = keptBox_;
  const GridPoint p = last_;
  // Each handle is one bit, and a corner appears in two of the masks. Handle 0x04 on a box 10, 10,
  // 50, 40 with the mouse at 60, 5 moves the right and top edges and gives 10, 5, 60, 40.
  if (handle_ & (0x01 | 0x08 | 0x20)) r.left = p.x;
  if (handle_ & (0x04 | 0x10 | 0x80)) r.right = p.x;
  if (handle_ & (0x01 | 0x02 | 0x04)) r.top = p.y;
  if (handle_ & (0x20 | 0x40 | 0x80)) r.bottom = p.y;
  // Lines, switches, current arrows and arcs keep the order of their two points.
  const int code = resized_ ? resized_->code : 0;
  if (code == kPrimLine || code == kPrimSwitch || code == kPrimCurrent || code == kPrimArc) return r;
  // Dragging an edge past the opposite one swaps them: a left edge at 10 taken to 70 on a box
  // ending at 50 gives 50 to 70.
  return NormalizeRect(r);
}

void ShapeArea::PaintGrid(QPainter& p) const {
  if (!g_shapeGridShown || !GridAvailable()) return;
  const QRect visible = p.clipBoundingRect().toAlignedRect().isEmpty() ? rect() : p.clipBoundingRect().toAlignedRect();
  const double step = 8 * zoom_;  // a grid step of 8 units in pixels
  p.setPen(QColor(200, 200, 200));
  if (zoom_ > 1) {
    // Small crosses at the grid points.
    const int first = static_cast<int>(std::floor(visible.left() / step)), last = static_cast<int>(visible.right() / step) + 1;
    // The range starts at or before the visible edge and ends one step beyond it, so crosses cut
    // by the edge are drawn too. At zoom 2 a step is 16 pixels, and rows 40 to 100 cover steps 2
    // to 7.
    const int top = static_cast<int>(std::floor(visible.top() / step)), bottom = static_cast<int>(visible.bottom() / step) + 1;
    for (int j = top; j <= bottom; ++j)
      for (int i = first; i <= last; ++i) {
        const QPoint c(static_cast<int>(std::lround(i * step)), static_cast<int>(std::lround(j * step)));
        p.drawLine(c - QPoint(3, 0), c + QPoint(3, 0));
        p.drawLine(c - QPoint(0, 3), c + QPoint(0, 3));
      }
  }
  // Dots every 8 pixels.
  p.setPen(QColor(150, 150, 150));
  // Starting at a multiple of 8 makes the dots of a partial repaint line up with those already on
  // the screen.
  for (int y = visible.top() / 8 * 8; y <= visible.bottom(); y += 8)
    for (int x = visible.left() / 8 * 8; x <= visible.right(); x += 8) p.drawPoint(x, y);
}

void ShapeArea::PaintArcEndHandles(QPainter& p) const {
  // A selected arc's start and end points are handles of their own, drawn round.
  p.setPen(QPen(QColor(0, 0, 192), 1));
  p.setBrush(QColor(0, 0, 192));
  const int r = std::max(2, static_cast<int>(std::lround(zoom_)));
  for (const ShapeEditPrimitive& node : list_) {
    // An arc's payload is a 16-byte box, then the start point at 16 and the end point at 24, 8
    // bytes each; a shorter one has no points to draw.
    if (node.code != kPrimArc || !node.IsSelected() || node.payload.size() < 32) continue;
    for (std::size_t at : {std::size_t{16}, std::size_t{24}})
      p.drawEllipse(ToPixel(GridPoint{ReadInt32(node.payload, at), ReadInt32(node.payload, at + 4)}), r, r);
  }
  p.setBrush(Qt::NoBrush);
}

void ShapeArea::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setClipRect(event->rect());
  p.fillRect(event->rect(), Qt::white);
  PaintGrid(p);
  // The shape's origin: a circle with a cross through it.
  p.setPen(QColor(255, 0, 0));
  const QPoint o = ToPixel({kShapeOrigin, kShapeOrigin});
  p.drawLine(o - QPoint(5, 0), o + QPoint(5, 0));
  p.drawLine(o - QPoint(0, 5), o + QPoint(0, 5));
  p.drawEllipse(o, 4, 4);
  {
    // The canvas zoom is drawing units per pixel; it scales the painter while it lives, so
    // the feedback below, in pixels, is drawn after it has gone.
    QtSchematicCanvas canvas(p, GridPoint{0, 0}, 1.0 / zoom_, QPointF(0, 0));
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
    painter.penColor = 0;  // black ink
    // Selected primitives show their handles.
    DrawPrimitiveRange(painter, list_.begin(), list_.end(), kShapeDraw | kShapeHandles, false, 0);
  }
  PaintArcEndHandles(p);
  if (!polygon_.empty()) {
    // The points clicked so far, and the rubber line to the mouse.
    p.setPen(QPen(Qt::black, 1));
    for (std::size_t i = 1; i < polygon_.size(); ++i) p.drawLine(ToPixel(polygon_[i - 1]), ToPixel(polygon_[i]));
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.drawLine(ToPixel(polygon_.back()), ToPixel(mouse_));
  }
  // The primitive itself is unchanged until the button is released, so the new box is shown as an
  // outline.
  if (resized_) {
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const GridRect r = ResizedRect();
    p.drawRect(QRect(ToPixel({r.left, r.top}), ToPixel({r.right, r.bottom})).normalized());
  }
  if (arcEnd_) {
    // The ray from the ellipse's centre through the dragged point.
    const GridRect box = NormalizeRect(ReadRect(arcEnd_->payload, 0));
    const std::size_t at = arcHandle_ == kArcStartHandle ? 16 : 24;
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.drawLine(ToPixel({(box.left + box.right) / 2, (box.top + box.bottom) / 2}),
               ToPixel({ReadInt32(arcEnd_->payload, at), ReadInt32(arcEnd_->payload, at + 4)}));
  }
  // With tool 0 the selected primitives themselves move during the drag, so an outline is needed
  // only for the drawing tools.
  if (dragging_ && tool_ != 0) {
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const QPoint a = ToPixel(start_), b = ToPixel(last_);
    if (tool_ == kPrimLine)
      p.drawLine(a, b);
    else
      p.drawRect(QRect(a, b).normalized());
  }
}

bool ShapeArea::IsPolygonTool() const { return tool_ == kPrimPolyClosed || tool_ == kPrimPolyOpen; }

void ShapeArea::CancelArcEndDrag() {
  if (!arcEnd_) return;
  // An arc end drag changes the arc as the mouse moves, so abandoning it means writing back the
  // payload saved at the press.
  arcEnd_->payload = arcKept_;
  arcEnd_ = nullptr;
  update();
}

namespace {
// Drags stay on the 750 x 750 drawing.
GridPoint ClampToDrawing(GridPoint p) {
  // Both limits are included: -5, 800 becomes 0, 750.
  return {std::clamp(p.x, 0, kDrawingSize), std::clamp(p.y, 0, kDrawingSize)};
}
}  // namespace

void ShapeArea::mousePressEvent(QMouseEvent* event) {
  setFocus();
  const QPoint pixel = event->position().toPoint();
  // Paste uses the last press as its target, and a new press starts the count of pastes again,
  // even when the press is otherwise ignored below.
  paste_.pressPixel = {pixel.x(), pixel.y()};
  paste_.count = 0;
  const GridPoint at = ToDrawing(pixel);
  if (!polygon_.empty()) {
    // A right-button press adds its point and ends the polygon; the left button adds its
    // point on release.
    if (event->button() == Qt::RightButton) {
      AddPolygonPoint(polygon_, Snapped(at));
      FinishPolygon();
    }
    return;
  }
  // A right-button press during a resize or an arc end drag ends it unapplied; any other
  // press while an operation runs is ignored.
  if (resized_ || arcEnd_) {
    if (event->button() == Qt::RightButton) {
      resized_ = nullptr;
      CancelArcEndDrag();
      update();
    }
    return;
  }
  if (panning_ || dragging_) return;
  // The right button pans whatever the tool; so does the left one with the Pan tool.
  if (event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && tool_ == kPanTool)) {
    panning_ = true;
    // Global coordinates are needed because panning scrolls this widget, which shifts its own
    // coordinates under a resting mouse.
    panLast_ = event->globalPosition().toPoint();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  buttonDown_ = true;
  if (tool_ == kPrimText) {
    // Placing a text or an included shape is complete with the press, so the button is no longer
    // counted as down when the callback runs.
    buttonDown_ = false;
    if (onPlaceText) onPlaceText(ClampToDrawing(at));
    return;
  }
  if (tool_ == kRootTool) {
    buttonDown_ = false;
    const ShapeRecord* shape = onChooseIncludedShape ? onChooseIncludedShape() : nullptr;
    if (shape) {
      const GridPoint p = Snapped(at);
      AddPayload(kPrimIncludedShape, MakeIncludePayload(p.x, p.y, 0, shape->name));
    }
    return;
  }
  if (tool_ == 0) {
    int handle = 0;
    ShapeEditPrimitive* hit = HitTestPrimitives(list_, at, &handle);
    // Tested before the general handle case below, which would also accept these two handles and
    // resize the arc instead.
    if (hit && hit->IsSelected() && (handle == kArcStartHandle || handle == kArcEndHandle)) {
      // The arc's start or end point follows the mouse; the arc alone stays selected.
      for (ShapeEditPrimitive& node : list_)
        if (&node != hit) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
      arcEnd_ = hit;
      arcHandle_ = handle;
      arcKept_ = hit->payload;
      update();
      return;
    }
    // A handle of a selected box resizes it.
    if (hit && hit->IsSelected() && handle != 0) {
      resized_ = hit;
      handle_ = handle;
      // Serves twice at release: to see whether the box really changed, and as the old box for
      // undo.
      keptBox_ = hit->bounds;
      start_ = last_ = Snapped(at);
      return;
    }
    // A press on an already selected primitive keeps the whole selection, so a group can be
    // dragged together. Elsewhere the old selection goes, unless Shift is held to add to it.
    if (!(event->modifiers() & Qt::ShiftModifier) && !(hit && hit->IsSelected()))
      for (ShapeEditPrimitive& node : list_) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
    if (hit) hit->flags |= kPrimSelected;
    start_ = last_ = Snapped(at);
    moved_ = {};
    dragging_ = hit != nullptr;
    update();
    StatesChanged();
    return;
  }
  start_ = last_ = mouse_ = Snapped(at);
  if (IsPolygonTool()) {
    // The first point is set on the press and further left clicks add theirs on release, so
    // pressing, dragging and releasing can already give the first side.
    polygon_.push_back(start_);
    setMouseTracking(true);
    update();
    return;
  }
  dragging_ = true;
}

void ShapeArea::mouseMoveEvent(QMouseEvent* event) {
  if (panning_) {
    // The drawing follows the mouse: the view scrolls by the mouse's movement backwards.
    const QPoint now = event->globalPosition().toPoint();
    // A mouse moved 10 pixels to the right asks for a scroll of -10, and the drawing goes along
    // with it.
    if (onScroll) onScroll(panLast_.x() - now.x(), panLast_.y() - now.y());
    panLast_ = now;
    return;
  }
  const GridPoint at = Snapped(ToDrawing(event->position().toPoint()));
  if (!polygon_.empty()) {
    mouse_ = at;
    update();
    return;
  }
  if (arcEnd_) {
    MoveArcEndPoint(*arcEnd_, arcHandle_, ClampToDrawing(at));
    update();
    return;
  }
  if (resized_) {
    last_ = at;
    update();
    return;
  }
  if (!dragging_) return;
  if (tool_ == 0) {
    // The step is the difference of two snapped points, so a primitive lying off the grid moves by
    // whole steps and keeps its offset from the grid. moved_ adds the steps up for undo.
    const int dx = at.x - last_.x, dy = at.y - last_.y;
    if (dx || dy) {
      for (ShapeEditPrimitive& node : list_)
        if (node.IsSelected()) OffsetShapePrimitive(node, dx, dy);
      moved_ = {moved_.x + dx, moved_.y + dy};
    }
  }
  last_ = at;
  update();
}

void ShapeArea::mouseReleaseEvent(QMouseEvent* event) {
  if (panning_) {
    // The pan goes on while either button is still held, so releasing one of two does not end it.
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) return;  // a button is still down
    panning_ = false;
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  buttonDown_ = false;
  if (!polygon_.empty()) {
    AddClickedPoint(Snapped(ToDrawing(event->position().toPoint())));
    return;
  }
  if (arcEnd_) {
    ShapeEditPrimitive* arc = arcEnd_;
    // Cleared before the callbacks run, so they find no drag in progress; the local pointer
    // finishes the work.
    arcEnd_ = nullptr;
    MoveArcEndPoint(*arc, arcHandle_, ClampToDrawing(Snapped(ToDrawing(event->position().toPoint()))));
    if (arc->payload != arcKept_) {
      RecordArcEndMove(undo_, arcKept_);
      Changed();
    }
    update();
    StatesChanged();
    return;
  }
  if (resized_) {
    last_ = Snapped(ToDrawing(event->position().toPoint()));
    // Must come before resized_ is cleared, because ResizedRect reads the primitive's code to
    // decide whether the edges may be reordered.
    const GridRect r = ResizedRect();
    ShapeEditPrimitive* node = resized_;
    resized_ = nullptr;
    // An unchanged box, or one that SetPrimitiveRect refuses, leaves no undo step and does not
    // report a change.
    if (!(r == keptBox_) && SetPrimitiveRect(*node, r)) {
      RecordShapeResize(undo_, keptBox_);
      Changed();
    }
    update();
    StatesChanged();
    return;
  }
  if (!dragging_) return;
  dragging_ = false;
  last_ = Snapped(ToDrawing(event->position().toPoint()));
  if (tool_ == 0) {
    // The move handler has already shifted the primitives, so only the total is recorded. A drag
    // of 8 right and 8 back sums to 0 and records nothing.
    if (moved_.x || moved_.y) {
      RecordShapeMove(undo_, moved_.x, moved_.y);
      Changed();
    }
    update();
    StatesChanged();
    return;
  }
  // Tested ahead of the check for an unmoved mouse, so a plain click is enough to place a motor.
  if (tool_ == kPrimMotor) {
    // A motor has one size: its box starts at the press.
    AddPrimitive(tool_, start_, GridPoint{start_.x + 48, start_.y + 40});
    return;
  }
  // A click without a drag would give a primitive of no size, so nothing is added.
  if (last_.x == start_.x && last_.y == start_.y) {
    update();
    return;
  }
  AddPrimitive(tool_, start_, last_);
}

void ShapeArea::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends a double click in place of the second press. Once the polygon is finished here, the
  // release that follows finds no operation open and adds no further point.
  if (!polygon_.empty()) {
    FinishPolygon();
    return;
  }
  // Only a selected primitive is edited.
  ShapeEditPrimitive* hit = HitTestPrimitives(list_, ToDrawing(event->position().toPoint()), nullptr);
  if (hit && hit->IsSelected() && onEditPrimitive) {
    // Ends the drag the first click may have begun, so the editing callback and the later release
    // do not treat it as a move.
    buttonDown_ = dragging_ = false;
    onEditPrimitive(*hit);
    return;
  }
  // Qt's default handler passes the event on to mousePressEvent, so a quick second click elsewhere
  // still acts as an ordinary press.
  QWidget::mouseDoubleClickEvent(event);
}

void ShapeArea::keyPressEvent(QKeyEvent* event) {
  // Delete with a modifier, like other keys, goes to the base class and can be handled further up.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    EditCommand(kShapeClearCommand);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qv
