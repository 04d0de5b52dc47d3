/*
 * Shows the selected panel's plot group in a small window over the full extent of its data, with a
 * rectangle around the part the main plot displays, and lets the mouse move or zoom the main plot
 * from there. Render borrows the document for this: it changes ranges and layout, paints into
 * image_, records mapping_ and region_, and puts the document back. The mouse handlers turn pixels
 * into axis values through mapping_, change the panels' ranges and have the source view redraw. A
 * static guarded pointer holds the open window for the functions that toggle, find and close it.
 */
#include "plot/ui/thumbnail_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/guarded_math.h"
#include "plot/plot_scales.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_painter.h"
#include "plot/value_mapping.h"
#include "platform/main_frame.h"

namespace qv {
namespace {

// A QPointer turns null by itself when the window is destroyed, so the callers need only test for
// null.
QPointer<ThumbnailWindow>& Thumbnail() {
  static QPointer<ThumbnailWindow> window;
  return window;
}

constexpr int kThumbnailWidth = 280, kThumbnailHeight = 150;

}  // namespace

// Places a window beside p inside w, on the side with more room, square with p's height where
// possible. QRect::right() is the last pixel inside, hence the + 1. With w 1920 wide from 0 and p
// at 100, 800 wide and 600 high, there are 1020 pixels to the right and 100 to the left, giving x
// = 900 and a width of 600.
QRect SmallPlotWindowPlacement(const QRect& w, const QRect& p, int rememberedWidth, int rememberedHeight) {
  const int roomRight = w.right() + 1 - (p.right() + 1), roomLeft = p.left() - w.left();
  const bool right = roomRight >= roomLeft;
  int x = right ? p.right() + 1 : w.left();
  const int wanted = p.height();
  int d = wanted;
  if (!right) d = std::min(d, roomLeft);
  d = std::min(d, w.right() + 1 - x);
  // When less than half the wanted width is left, the window overlaps p at the right edge of w
  // instead of becoming a sliver: with 120 pixels free of 600 wanted and w ending at 1920, x
  // becomes 1320.
  if (d < wanted / 2) {
    d = wanted;
    x = w.right() + 1 - d;
  }
  int width = d, height = p.height();
  // A remembered size counts only if both numbers are positive. It replaces the size but not the
  // position, and is still cut to fit w.
  if (rememberedWidth > 0 && rememberedHeight > 0) width = rememberedWidth, height = rememberedHeight;
  int top = p.top();
  width = std::min(width, w.right() + 1 - x);
  height = std::min(height, w.bottom() + 1 - top);
  return QRect(x, top, std::max(width, 1), std::max(height, 1));
}

// Either pointer may be null, in which case that measure is not remembered; otherwise the integers
// must outlive the window.
CPlotDlg::CPlotDlg(QWidget* parent, int* rememberedWidth, int* rememberedHeight)
    : QDialog(parent), rememberedWidth_(rememberedWidth), rememberedHeight_(rememberedHeight) {
  setModal(false);
}

// Stores the size and hides the window. It can be running inside the window's own closeEvent, so
// the deletion is left to the event loop.
void CPlotDlg::Close() {
  if (rememberedWidth_) *rememberedWidth_ = width();
  if (rememberedHeight_) *rememberedHeight_ = height();
  hide();
  deleteLater();
}

void CPlotDlg::closeEvent(QCloseEvent* event) {
  // Qt's own closing is declined, because Close() already hides the window and arranges its
  // deletion.
  event->ignore();
  Close();
}

// ---- Thumbnail

double ThumbnailWindow::Mapping::ToValue(int axis, double pixel) const {
  // The inverse of pixel = offset + scale * v, with 0 for a scale of zero. On a logarithmic axis v
  // is an exponent: offset 50, scale 100 and pixel 250 give v = 2, which is the value 2 on a
  // linear axis and 100 on a logarithmic one.
  const double v = scale[axis] == 0.0 ? 0.0 : (pixel - offset[axis]) / scale[axis];
  return linear[axis] ? v : SafePow10(v);
}

ThumbnailWindow::ThumbnailWindow(CG2DView& source)
    : CPlotDlg(MainFrame(), nullptr, nullptr), source_(&source) {
  setWindowTitle("Thumb Nail Plot");
  setWindowFlags(Qt::Tool);
  resize(kThumbnailWidth, kThumbnailHeight);
  // Move events then arrive only while a button is held, so mouseMoveEvent sees only drags.
  setMouseTracking(false);
}

void ThumbnailWindow::Refresh() {
  Render();
  update();
}

void ThumbnailWindow::Close() {
  // Cleared at once, because the window lives on until the event loop deletes it; a toggle in
  // between must open a new one.
  Thumbnail() = nullptr;
  if (source_) {
    // The window's place per analysis kind.
    CG2DDoc& doc = source_->Doc();
    const int kind = std::clamp(doc.windowAnalysisKind, 0, 3);
    const QRect g = geometry();
    // Right and bottom are stored one past the last pixel, so that width is right minus left: a
    // window at 100 that is 280 wide is stored as 100 and 380.
    doc.kindSettings[static_cast<std::size_t>(kind)].thumbnail = RectValue{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
  }
  CPlotDlg::Close();
}

void ThumbnailWindow::Render() {
  image_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  // Reset before the early returns below, so that without a source or a valid panel the mouse
  // handlers find no usable mapping.
  mapping_.valid = false;
  region_ = QRect();
  if (!source_) return;
  CG2DDoc& doc = source_->Doc();
  PlotCaches noCaches;
  PlotPainter background(doc, noCaches, PlotPaintOptions{});
  image_.fill(background.Color(background.WindowBackground()));
  if (doc.PanelCount() == 0 || doc.selectedPanel >= doc.PanelCount()) return;
  setWindowTitle(QString::fromStdString(doc.Panel(doc.selectedPanel).yText));
  const int group = doc.Panel(doc.selectedPanel).plotGroup;
  // What the thumbnail changes for its own layout, put back afterwards.
  struct Saved {
    PanelLayout layout;
    double low[2], high[2], span[2], step[2];
    int hidden;
    XYFormatPair formats;
  };
  // One entry per panel, at the panel's own index. From the first change below until the restoring
  // loop at the end there must be no return, or the main plot would keep the thumbnail's ranges.
  std::vector<Saved> saved;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const PlotPanel& p = doc.Panel(i);
    saved.push_back({p.layout, {p.low[0], p.low[1]}, {p.high[0], p.high[1]}, {p.span[0], p.span[1]},
                     {p.gridStep[0], p.gridStep[1]}, p.hidden, p.formats});
  }
  const int savedWords[4] = {doc.scaleMargin, doc.maxCharWidth, doc.lineHeight, doc.titleLines};
  // The group's data, mapped with the source's own mapping, widened by 10 pixels.
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  // Must run before any range is changed, since the extents are measured in the source's pixels.
  // Taking the minimum and maximum of both ends also covers reversed axes.
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const PlotPanel& p = doc.Panel(i);
    if (p.plotGroup != group || p.Skipped() || !p.layout.laidOut || p.lastPoint < 0) continue;
    for (double x : {p.dataExtent[kExtentXMin], p.dataExtent[kExtentXMax]}) {
      const double px = ValueToPixelExact(p, kAxisX, x);
      left = std::min(left, px), right = std::max(right, px);
    }
    // Digital panels count for the X extent only.
    if (p.digital) continue;
    for (double y : {p.dataExtent[kExtentYMin], p.dataExtent[kExtentYMax]}) {
      const double py = ValueToPixelExact(p, kAxisY, y);
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
  }
  // If no panel contributed, left is still 1e300 and right -1e300, and the ranges are left as they
  // are.
  const bool haveData = left <= right;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    if (p.plotGroup != group) {
      // Hides the other groups from this layout; the saved flag brings them back.
      p.hidden = 1;
      continue;
    }
    if (!haveData || !p.layout.laidOut || p.plotType != kPlotRectangular) continue;
    // A margin in pixels turned back into values works on linear and logarithmic axes alike.
    p.low[kAxisX] = PixelToValue(p, kAxisX, left - 10);
    p.high[kAxisX] = PixelToValue(p, kAxisX, right + 10);
    if (!p.digital && top <= bottom) {
      // Pixel rows grow downwards, so the low end comes from the bottom edge and the high end from
      // the top.
      p.low[kAxisY] = PixelToValue(p, kAxisY, bottom + 10);
      p.high[kAxisY] = PixelToValue(p, kAxisY, top - 10);
    }
  }
  PlotCaches caches;
  PlotPaintOptions options;
  options.drawRect = RectValue{0, 0, image_.width(), image_.height()};
  options.thumbnail = true;
  options.runActive = true;  // nothing of this layout is cached
  PlotPainter painter(doc, caches, options);
  // Layout writes into the panels and into the document's text measures, which is why both were
  // saved above.
  painter.Layout();
  QPainter q(&image_);
  painter.DrawAll(q);
  // The mapping of the group and the source's visible region in it.
  int first = -1, lastAnalog = -1;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const PlotPanel& p = doc.Panel(i);
    if (p.plotGroup != group || p.Skipped()) continue;
    // The X mapping comes from the group's first panel that is not skipped, the Y mapping from its
    // last analog one.
    if (first < 0) first = i;
    if (!p.digital) lastAnalog = i;
  }
  if (first >= 0) {
    const PlotPanel& fx = doc.Panel(first);
    mapping_.offset[0] = fx.layout.pixelOffset[0], mapping_.scale[0] = fx.layout.pixelScale[0], mapping_.linear[0] = fx.linear[0];
    const PlotPanel& fy = doc.Panel(lastAnalog >= 0 ? lastAnalog : first);
    mapping_.offset[1] = fy.layout.pixelOffset[1], mapping_.scale[1] = fy.layout.pixelScale[1], mapping_.linear[1] = fy.linear[1];
    mapping_.valid = fx.layout.laidOut;
    // The visible range has to come from the saved values; the panels themselves hold the widened
    // range at this point.
    const Saved& s = saved[static_cast<std::size_t>(doc.selectedPanel)];
    const int x1 = ValueToPixel(fx, kAxisX, s.low[0]), x2 = ValueToPixel(fx, kAxisX, s.high[0]);
    // A group without analog panels has no Y range to mark, so the rectangle takes the full
    // height.
    int y1 = 0, y2 = image_.height() - 1;
    if (lastAnalog >= 0) {
      const Saved& sy = saved[static_cast<std::size_t>(lastAnalog)];
      y1 = ValueToPixel(fy, kAxisY, sy.high[1]);
      y2 = ValueToPixel(fy, kAxisY, sy.low[1]);
    }
    region_ = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    q.setPen(QPen(painter.Color(doc.plotColors.gridColor), 1));
    q.setBrush(Qt::NoBrush);
    q.drawRect(region_);
  }
  q.end();
  // Puts back every panel, including those of other groups, whose hidden flag was changed.
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    const Saved& s = saved[static_cast<std::size_t>(i)];
    p.layout = s.layout;
    for (int a = 0; a < 2; ++a) p.low[a] = s.low[a], p.high[a] = s.high[a], p.span[a] = s.span[a], p.gridStep[a] = s.step[a];
    p.hidden = s.hidden;
    p.formats = s.formats;
  }
  doc.scaleMargin = savedWords[0], doc.maxCharWidth = savedWords[1], doc.lineHeight = savedWords[2], doc.titleLines = savedWords[3];
}

void ThumbnailWindow::paintEvent(QPaintEvent*) {
  // After a resize the image no longer fits and is rendered anew here. The zoom frame is drawn
  // over the finished image, so dragging it costs no new rendering.
  if (image_.size() != size()) Render();
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
  if (zooming_) {
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(QRect(dragStart_, dragLast_).normalized());
  }
}

void ThumbnailWindow::mousePressEvent(QMouseEvent* event) {
  dragStart_ = dragLast_ = event->position().toPoint();
  // A press inside the rectangle moves it; a press elsewhere starts a zoom frame.
  if (region_.contains(dragStart_)) dragging_ = true;
  else zooming_ = true;
}

void ThumbnailWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (zooming_) {
    dragLast_ = point;
    update();
    return;
  }
  if (!dragging_ || !source_ || !mapping_.valid) return;
  // The region moves with the mouse; the main plot's spans stay.
  CG2DDoc& doc = source_->Doc();
  const QRect moved = region_.translated(point - dragLast_);
  const double dx = mapping_.ToValue(0, moved.left()) - mapping_.ToValue(0, region_.left());
  const double dy = mapping_.ToValue(1, moved.top()) - mapping_.ToValue(1, region_.top());
  const int group = doc.Panel(doc.selectedPanel).plotGroup;
  for (int i : doc.GroupPanels(group)) {
    PlotPanel& p = doc.Panel(i);
    // Both ends get the same shift, so the range keeps its width. On a linear axis with 2 pixels
    // per unit, a move of 10 pixels adds 5 to each end.
    if (doc.plotFlags.enableXScaling) p.low[kAxisX] += dx, p.high[kAxisX] += dx;
    if (doc.plotFlags.enableYScaling && !p.digital) p.low[kAxisY] += dy, p.high[kAxisY] += dy;
    for (int a = 0; a < 2; ++a) p.span[a] = p.high[a] - p.low[a];
  }
  if (doc.plotFlags.keepXScalesSame) SyncXScales(doc, doc.selectedPanel);
  // The next event measures its step from here, not from where the drag began.
  dragLast_ = point;
  source_->Redraw();
}

void ThumbnailWindow::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A click without movement is no zoom.
  if (zooming_ && source_ && mapping_.valid && point != dragStart_) {
    CG2DDoc& doc = source_->Doc();
    const int group = doc.Panel(doc.selectedPanel).plotGroup;
    for (int i : doc.GroupPanels(group)) {
      PlotPanel& p = doc.Panel(i);
      for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        if ((axis == kAxisX ? !doc.plotFlags.enableXScaling : !doc.plotFlags.enableYScaling) || (axis == kAxisY && p.digital)) continue;
        // The frame may be drawn in any direction, so the axis's own direction is noted first and
        // restored after the new range is set.
        const bool ascending = p.low[axis] < p.high[axis];
        const double a = mapping_.ToValue(axis, axis == kAxisX ? dragStart_.x() : dragStart_.y());
        const double b = mapping_.ToValue(axis, axis == kAxisX ? point.x() : point.y());
        // An axis on which the frame has no extent keeps its range: a purely horizontal drag zooms
        // X only.
        if (a != b && SetAxisRange(p, axis, a, b)) RestoreOrientation(p, axis, ascending);
      }
    }
    source_->Redraw();
  }
  dragging_ = zooming_ = false;
  Refresh();
}

ThumbnailWindow* OpenThumbnail() { return Thumbnail().data(); }

void ToggleThumbnail(CG2DView& view) {
  if (ThumbnailWindow* open = Thumbnail().data()) {
    open->Close();
    return;
  }
  auto* window = new ThumbnailWindow(view);
  Thumbnail() = window;
  CG2DDoc& doc = view.Doc();
  const RectValue remembered = doc.kindSettings[static_cast<std::size_t>(std::clamp(doc.windowAnalysisKind, 0, 3))].thumbnail;
  // Equal left and right mean that no place has been stored for this analysis kind.
  if (remembered.left != remembered.right) {
    window->setGeometry(remembered.left, remembered.top, remembered.right - remembered.left, remembered.bottom - remembered.top);
    window->show();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The top right corner of the work area, frame included (known once shown).
    window->show();
    const QRect work = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    window->move(work.right() + 1 - frame.width() + (window->x() - frame.x()), work.top() + (window->y() - frame.y()));
  }
  window->show();
  // Rendered last, when the window has its final size.
  window->Refresh();
}

void CloseThumbnail() {
  if (ThumbnailWindow* open = Thumbnail().data()) open->Close();
}

}  // namespace qv
