/*
 * Shows a computed surface grid as a 3D picture and turns mouse and keyboard input into changes of
 * the view. DrawSurface paints the title, walls, patches, contour lines and cursor read-out and
 * gives back the projection it used; the view keeps that with the painted image so that a later
 * click can be matched to a grid point. Input handlers change angles, switches or cursors in the
 * document and call Redraw, which marks the image stale; the next paint, Picture or PlaceCursorAt
 * rebuilds it. A right-button turn may also recompute the grid with fewer patches until the button
 * is released.
 */
#include "perf/ui/surface_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "perf/surface_contours.h"
#include "perf/surface_grid.h"
#include "perf/surface_scales.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/derived_properties.h"
#include "plot/run_state.h"
#include "platform/color_table.h"
#include "platform/font_conversions.h"

namespace qv {
namespace {

constexpr int kSurfacePropertiesCommand = 15678, kSurfaceCursorMode = 17577, kSurfaceSelectMode = 17561;
// The first is the time between two flashes, the second how long the marks stay away in each: 125
// of every 750 ms.
constexpr int kFlashPeriodMs = 750, kFlashOffMs = 125;
// A right-button turn computes at most this many patches a side.
constexpr int kTurnPatchLimit = 100;

QColor Color(int index) { return ColorTable::Get().Color(index); }

// The patch colour of a Y value: a spectrum from blue (low) to red (high), or a grey.
QColor PatchColor(const Graph3DWindow& w, const SurfaceGrid& g, double y) {
  const double span = g.yMax - g.yMin;
  // The value's place in the grid's range, from 0 to 1: with a range of 0 to 10, y = 2.5 gives
  // 0.25. A flat surface has no span to divide by and takes the middle colour.
  const double t = span > 0 ? std::clamp((y - g.yMin) / span, 0.0, 1.0) : 0.5;
  switch (w.colorScheme) {
    case 0: return Color(w.backgroundY);
    case 2: return QColor::fromHsvF(0, 0, 0.35 + 0.6 * t);
    case 3: return QColor::fromHsvF(0.66, 0.3 + 0.7 * t, 1.0);
    case 4: return QColor::fromHsvF(0.0, 0.3 + 0.7 * t, 1.0);
    case 5: return QColor::fromHsvF(0.33, 0.3 + 0.7 * t, 1.0);
    // Scheme 1 and unknown numbers give the spectrum. The hue falls from 0.66 (blue) at the bottom
    // through 0.33 (green) in the middle to 0 (red) at the top.
    default: return QColor::fromHsvF(0.66 * (1.0 - t), 0.9, 1.0);
  }
}

QPoint P(const SurfaceProjection& p, double x, double y, double z) {
  const ScreenPoint s = p.Project(x, y, z);
  return {s.x, s.y};
}

// The scales along the box: X and Z along the bottom edges nearest the viewer, Y along
// the leftmost upright edge; each text set outside the box, away from its centre.
void DrawScales(QPainter& painter, const SurfaceProjection& p, const SurfaceGrid& g, const Graph3DWindow& w, int viewFlags) {
  const double xl = g.low[0], xh = g.high[0], yl = g.low[1], yh = g.high[1], zl = g.low[2], zh = g.high[2];
  // The box's centre on the screen, as the mean of its eight projected corners. Both the direction
  // in which a label is pushed and the choice of the outer edges are measured from here.
  double cx = 0, cy = 0;
  for (double x : {xl, xh})
    for (double y : {yl, yh})
      for (double z : {zl, zh}) {
        const QPoint c = P(p, x, y, z);
        cx += c.x() / 8.0;
        cy += c.y() / 8.0;
      }
  const QFontMetrics metrics = painter.fontMetrics();
  // Boxes of the labels drawn so far. Since the axes are labelled in the order Y, X, Z, a Y label
  // keeps its place where it meets another.
  std::vector<QRect> drawn;
  auto label = [&](double x, double y, double z, const std::string& text) {
    const QPoint at = P(p, x, y, z);
    const QString t = QString::fromStdString(text);
    const int width = metrics.horizontalAdvance(t), height = metrics.height();
    double dx = at.x() - cx, dy = at.y() - cy;
    const double length = std::hypot(dx, dy);
    // A point practically on the centre has no usable direction; its label is set straight below.
    if (length < 1) dx = 0, dy = 1;
    else dx /= length, dy /= length;
    // Far enough out that the text's box clears the edge in that direction.
    const double reach = 0.5 * (std::fabs(dx) * width + std::fabs(dy) * height) + 4;
    const QPoint centre(at.x() + static_cast<int>(std::lround(dx * reach)), at.y() + static_cast<int>(std::lround(dy * reach)));
    const QRect box(centre.x() - width / 2 - 1, centre.y() - height / 2, width + 2, height);
    // Where two axes meet at a corner the later label gives way.
    for (const QRect& other : drawn)
      if (other.intersects(box)) return;
    drawn.push_back(box);
    painter.drawText(box, Qt::AlignCenter, t);
  };
  auto labels = [&](int axis) { return SurfaceScaleLabels(g.low[axis], g.high[axis], g.linear[axis] != 0, w.scaleFormats[axis], w.minorLog25 != 0,
                                                        (viewFlags & kSurfaceMinorLogBit) != 0); };
  // Of two edges, the one on the outline of the box: its middle lies farther from the
  // box's centre on the screen.
  auto outward = [&](QPoint a1, QPoint a2, QPoint b1, QPoint b2) {
    auto distance = [&](QPoint u, QPoint v) { return std::hypot(0.5 * (u.x() + v.x()) - cx, 0.5 * (u.y() + v.y()) - cy); };
    // On a tie the first edge wins, which for both calls below is the one at the low end.
    return distance(a1, a2) >= distance(b1, b2);
  };
  const bool contour = w.contour != 0;
  // Y along the leftmost upright edge, X and Z along the outer edges of the floor.
  if (!contour) {
    double bestX = xl, bestZ = zl;
    int leftmost = 0;
    bool first = true;
    for (double x : {xl, xh})
      for (double z : {zl, zh}) {
        // The sum of the screen x of the edge's two ends stands for its middle; halving it would
        // not change which edge is leftmost.
        const int sx = P(p, x, yl, z).x() + P(p, x, yh, z).x();
        if (first || sx < leftmost) bestX = x, bestZ = z, leftmost = sx, first = false;
      }
    for (const SurfaceScaleText& l : labels(1)) label(bestX, l.value, bestZ, l.text);
  }
  // The X scale runs along one of the two floor edges parallel to X, at the low or the high Z. The
  // Z scale below chooses between the low and the high X in the same way.
  const double zEdge = outward(P(p, xl, yl, zl), P(p, xh, yl, zl), P(p, xl, yl, zh), P(p, xh, yl, zh)) ? zl : zh;
  for (const SurfaceScaleText& l : labels(0)) label(l.value, yl, zEdge, l.text);
  const double xEdge = outward(P(p, xl, yl, zl), P(p, xl, yl, zh), P(p, xh, yl, zl), P(p, xh, yl, zh)) ? xl : xh;
  for (const SurfaceScaleText& l : labels(2)) label(xEdge, yl, l.value, l.text);
}

}  // namespace

void DrawSurface(QPainter& painter, const QRect& area, const SurfaceGrid& g, const Graph3DWindow& w,
                 const std::string& title, const SurfaceCursor* cursors, SurfaceProjection* used, int viewFlags) {
  painter.fillRect(area, Color(w.settings.windowBackground));
  painter.setFont(CreateFontFromSpec(w.settings.textFont));
  const int h = painter.fontMetrics().height();
  const QColor text = Color(w.settings.textFont.colour);
  painter.setPen(text);
  painter.drawText(QRect(area.left(), area.top(), area.width(), h + 2), Qt::AlignHCenter, QString::fromStdString(title));
  // Background and title are painted before this test, so a window without data still shows them.
  // The projection is not given back in that case, and the caller's old one stays.
  if (!g.HasData()) return;
  SurfaceProjection p;
  for (int a = 0; a < 3; ++a) p.low[a] = g.low[a], p.high[a] = g.high[a], p.linear[a] = g.linear[a];
  // Room for the scale texts beside the box.
  const int margin = area.width() / 20 + (w.scales ? painter.fontMetrics().horizontalAdvance("0000000") : 0);
  // The cursor table takes four lines under the box.
  const int width = std::max(area.width() - 2 * margin, 10),
            height = area.height() - (w.scales ? 8 : 6) * h - (cursors ? 4 * h : 0);
  p.Build(width, height, w.xRot, w.yRot, w.zRot, w.contour != 0);
  p.FitToArea(area.left() + margin, area.top() + 2 * h, width, std::max(height, 10));
  const double xl = g.low[0], xh = g.high[0], yl = g.low[1], yh = g.high[1], zl = g.low[2], zh = g.high[2];
  // One flag per axis for the wall at that axis's low end: walls marked 1 are drawn before the
  // patches, walls marked 0 after them, because those lie between the surface and the viewer.
  int facing[3];
  WallFacing(NormalizeAngle(w.xRot), NormalizeAngle(w.yRot), facing);
  // Wall k stands at right angles to axis k at its low end: first the X wall, then the floor, then
  // the Z wall. The corners go round the rectangle, so they can be drawn as a polygon directly.
  const double walls[3][4][3] = {{{xl, yl, zl}, {xl, yl, zh}, {xl, yh, zh}, {xl, yh, zl}},
                                 {{xl, yl, zl}, {xh, yl, zl}, {xh, yl, zh}, {xl, yl, zh}},
                                 {{xl, yl, zl}, {xl, yh, zl}, {xh, yh, zl}, {xh, yl, zl}}};
  const int fills[3] = {w.backgroundX, w.backgroundY, w.backgroundZ};
  auto drawWalls = [&](int side) {
    for (int k = 0; k < 3; ++k) {
      if (facing[k] != side) continue;
      QPolygon wall;
      for (const auto& c : walls[k]) wall << P(p, c[0], c[1], c[2]);
      painter.setPen(w.axes || w.grid ? QPen(Color(w.gridColor)) : QPen(Qt::NoPen));
      painter.setBrush(w.axisBackground ? QBrush(Color(fills[k])) : QBrush(Qt::NoBrush));
      painter.drawPolygon(wall);
      if (!w.grid) continue;
      // Grid lines across the wall: at each grid value of the two axes the wall spans,
      // from the low to the high end of the other one.
      painter.setPen(QPen(Color(w.gridColor), 1, Qt::DotLine));
      const double lows[3] = {xl, yl, zl}, highs[3] = {xh, yh, zh};
      for (int along = 0; along < 3; ++along) {
        if (along == k) continue;
        // The three axis numbers add up to 3, so this is the remaining one: on the floor (k = 1)
        // with along = 0, the lines run across axis 2.
        const int across = 3 - k - along;
        for (double v : SurfaceWallGridValues(lows[along], highs[along], g.linear[along] != 0, w.minorLog25 != 0,
                                              (viewFlags & kSurfaceMinorLogBit) != 0)) {
          // Both ends start at the low corner of the box, so the coordinate along axis k stays low
          // and the line lies in the wall.
          double from[3] = {xl, yl, zl}, to[3] = {xl, yl, zl};
          from[along] = to[along] = v;
          to[across] = highs[across];
          painter.drawLine(P(p, from[0], from[1], from[2]), P(p, to[0], to[1], to[2]));
        }
      }
    }
  };
  // Seen from above (contour mode) the walls would hide the map: they are left out.
  const bool contour = w.contour != 0;
  if (!contour) drawWalls(1);
  if (w.scales) DrawScales(painter, p, g, w, viewFlags);
  // The patches from the back to the front: rows from the Z end whose wall lies behind,
  // and in each row columns from the X end whose wall lies behind.
  const int columns = g.Columns();
  struct Patch {
    int k, j;
  };
  std::vector<Patch> patches;
  patches.reserve(static_cast<std::size_t>(g.patchesX * g.patchesZ));
  // Each grid point is projected once here, because inner points are corners of up to four
  // patches. Points without a valid value get an entry too, but no patch that touches them is
  // drawn.
  std::vector<QPoint> screen(g.y.size());
  for (int k = 0; k <= g.patchesZ; ++k)
    for (int j = 0; j < columns; ++j)
      screen[static_cast<std::size_t>(k * columns + j)] = P(p, g.x[static_cast<std::size_t>(j)], g.Y(k, j), g.z[static_cast<std::size_t>(k)]);
  int order[3];
  // The contour map is seen straight along Y whatever the stored angles are, so its drawing order
  // is taken from the fixed angles 90 and 0.
  WallFacing(contour ? 90.0 : NormalizeAngle(w.xRot), contour ? 0.0 : NormalizeAngle(w.yRot), order);
  for (int kk = 0; kk < g.patchesZ; ++kk)
    for (int jj = 0; jj < g.patchesX; ++jj) {
      // Turns the loop counter into a row or column counted from the far end. With four rows, kk =
      // 0 means row 0 if the wall at low Z lies behind, otherwise row 3. Later patches cover
      // earlier ones, which is what hides the parts of the surface that lie behind.
      const int k = order[2] ? kk : g.patchesZ - 1 - kk, j = order[0] ? jj : g.patchesX - 1 - jj;
      // One missing corner is enough to leave the patch out, which shows as a hole in the surface.
      if (!g.Valid(k, j) || !g.Valid(k, j + 1) || !g.Valid(k + 1, j) || !g.Valid(k + 1, j + 1)) continue;
      patches.push_back({k, j});
    }
  const QPen outline = w.isolines && !contour ? QPen(Color(w.wireGridColor)) : QPen(Qt::NoPen);
  painter.setPen(outline);
  for (const Patch& patch : patches) {
    const int k = patch.k, j = patch.j;
    // The corners are listed going round the cell; in row order the outline would cross itself.
    const QPoint corners[4] = {screen[static_cast<std::size_t>(k * columns + j)], screen[static_cast<std::size_t>(k * columns + j + 1)],
                               screen[static_cast<std::size_t>((k + 1) * columns + j + 1)],
                               screen[static_cast<std::size_t>((k + 1) * columns + j)]};
    // A patch has one flat colour, taken from the mean of its four corner values.
    const double y = 0.25 * (g.Y(k, j) + g.Y(k, j + 1) + g.Y(k + 1, j) + g.Y(k + 1, j + 1));
    painter.setBrush(PatchColor(w, g, y));
    painter.drawConvexPolygon(corners, 4);
  }
  if (!contour) {
    // Drawn last of the box so that the walls on the viewer's side cover the surface.
    drawWalls(0);
  } else if (w.isolines) {
    // The contour lines over the colour map, each level written once.
    painter.setPen(Color(w.wireGridColor));
    painter.setBrush(Qt::NoBrush);
    for (const ContourPiece& piece : ContourPieces(g)) {
      QPolygon line;
      for (const ContourPoint& c : piece.points) line << P(p, c.x, piece.level, c.z);
      painter.drawPolyline(line);
      if (!piece.labelled) continue;
      char text[32];
      // The format pads short numbers to six characters, so 2.5 comes out with three leading
      // spaces. They are trimmed, or the label would start to the right of the line's first point.
      std::snprintf(text, sizeof text, "%6.6g", piece.level);
      const QString label = QString::fromLatin1(text).trimmed();
      painter.drawText(QRect(line.first(), QSize(painter.fontMetrics().horizontalAdvance(label), h)),
                       Qt::AlignLeft | Qt::AlignTop, label);
    }
  }
  // Axis titles at the middle of the axis edges.
  painter.setPen(text);
  const QPoint tx = P(p, 0.5 * (xl + xh), yl, zl), ty = P(p, xl, 0.5 * (yl + yh), zl), tz = P(p, xl, yl, 0.5 * (zl + zh));
  painter.drawText(tx + QPoint(0, h), QString::fromStdString(g.titles[0]));
  painter.drawText(ty - QPoint(h, 0), QString::fromStdString(g.titles[1]));
  painter.drawText(tz + QPoint(0, h), QString::fromStdString(g.titles[2]));
  // Given back before the test for cursors, so the caller receives the projection for a picture
  // without marks as well.
  if (used) *used = p;
  if (!cursors) return;
  // The cursor marks: lines from each cursor's point to its neighbours along X and Z.
  for (int c = 0; c < 2; ++c) {
    double v[3];
    // A cursor without a value on this grid is passed over, and the other one is still drawn.
    if (!SurfaceCursorValues(g, cursors[c], v)) continue;
    const int row = cursors[c].row, column = cursors[c].column;
    // The first cursor's lines are 2 pixels wide, the second's 3, so they differ in more than
    // colour.
    painter.setPen(QPen(Color(c == 0 ? w.settings.cursorColorPrimary : w.settings.cursorColorSecondary), c + 2));
    const QPoint at = P(p, v[0], v[1], v[2]);
    auto toPoint = [&](int k, int j) {
      // At the border of the grid or beside a missing point the mark simply has fewer arms.
      if (k >= 0 && k <= g.patchesZ && j >= 0 && j <= g.patchesX && g.Valid(k, j))
        painter.drawLine(at, P(p, g.x[static_cast<std::size_t>(j)], g.Y(k, j), g.z[static_cast<std::size_t>(k)]));
    };
    toPoint(row, column - 1);
    toPoint(row, column + 1);
    toPoint(row - 1, column);
    toPoint(row + 1, column);
    painter.drawEllipse(at, 3, 3);
  }
  // The read-out table across the bottom: Left, Right, Delta, Slope per axis.
  const std::vector<SurfaceCursorRow> table = SurfaceCursorTable(g, w, cursors);
  if (table.empty()) return;
  painter.setPen(text);
  const int charWidth = painter.fontMetrics().maxWidth();
  // Five equal columns, the axis title and four values, with two character widths free on either
  // side: 1000 pixels and characters 20 wide give 920 / 5 = 184 each.
  const int column = std::max((area.width() - 4 * charWidth) / 5, 10);
  const int left = area.left() + 2 * charWidth, bottom = area.bottom();
  auto cell = [&](int index, int linesUp, const std::string& value, bool alignLeft) {
    painter.drawText(QRect(left + index * column, bottom - linesUp * h, column - charWidth / 2, h),
                     (alignLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, QString::fromStdString(value));
  };
  const char* headers[4] = {"Left", "Right", "Delta", "Slope"};
  for (int i = 0; i < 4; ++i) cell(i + 1, 5, headers[i], false);
  for (std::size_t r = 0; r < table.size(); ++r) {
    // Lines are counted upwards from the bottom: the headers stand at 5 and the rows follow at 4,
    // 3 and so on.
    const int up = 4 - static_cast<int>(r);
    cell(0, up, table[r].title, true);
    cell(1, up, table[r].left, false);
    cell(2, up, table[r].right, false);
    cell(3, up, table[r].delta, false);
    cell(4, up, table[r].slope, false);
  }
}

// Finds the grid point for a click by testing the projected cells. The projection must be the one
// the visible picture was drawn with, or the cells would not lie where the user sees them. Without
// a hit the result is false and out is unchanged.
bool SurfaceCursorAtPoint(const SurfaceProjection& p, const SurfaceGrid& g, QPoint click, SurfaceCursor& out) {
  if (!g.HasData()) return false;
  auto corner = [&](int k, int j) { return P(p, g.x[static_cast<std::size_t>(j)], g.Y(k, j), g.z[static_cast<std::size_t>(k)]); };
  // Brings a value to the scale in which depth is measured: itself on a linear axis, the logarithm
  // of its size on a logarithmic one. Zero has no logarithm and is put at -50.
  auto axis = [](double v, int linear) { return linear ? v : (v == 0.0 ? -50.0 : std::log10(std::fabs(v))); };
  bool found = false;
  double frontDepth = 0;
  for (int k = 0; k < g.patchesZ; ++k)
    for (int j = 0; j < g.patchesX; ++j) {
      // The same test as in drawing, so a hole in the surface cannot be hit.
      if (!g.Valid(k, j) || !g.Valid(k, j + 1) || !g.Valid(k + 1, j) || !g.Valid(k + 1, j + 1)) continue;
      const QPolygon cell({corner(k, j), corner(k, j + 1), corner(k + 1, j + 1), corner(k + 1, j)});
      if (!cell.containsPoint(click, Qt::OddEvenFill)) continue;
      // Of the cells over the click the one nearest the viewer (the least depth, drawn
      // last).
      const double cx = axis(0.5 * (g.x[static_cast<std::size_t>(j)] + g.x[static_cast<std::size_t>(j + 1)]), g.linear[0]);
      const double cy = axis(0.25 * (g.Y(k, j) + g.Y(k, j + 1) + g.Y(k + 1, j) + g.Y(k + 1, j + 1)), g.linear[1]);
      const double cz = axis(0.5 * (g.z[static_cast<std::size_t>(k)] + g.z[static_cast<std::size_t>(k + 1)]), g.linear[2]);
      // The third column of the projection matrix gives the distance along the line of sight. No
      // offset is needed, as the depths are only compared with each other.
      const double depth = cx * p.m[0][2] + cy * p.m[1][2] + cz * p.m[2][2];
      if (found && depth >= frontDepth) continue;
      found = true;
      frontDepth = depth;
      // The cell's corner nearest the click.
      const int corners[4][2] = {{k, j}, {k, j + 1}, {k + 1, j}, {k + 1, j + 1}};
      // Started afresh for each nearer cell, so out ends up with a corner of the front cell and
      // not with the closest corner of a hidden one.
      double best = -1;
      for (const auto& c : corners) {
        const QPoint d = corner(c[0], c[1]) - click;
        const double distance = std::hypot(d.x(), d.y());
        if (best < 0 || distance < best) best = distance, out = SurfaceCursor{c[0], c[1]};
      }
    }
  return found;
}

SurfaceView::SurfaceView(Surface3DDoc& document) : CMDIView(document), doc_(&document) {
  kind = kWindowGraph3D;
  // The arrow and letter keys need the keyboard focus, which the view takes by click or by Tab.
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
  connect(&flashTimer_, &QTimer::timeout, this, [this] { FlashCursorMarks(); });
  // The timer runs as long as the view lives. FlashCursorMarks checks the settings at each tick,
  // so switching Flash Cursor on or off needs no start or stop here.
  flashTimer_.start(kFlashPeriodMs);
}

void SurfaceView::FlashCursorMarks() {
  // Nothing flashes unless the option and Cursor mode are on and the view has the focus. While the
  // marks are already hidden a tick is passed over, so that two restore calls do not overlap.
  if (!doc_->record.flashCursor || !cursorMode_ || !hasFocus() || marksHidden_) return;
  // The marks go for an eighth of a second; the timer brings them back without holding
  // the program up meanwhile.
  marksHidden_ = true;
  Redraw();
  // Passing this as the context makes Qt drop the call if the view is destroyed in the meantime.
  QTimer::singleShot(kFlashOffMs, this, [this] {
    marksHidden_ = false;
    Redraw();
  });
}

void SurfaceView::SetMode(int modeId) {
  // SetCursorMode calls the base class's SetMode by its full name, so this does not come back here
  // in a loop.
  if (modeId == kSurfaceCursorMode || modeId == kSurfaceSelectMode) SetCursorMode(modeId == kSurfaceCursorMode);
  else CMDIView::SetMode(modeId);
}

void SurfaceView::Redraw() {
  // Only marks and schedules: several changes before the next paint cost a single rebuild. Code
  // that changes the record or the cursors must call this, otherwise the old image stays on the
  // screen.
  dirty_ = true;
  update();
}

void SurfaceView::Rebuild() {
  // At least one pixel each way, because a painter cannot open on an empty image.
  image_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  QPainter painter(&image_);
  DrawSurface(painter, image_.rect(), doc_->grid, doc_->record, doc_->Title(),
              cursorMode_ && !marksHidden_ ? doc_->cursors : nullptr, &projection_, doc_->viewFlags);
  dirty_ = false;
}

QImage SurfaceView::Picture() {
  // The same staleness test as in painting, so the picture is current even if the window has not
  // been painted since the last change.
  if (dirty_ || image_.size() != size()) Rebuild();
  return image_;
}

// Motion across turns about Y and motion down turns about X, both in degrees.
void SurfaceView::Rotate(double dx, double dy) {
  Graph3DWindow& w = doc_->record;
  w.yRot = NormalizeAngle(w.yRot + dx);
  w.xRot = NormalizeAngle(w.xRot + dy);
  Redraw();
}

void SurfaceView::paintEvent(QPaintEvent*) {
  if (dirty_ || image_.size() != size()) Rebuild();
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void SurfaceView::resizeEvent(QResizeEvent* event) {
  dirty_ = true;
  CMDIView::resizeEvent(event);
}

void SurfaceView::mousePressEvent(QMouseEvent* event) {
  last_ = event->position().toPoint();
  event->accept();
  // In Cursor mode a click places a cursor; with Ctrl held either button turns the view.
  rotating_ = !cursorMode_ || (event->modifiers() & Qt::ControlModifier);
  // The choice made at the press holds for the whole drag: mouseMoveEvent reads rotating_ and not
  // the keys, so releasing Ctrl on the way does not stop the turn.
  if (rotating_) {
    // A second press during a turn must not start it again: BeginRightTurn would then save the
    // reduced patch counts as if they were the user's.
    if (event->button() == Qt::RightButton && !rightTurning_) BeginRightTurn(last_);
    return;
  }
  if (event->button() == Qt::LeftButton) PlaceCursorAt(0, last_);
  else if (event->button() == Qt::RightButton) PlaceCursorAt(1, last_);
}

QPoint SurfaceView::DegreesAt(QPoint at) const {
  // The whole window stands for 360 degrees each way: in a window 720 pixels wide, x = 100 gives
  // 50 degrees. The lower limit of 1 keeps the divisors above zero.
  const double across = std::max(width(), 1) / 360.0, down = std::max(height(), 1) / 360.0;
  return QPoint(static_cast<int>(at.x() / across), static_cast<int>(at.y() / down));
}

void SurfaceView::BeginRightTurn(QPoint at) {
  rightTurning_ = true;
  lastDegrees_ = DegreesAt(at);
  // Large grids turn at a coarser grid; the release computes the whole one again.
  Graph3DWindow& w = doc_->record;
  // Saved before the reduction below; EndRightTurn writes them back.
  savedPatches_[0] = w.patchesX, savedPatches_[1] = w.patchesZ;
  if (w.patchesX > kTurnPatchLimit || w.patchesZ > kTurnPatchLimit) {
    // Each side is limited on its own: 200 by 40 patches turn as 100 by 40. Until the release the
    // record itself holds the reduced counts.
    w.patchesX = std::min(w.patchesX, kTurnPatchLimit);
    w.patchesZ = std::min(w.patchesZ, kTurnPatchLimit);
    gridReduced_ = true;
    doc_->Compute();
  }
}

void SurfaceView::EndRightTurn() {
  rightTurning_ = false;
  // A grid that was small enough was never recomputed, so it needs no second computation here.
  if (gridReduced_) {
    doc_->record.patchesX = savedPatches_[0], doc_->record.patchesZ = savedPatches_[1];
    gridReduced_ = false;
    doc_->Compute();
  }
  Redraw();
}

void SurfaceView::mouseReleaseEvent(QMouseEvent* event) {
  // Releases that do not end a right-button turn go to the base class.
  if (event->button() == Qt::RightButton && rightTurning_) {
    EndRightTurn();
    event->accept();
    return;
  }
  CMDIView::mouseReleaseEvent(event);
}

void SurfaceView::SetCursorMode(bool on) {
  // The base class is told the mode even if it is already set; the early return after it only
  // saves the redraw.
  CMDIView::SetMode(on ? kSurfaceCursorMode : kSurfaceSelectMode);
  if (on == cursorMode_) return;
  cursorMode_ = on;
  marksHidden_ = false;
  if (on) {
    // Cursors outside the grid (a new window, fewer patches) start at its two X ends.
    double v[3];
    // The array v is needed just for the call; what counts is whether the cursor has a value. A
    // cursor that has one stays where the user left it.
    if (!SurfaceCursorValues(doc_->grid, doc_->cursors[0], v)) doc_->cursors[0] = SurfaceCursor{0, 0};
    if (!SurfaceCursorValues(doc_->grid, doc_->cursors[1], v)) doc_->cursors[1] = SurfaceCursor{0, doc_->grid.patchesX};
  }
  Redraw();
}

bool SurfaceView::PlaceCursorAt(int cursor, QPoint at) {
  // The click is tested against projection_, so a stale image is rebuilt first; otherwise the
  // cells would be sought where they stood before the last change.
  if (dirty_ || image_.size() != size()) Rebuild();
  SurfaceCursor hit;
  // A click beside the surface leaves the cursor where it was.
  if (!SurfaceCursorAtPoint(projection_, doc_->grid, at, hit)) return false;
  doc_->cursors[cursor] = hit;
  Redraw();
  return true;
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event) {
  if (rightTurning_ && (event->buttons() & Qt::RightButton)) {
    // Vertical motion turns about X, horizontal about Y: a whole window a full turn.
    const QPoint degrees = DegreesAt(event->position().toPoint());
    Graph3DWindow& w = doc_->record;
    w.xRot = NormalizeAngle(w.xRot + (degrees.y() - lastDegrees_.y()));
    w.yRot = NormalizeAngle(w.yRot + (lastDegrees_.x() - degrees.x()));
    // DegreesAt rounds the position itself and not each step, so slow motion is not lost: at 2
    // pixels a degree, single-pixel moves add up to one degree on every second move.
    lastDegrees_ = degrees;
    Redraw();
    // Paints at once instead of waiting for the event loop, so the surface follows the mouse
    // during the turn.
    repaint();
    return;
  }
  if (!(event->buttons() & Qt::LeftButton) || !rotating_) return;
  const QPoint now = event->position().toPoint();
  const QPoint d = now - last_;
  last_ = now;
  // Half a degree a pixel.
  Rotate(d.x() * 0.5, d.y() * 0.5);
}

void SurfaceView::ShowProperties() {
  // During a run that is not paused the properties stay closed; a paused run allows them.
  if (PlotRun().g_runActive && !PlotRun().g_runPaused) return;
  RunDerivedProperties(*doc_, false, this);
  // Done whatever the sheet's outcome, since Apply may have changed the record before a Cancel
  // took it back.
  Redraw();
}

bool SurfaceView::HandleCommand(int id) {
  if (id == kSurfaceCursorMode || id == kSurfaceSelectMode) {
    SetCursorMode(id == kSurfaceCursorMode);
    return true;
  }
  if (id == kRestoreLimitScales) return ViewCommand(id);
  if (id == kSurfaceMinorLogGrids || id == kSurfaceMinorLogGrids25) {
    Graph3DWindow& w = doc_->record;
    if (id == kSurfaceMinorLogGrids) {
      doc_->viewFlags ^= kSurfaceMinorLogBit;
      // The two kinds of minor log grid exclude each other: switching one on switches the other
      // off, while switching it off leaves the other as it is. One is a bit in viewFlags, the
      // other a field of the record.
      if (doc_->viewFlags & kSurfaceMinorLogBit) w.minorLog25 = 0;
    } else {
      w.minorLog25 = !w.minorLog25;
      if (w.minorLog25) doc_->viewFlags &= ~kSurfaceMinorLogBit;
    }
    Redraw();
    return true;
  }
  // False tells the caller that the command is not one of this view's.
  if (id != kSurfacePropertiesCommand) return false;
  ShowProperties();
  return true;
}

int SurfaceView::CommandEnabled(int id) const {
  if (id == kSurfaceCursorMode || id == kSurfaceSelectMode) return doc_->grid.HasData() ? 1 : 0;
  if (id == kRestoreLimitScales) return 1;
  if (id == kSurfaceMinorLogGrids || id == kSurfaceMinorLogGrids25) return doc_->grid.HasData() ? 1 : 0;
  // The answer has three values: 1 enabled, 0 disabled, and -1 for a command this view does not
  // know.
  return id == kSurfacePropertiesCommand ? 1 : -1;
}

int SurfaceView::SwitchState(int id) const {
  if (id == kSurfaceMinorLogGrids) return (doc_->viewFlags & kSurfaceMinorLogBit) ? 1 : 0;
  if (id == kSurfaceMinorLogGrids25) return doc_->record.minorLog25 ? 1 : 0;
  return -1;
}

void SurfaceView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  ShowProperties();
}

bool SurfaceView::ViewCommand(int command) {
  Graph3DWindow& w = doc_->record;
  switch (command) {
    // The angles are left alone, so leaving the contour map brings back the earlier view.
    case kToggleContour: w.contour = !w.contour; break;
    // Looking along an axis sets the X and Y angles and leaves contour mode; the turn about Z
    // stays as it was.
    case kLookAlongX: w.xRot = 0, w.yRot = 90, w.contour = 0; break;
    case kLookAlongY: w.xRot = 90, w.yRot = 0, w.contour = 0; break;
    case kLookAlongZ: w.xRot = 0, w.yRot = 0, w.contour = 0; break;
    case kTurnXUp: w.xRot += 10; break;
    case kTurnYUp: w.yRot += 10; break;
    case kTurnZUp: w.zRot += 10; break;
    case kTurnXDown: w.xRot -= 10; break;
    case kTurnYDown: w.yRot -= 10; break;
    case kTurnZDown: w.zRot -= 10; break;
    case kRestoreLimitScales: w.xRot = 30, w.yRot = 30, w.zRot = 0; break;
    // Returns before the redraw, so a command that is not a view command changes nothing.
    default: return false;
  }
  // The steps above add or subtract without a limit, so all three angles are brought back to the
  // normal range here in one place.
  w.xRot = NormalizeAngle(w.xRot);
  w.yRot = NormalizeAngle(w.yRot);
  w.zRot = NormalizeAngle(w.zRot);
  Redraw();
  return true;
}

void SurfaceView::keyPressEvent(QKeyEvent* event) {
  // The letters of the view's keys: C contour; X, Y, Z look along an axis; Q, W, E turn
  // about X, Y, Z by +10 degrees and A, S, D by -10.
  static constexpr struct {
    int key;
    int command;
  } kLetters[] = {{Qt::Key_C, kToggleContour}, {Qt::Key_X, kLookAlongX}, {Qt::Key_Y, kLookAlongY},
                  {Qt::Key_Z, kLookAlongZ},    {Qt::Key_Q, kTurnXUp},    {Qt::Key_W, kTurnYUp},
                  {Qt::Key_E, kTurnZUp},       {Qt::Key_A, kTurnXDown},  {Qt::Key_S, kTurnYDown},
                  {Qt::Key_D, kTurnZDown}};
  // Keys of the numeric pad carry a modifier of their own; without it the pad's arrows and Home
  // act like the others.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // The letters count only without a modifier, which keeps E (turn about Z) apart from Ctrl+E
  // (leave Cursor mode) further down.
  if (modifiers == Qt::NoModifier)
    for (const auto& letter : kLetters)
      if (event->key() == letter.key && ViewCommand(letter.command)) return event->accept();
  if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Home && ViewCommand(kRestoreLimitScales))
    return event->accept();
  if (event->key() == Qt::Key_F8 && modifiers == Qt::NoModifier) return SetCursorMode(true), event->accept();
  if (event->key() == Qt::Key_E && modifiers == Qt::ControlModifier) return SetCursorMode(false), event->accept();
  if (cursorMode_) {
    // The arrows step a cursor over the grid: the left one, with Shift the right one.
    const int c = modifiers & Qt::ShiftModifier ? 1 : 0;
    int columns = 0, rows = 0;
    switch (event->key()) {
      case Qt::Key_Left: columns = -1; break;
      case Qt::Key_Right: columns = 1; break;
      // Up goes to the next higher row, that is along Z, and Left and Right move along X.
      case Qt::Key_Up: rows = 1; break;
      case Qt::Key_Down: rows = -1; break;
      default: break;
    }
    // In Cursor mode the arrows end here and do not turn the view; other keys go on to the switch
    // below.
    if (columns || rows) {
      doc_->cursors[c] = StepSurfaceCursor(doc_->grid, doc_->cursors[c], columns, rows);
      Redraw();
      return event->accept();
    }
  }
  // Outside Cursor mode an arrow turns the view by 5 degrees. A key that nobody here uses goes to
  // the base class and is not accepted by this method.
  switch (event->key()) {
    case Qt::Key_Left: Rotate(-5, 0); break;
    case Qt::Key_Right: Rotate(5, 0); break;
    case Qt::Key_Up: Rotate(0, -5); break;
    case Qt::Key_Down: Rotate(0, 5); break;
    default: CMDIView::keyPressEvent(event); return;
  }
  event->accept();
}

}  // namespace qv
