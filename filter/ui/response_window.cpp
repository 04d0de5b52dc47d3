// The designer's response windows: Bode (gain, phase and group delay of the designed
// transfer function over a logarithmic sweep), impulse and step response, each drawn by a
// small plot of its own.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "filter/design_entry.h"
#include "filter/ui/filter_sheet.h"
#include "filter/ui/plot_axis_ticks.h"

namespace qv {
namespace {

// Indexed by the window's kind, as g_placement is, so the order must follow the kind numbers.
const char* const kCaptions[] = {"Bode Plot", "Impulse Response Plot", "Step Response Plot"};
const QColor kCurveColours[] = {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 128, 0)};

// A static placement per kind: where the window was when it last closed.
QRect g_placement[3];

}  // namespace

// A NaN cursorX_ means that no cursor is placed. Painting, the keys and CursorValue test for it
// with isnan, so no separate flag has to be kept in step.
FilterPlotWidget::FilterPlotWidget(QWidget* parent)
    : QWidget(parent), cursorX_(std::numeric_limits<double>::quiet_NaN()) {
  setMinimumSize(360, 240);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);  // the cursor keys
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

// An empty set of curves or an empty first curve drops the cursor, because the cursor lives on the
// first curve's points.
void FilterPlotWidget::SetCurves(std::vector<Curve> curves, bool logX) {
  curves_ = std::move(curves);
  logX_ = logX;
  // A cursor stays at its X across a recalculation, on the new curve's nearest point.
  if (!std::isnan(cursorX_) && !curves_.empty() && !curves_.front().x.empty()) {
    // The binary search needs ascending X. It gives the first point at or past the old cursor; a
    // cursor beyond the new range gives the end position, which the clamp turns into the last
    // point.
    const std::vector<double>& x = curves_.front().x;
    const auto at = std::lower_bound(x.begin(), x.end(), cursorX_);
    PlaceCursor(static_cast<std::size_t>(std::min<long>(at - x.begin(), static_cast<long>(x.size()) - 1)));
  } else {
    cursorX_ = std::numeric_limits<double>::quiet_NaN();
  }
  update();
}

// Axis position of an X: its power of ten on a logarithmic axis, so 1000 becomes 3. The floor of
// 1e-300 keeps log10 finite for zero and negative input.
double FilterPlotWidget::AxisValue(double x) const { return logX_ ? std::log10(std::max(x, 1e-300)) : x; }

// Uses the area and axis limits stored by the last paintEvent, so clicks are measured against what
// is on the screen. With the area starting at 50, 300 wide, and a logarithmic axis from 1 to 1000,
// X = 10 falls at 50 + 1/3 * 300 = 150.
double FilterPlotWidget::XPixel(double x) const {
  return areaLeft_ + (AxisValue(x) - axisLow_) / (axisHigh_ - axisLow_) * areaWidth_;
}

// The first curve must have at least one point, otherwise size() - 1 wraps round; callers check
// this. The index and the X are set together and must stay a pair.
void FilterPlotWidget::PlaceCursor(std::size_t point) {
  const std::vector<double>& x = curves_.front().x;
  cursorPoint_ = std::min(point, x.size() - 1);
  cursorX_ = x[cursorPoint_];
  update();
}

// Curves may start at different points, so the cursor's index is no use for the others and the
// value is looked up by X. It is interpolated along the axis as drawn: between 0 dB at 10 Hz and
// -40 dB at 1000 Hz, a cursor at 100 Hz has u = 0.5 and reads -20 dB.
double FilterPlotWidget::CursorValue(std::size_t index) const {
  if (std::isnan(cursorX_) || index >= curves_.size()) return std::numeric_limits<double>::quiet_NaN();
  const Curve& c = curves_[index];
  if (c.x.empty()) return std::numeric_limits<double>::quiet_NaN();
  const auto at = std::lower_bound(c.x.begin(), c.x.end(), cursorX_);
  // At or outside a curve's ends its end value is held, which also keeps i - 1 below from going
  // under zero.
  if (at == c.x.begin()) return c.y.front();
  if (at == c.x.end()) return c.y.back();
  const std::size_t i = static_cast<std::size_t>(at - c.x.begin());
  const double u = (AxisValue(cursorX_) - AxisValue(c.x[i - 1])) / (AxisValue(c.x[i]) - AxisValue(c.x[i - 1]));
  return c.y[i - 1] + u * (c.y[i] - c.y[i - 1]);
}

void FilterPlotWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || curves_.empty() || curves_.front().x.empty()) return;
  // The point of the first curve nearest the click.
  const std::vector<double>& x = curves_.front().x;
  std::size_t nearest = 0;
  // Distance is taken in pixels, not in X, so nearness is what the user sees: on a logarithmic
  // axis a click at 40 Hz is nearer to 100 Hz than to 10 Hz. On a tie the earlier point wins.
  double best = 1e300;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double distance = std::abs(XPixel(x[i]) - event->position().x());
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  PlaceCursor(nearest);
}

void FilterPlotWidget::keyPressEvent(QKeyEvent* event) {
  if (curves_.empty() || curves_.front().x.empty()) return QWidget::keyPressEvent(event);
  const std::size_t last = curves_.front().x.size() - 1;
  const bool placed = !std::isnan(cursorX_);
  switch (event->key()) {
    // Without a cursor, Left and Right both start at the first point; with one they stop at the
    // ends instead of wrapping.
    case Qt::Key_Left: PlaceCursor(placed && cursorPoint_ > 0 ? cursorPoint_ - 1 : 0); break;
    case Qt::Key_Right: PlaceCursor(placed ? std::min(cursorPoint_ + 1, last) : 0); break;
    case Qt::Key_Home: PlaceCursor(0); break;
    case Qt::Key_End: PlaceCursor(last); break;
    // Other keys go to the base class, which ignores them so that they reach the dialog, Escape
    // among them.
    default: QWidget::keyPressEvent(event); return;
  }
}

// Works in two passes over the bands, one band per curve group. The first finds the ranges and Y
// labels, from which the left margin and the shared X axis follow; the second draws. XPixel is
// valid for this paint only once the area and axis members are set between the two.
void FilterPlotWidget::paintEvent(QPaintEvent*) {
  ++repaints;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  xLabels_.clear();
  yLabels_.clear();
  int groups = 0;
  // Groups count from 1, so the highest number is the count of bands and 0 means there is nothing
  // to draw.
  for (const Curve& c : curves_) groups = std::max(groups, c.group);
  if (groups == 0) return;
  const QFontMetrics metrics(font());
  const int lineHeight = metrics.height();
  const int top = 8, right = 14, bottom = 2 * lineHeight + 8;
  const double bandHeight = double(height() - top - bottom) / groups;
  // Each band's Y ticks first: the widest of the labels sets the left margin, so no label
  // is cut. A band has about one division per two text lines.
  struct Band {
    // The range starts inverted, so a band without a finite point keeps x1 below x0 and is
    // recognised as empty.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    AxisTicks ticks;
  };
  // One element more than there are groups, so that a group number is the index; element 0 stays
  // unused.
  std::vector<Band> bands(static_cast<std::size_t>(groups) + 1);
  double x0 = 1e300, x1 = -1e300;
  int labelWidth = 0;
  // With a band 200 pixels high and lines of 16, (200 - 8) / 32 gives 6 divisions.
  const int divisions = std::clamp(static_cast<int>((bandHeight - 8) / (2 * lineHeight)), 1, 8);
  for (int g = 1; g <= groups; ++g) {
    Band& b = bands[static_cast<std::size_t>(g)];
    for (const Curve& c : curves_) {
      if (c.group != g) continue;
      for (std::size_t i = 0; i < c.x.size(); ++i) {
        if (!std::isfinite(c.y[i])) continue;
        b.x0 = std::min(b.x0, c.x[i]);
        b.x1 = std::max(b.x1, c.x[i]);
        b.y0 = std::min(b.y0, c.y[i]);
        b.y1 = std::max(b.y1, c.y[i]);
      }
    }
    if (b.x1 <= b.x0) continue;
    x0 = std::min(x0, b.x0);
    x1 = std::max(x1, b.x1);
    // A flat curve has no height to scale by, and LinearTicks needs low < high. Widening by 1 each
    // way puts a constant 5 in the middle of 4 to 6.
    if (b.y1 - b.y0 < 1e-12 * std::max(1.0, std::abs(b.y1))) {
      b.y0 -= 1;
      b.y1 += 1;
    }
    b.ticks = LinearTicks(b.y0, b.y1, divisions);
    std::vector<std::string>& texts = yLabels_.emplace_back();
    const double step = b.ticks.major.size() > 1 ? b.ticks.major[1] - b.ticks.major[0] : 1;
    for (double v : b.ticks.major) {
      texts.push_back(TickText(v, step));
      labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(texts.back())));
    }
  }
  if (x1 <= x0) return;
  const int left = labelWidth + 8;
  // One X axis for every band: decades of the frequency, or steps of the time.
  const int xDivisions = std::max(2, (width() - left - right) / 70);
  const AxisTicks xTicks = logX_ ? DecadeTicks(x0, x1, xDivisions) : LinearTicks(x0, x1, xDivisions);
  areaLeft_ = left;
  areaWidth_ = width() - left - right;
  // A linear axis runs to the widened whole steps, while a logarithmic one ends exactly at the
  // data, since only its inner decades are marked.
  axisLow_ = AxisValue(logX_ ? x0 : xTicks.low);
  axisHigh_ = AxisValue(logX_ ? x1 : xTicks.high);
  const double xStep = xTicks.major.size() > 1 ? xTicks.major[1] - xTicks.major[0] : x1 - x0;
  const QColor gridColour(200, 200, 200), minorColour(230, 230, 230);
  const bool cursorShown = !std::isnan(cursorX_);
  int bandIndex = 0;
  for (int g = 1; g <= groups; ++g) {
    const QRectF area(left, top + (g - 1) * bandHeight + 4, areaWidth_, bandHeight - 8);
    const Band& b = bands[static_cast<std::size_t>(g)];
    // Must be the same test as in the first pass: skipped bands have no entry in yLabels_, and
    // bandIndex counts only the drawn ones.
    if (b.x1 <= b.x0) continue;
    const double y0 = b.ticks.low, y1 = b.ticks.high;
    // Pixels grow downwards, so the lowest tick lies on the area's bottom edge.
    auto yPixel = [&](double y) { return area.bottom() - (y - y0) / (y1 - y0) * area.height(); };
    for (double v : xTicks.minor) {
      p.setPen(minorColour);
      p.drawLine(QPointF(XPixel(v), area.top()), QPointF(XPixel(v), area.bottom()));
    }
    p.setPen(gridColour);
    for (double v : xTicks.major) p.drawLine(QPointF(XPixel(v), area.top()), QPointF(XPixel(v), area.bottom()));
    const std::vector<std::string>& texts = yLabels_[static_cast<std::size_t>(bandIndex++)];
    for (std::size_t k = 0; k < b.ticks.major.size(); ++k) {
      const double fy = yPixel(b.ticks.major[k]);
      p.setPen(gridColour);
      p.drawLine(QPointF(area.left(), fy), QPointF(area.right(), fy));
      p.setPen(Qt::black);
      // Centred on its line, but within the plot's height: the labels at the ends of
      // stacked plots would run into each other.
      const double labelTop = std::clamp(fy - lineHeight / 2.0, area.top() - 2, area.bottom() - lineHeight + 2);
      p.drawText(QRectF(0, labelTop, left - 4, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                 QString::fromStdString(texts[k]));
    }
    p.setPen(Qt::black);
    p.drawRect(area);
    p.save();
    p.setClipRect(area);
    int colour = 0;
    for (std::size_t ci = 0; ci < curves_.size(); ++ci) {
      const Curve& c = curves_[ci];
      if (c.group != g) continue;
      QPainterPath path;
      bool started = false;
      for (std::size_t i = 0; i < c.x.size(); ++i) {
        // A point that is not finite is left out, and the line runs straight from the last finite
        // point to the next.
        if (!std::isfinite(c.y[i])) continue;
        const QPointF point(XPixel(c.x[i]), yPixel(c.y[i]));
        if (started) path.lineTo(point);
        else path.moveTo(point);
        started = true;
      }
      // The colour count starts again in each band, so curves in separate plots all take the first
      // colour; a fourth curve in one band would repeat it.
      const QColor& ink = kCurveColours[colour % 3];
      p.setPen(QPen(ink, 1.5));
      p.drawPath(path);
      // The name, and with a cursor the curve's value there.
      QString name = QString::fromStdString(c.name);
      if (cursorShown) name += " = " + QString::fromStdString(TickText(CursorValue(ci), 1e-3 * (y1 - y0)));
      const QPointF at(area.left() + 6, area.top() + 4 + lineHeight * (colour + 1) - metrics.descent());
      // The white box keeps the name readable over the grid and the curves drawn so far.
      p.fillRect(QRectF(at.x() - 2, at.y() - metrics.ascent(), metrics.horizontalAdvance(name) + 4, lineHeight),
                 Qt::white);
      p.drawText(at, name);
      ++colour;
    }
    p.restore();
    if (cursorShown) {
      p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
      p.drawLine(QPointF(XPixel(cursorX_), area.top()), QPointF(XPixel(cursorX_), area.bottom()));
    }
    if (g == groups) {
      p.setPen(Qt::black);
      for (double v : xTicks.major) {
        const QString text = QString::fromStdString(TickText(v, xStep));
        xLabels_.push_back(text.toStdString());
        const double half = metrics.horizontalAdvance(text) / 2.0 + 1;
        // Keeps the end labels inside the widget: in a width of 400, a label with half width 15
        // centred at 396 moves to 385.
        const double cx = std::clamp(XPixel(v), half, width() - half);
        p.drawText(QRectF(cx - half, area.bottom() + 3, 2 * half, lineHeight), Qt::AlignCenter, text);
      }
      QString title = logX_ ? "F (Hz)" : "T (s)";
      if (cursorShown) title += "    cursor " + QString::fromStdString(TickText(cursorX_, 1e-3 * std::abs(cursorX_)));
      p.drawText(QRectF(area.left(), area.bottom() + 3 + lineHeight, area.width(), lineHeight), Qt::AlignHCenter,
                 title);
    }
  }
}

// The kind must be 0 to 2, as it indexes the captions and placements. The window is a child of the
// sheet and deletes itself on closing.
FilterResponseWindow::FilterResponseWindow(CFilterSheet& sheet, int kind)
    : QDialog(&sheet), sheet_(sheet), kind_(kind), plot_(new FilterPlotWidget(this)) {
  setWindowTitle(kCaptions[kind]);
  setObjectName(kCaptions[kind]);
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(plot_);
  const QRect& placed = g_placement[kind];
  // A placement not yet stored is a default QRect, which is invalid, so the first window of a kind
  // gets the default size.
  if (placed.isValid()) setGeometry(placed);
  else resize(420, 300);
}

void FilterResponseWindow::closeEvent(QCloseEvent* event) {
  g_placement[kind_] = geometry();
  // The sheet has to drop its record of this window here, because WA_DeleteOnClose destroys the
  // window after the close is accepted.
  sheet_.ForgetResponseWindow(kind_);
  QDialog::closeEvent(event);
}

void FilterResponseWindow::ComputePlotData() {
  CFilterDesigner& d = sheet_.Designer();
  std::vector<FilterPlotWidget::Curve> curves;
  if (kind_ == kFilterPlotBode) {
    // Cleared first, so results of an earlier calculation do not remain when no curve is chosen.
    columns_ = {};
    const int chosen = d.plotGain + d.plotPhase + d.plotGroupDelay;
    if (chosen > 0 && ComputeFilterResponse(d, d.dataPoints, columns_) == kMsgOk) {
      int group = 0;
      auto add = [&](const char* name, const std::vector<double>& y, std::size_t first) {
        FilterPlotWidget::Curve c;
        c.name = name;
        c.x.assign(columns_.frequency.begin() + static_cast<long>(first), columns_.frequency.end());
        c.y.assign(y.begin() + static_cast<long>(first), y.end());
        // With separate plots each curve added opens the next band: gain and delay alone get
        // groups 1 and 2. Otherwise all share band 1.
        c.group = d.separatePlots ? ++group : 1;
        curves.push_back(std::move(c));
      };
      // Phase and delay start at point 1: point 0 has nothing to unwrap or differentiate against.
      if (d.plotGain) add("Gain (dB)", columns_.gainDb, 0);
      if (d.plotPhase) add("Phase (deg)", columns_.phaseDeg, 1);
      if (d.plotGroupDelay) add("Delay (sec)", columns_.delay, 1);
    }
    // Also reached when the calculation fails; the empty set then clears the plot instead of
    // leaving old curves.
    plot_->SetCurves(std::move(curves), true);
    return;
  }
  FilterTimeColumns time;
  if (ComputeFilterTimeResponse(d, d.dataPoints, kind_ == kFilterPlotStep, time) == kMsgOk) {
    FilterPlotWidget::Curve c;
    c.name = kind_ == kFilterPlotStep ? "V(OUT) step" : "V(OUT) impulse";
    // Copied, not moved, since the columns themselves are kept in timeColumns_ below.
    c.x = time.time;
    c.y = time.value;
    curves.push_back(std::move(c));
  }
  timeColumns_ = std::move(time);
  plot_->SetCurves(std::move(curves), false);
}

}  // namespace qv
