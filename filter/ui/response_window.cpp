// The designer's response windows: Bode (gain, phase and group delay of the designed
// transfer function over a logarithmic sweep), impulse and step response, each drawn by a
// small plot of its own.
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "filter/design_entry.h"
#include "filter/ui/filter_sheet.h"

namespace qv {
namespace {

const char* const kCaptions[] = {"Bode Plot", "Impulse Response Plot", "Step Response Plot"};
const QColor kCurveColours[] = {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 128, 0)};

// A static placement per kind: where the window was when it last closed.
QRect g_placement[3];

}  // namespace

FilterPlotWidget::FilterPlotWidget(QWidget* parent) : QWidget(parent) {
  setMinimumSize(360, 240);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

void FilterPlotWidget::SetCurves(std::vector<Curve> curves, bool logX) {
  curves_ = std::move(curves);
  logX_ = logX;
  update();
}

void FilterPlotWidget::paintEvent(QPaintEvent*) {
  ++repaints;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  int groups = 0;
  for (const Curve& c : curves_) groups = std::max(groups, c.group);
  if (groups == 0) return;
  auto xOf = [&](double x) { return logX_ ? std::log10(std::max(x, 1e-300)) : x; };
  // Each band's ranges first: the widest of the Y labels sets the left margin, so no
  // label is cut.
  struct Range {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    QString low, high;
  };
  std::vector<Range> ranges(static_cast<std::size_t>(groups) + 1);
  const QFontMetrics metrics(font());
  int labelWidth = 0;
  for (int g = 1; g <= groups; ++g) {
    Range& r = ranges[static_cast<std::size_t>(g)];
    for (const Curve& c : curves_) {
      if (c.group != g) continue;
      for (std::size_t i = 0; i < c.x.size(); ++i) {
        if (!std::isfinite(c.y[i])) continue;
        r.x0 = std::min(r.x0, xOf(c.x[i]));
        r.x1 = std::max(r.x1, xOf(c.x[i]));
        r.y0 = std::min(r.y0, c.y[i]);
        r.y1 = std::max(r.y1, c.y[i]);
      }
    }
    if (r.x1 <= r.x0) continue;
    if (r.y1 - r.y0 < 1e-12 * std::max(1.0, std::abs(r.y1))) {
      r.y0 -= 1;
      r.y1 += 1;
    }
    // A value that is zero within the span's rounding (a passband gain of -1e-6 dB) reads 0.
    const double span = r.y1 - r.y0;
    auto label = [span](double v) { return QString::number(std::abs(v) < 1e-6 * span ? 0.0 : v, 'g', 4); };
    r.low = label(r.y0);
    r.high = label(r.y1);
    labelWidth = std::max({labelWidth, metrics.horizontalAdvance(r.low), metrics.horizontalAdvance(r.high)});
  }
  const int left = labelWidth + 8, right = 10, top = 8, bottom = 22;
  const double bandHeight = double(height() - top - bottom) / groups;
  for (int g = 1; g <= groups; ++g) {
    const QRectF area(left, top + (g - 1) * bandHeight + 4, width() - left - right, bandHeight - 8);
    const Range& r = ranges[static_cast<std::size_t>(g)];
    const double x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    if (x1 <= x0) continue;
    p.setPen(Qt::black);
    p.drawRect(area);
    p.setPen(QColor(200, 200, 200));
    for (int k = 1; k < 4; ++k) {
      const double fy = area.top() + area.height() * k / 4;
      p.drawLine(QPointF(area.left(), fy), QPointF(area.right(), fy));
    }
    p.setPen(Qt::black);
    p.drawText(QRectF(0, area.top() - 2, left - 4, 14), Qt::AlignRight, r.high);
    p.drawText(QRectF(0, area.bottom() - 12, left - 4, 14), Qt::AlignRight, r.low);
    int colour = 0;
    for (const Curve& c : curves_) {
      if (c.group != g) continue;
      QPainterPath path;
      bool started = false;
      for (std::size_t i = 0; i < c.x.size(); ++i) {
        if (!std::isfinite(c.y[i])) continue;
        const QPointF point(area.left() + (xOf(c.x[i]) - x0) / (x1 - x0) * area.width(),
                            area.bottom() - (c.y[i] - y0) / (y1 - y0) * area.height());
        if (started) path.lineTo(point);
        else path.moveTo(point);
        started = true;
      }
      p.setPen(QPen(kCurveColours[colour % 3], 1.5));
      p.drawPath(path);
      p.drawText(QPointF(area.left() + 6, area.top() + 14 + 14 * colour), QString::fromStdString(c.name));
      ++colour;
    }
    if (g == groups) {
      const QString lo = logX_ ? QString::number(std::pow(10, x0), 'g', 4) : QString::number(x0, 'g', 4);
      const QString hi = logX_ ? QString::number(std::pow(10, x1), 'g', 4) : QString::number(x1, 'g', 4);
      p.drawText(QRectF(area.left(), area.bottom() + 4, 100, 14), Qt::AlignLeft, lo);
      p.drawText(QRectF(area.right() - 100, area.bottom() + 4, 100, 14), Qt::AlignRight, hi);
      p.drawText(QRectF(area.left(), area.bottom() + 4, area.width(), 14), Qt::AlignHCenter,
                 logX_ ? "F (Hz)" : "T (s)");
    }
  }
}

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
  if (placed.isValid()) setGeometry(placed);
  else resize(420, 300);
}

void FilterResponseWindow::closeEvent(QCloseEvent* event) {
  g_placement[kind_] = geometry();
  sheet_.ForgetResponseWindow(kind_);
  QDialog::closeEvent(event);
}

void FilterResponseWindow::ComputePlotData() {
  CFilterDesigner& d = sheet_.Designer();
  std::vector<FilterPlotWidget::Curve> curves;
  if (kind_ == kFilterPlotBode) {
    columns_ = {};
    const int chosen = d.plotGain + d.plotPhase + d.plotGroupDelay;
    if (chosen > 0 && ComputeFilterResponse(d, d.dataPoints, columns_) == kMsgOk) {
      int group = 0;
      auto add = [&](const char* name, const std::vector<double>& y, std::size_t first) {
        FilterPlotWidget::Curve c;
        c.name = name;
        c.x.assign(columns_.frequency.begin() + static_cast<long>(first), columns_.frequency.end());
        c.y.assign(y.begin() + static_cast<long>(first), y.end());
        c.group = d.separatePlots ? ++group : 1;
        curves.push_back(std::move(c));
      };
      // Phase and delay start at point 1: point 0 has nothing to unwrap or differentiate against.
      if (d.plotGain) add("Gain (dB)", columns_.gainDb, 0);
      if (d.plotPhase) add("Phase (deg)", columns_.phaseDeg, 1);
      if (d.plotGroupDelay) add("Delay (sec)", columns_.delay, 1);
    }
    plot_->SetCurves(std::move(curves), true);
    return;
  }
  FilterTimeColumns time;
  if (ComputeFilterTimeResponse(d, d.dataPoints, kind_ == kFilterPlotStep, time) == kMsgOk) {
    FilterPlotWidget::Curve c;
    c.name = kind_ == kFilterPlotStep ? "V(OUT) step" : "V(OUT) impulse";
    c.x = time.time;
    c.y = time.value;
    curves.push_back(std::move(c));
  }
  timeColumns_ = std::move(time);
  plot_->SetCurves(std::move(curves), false);
}

}  // namespace qv
