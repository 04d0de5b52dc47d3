/*
 * Shows a document's Monte Carlo values as a bar chart with a value list, statistics and range
 * fields. Refresh fetches the bins from the document into bins_, fills the controls and requests a
 * repaint; Draw then uses those stored bins together with the live record. A change that affects
 * the bins therefore has to go through Refresh before it is drawn. Range edits and the "Auto" box
 * write to the record and call Refresh, and the same Draw serves both the screen and Picture.
 */
#include "perf/ui/histogram_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <cmath>

#include "perf/ui/derived_documents.h"
#include "perf/ui/derived_properties.h"
#include "platform/color_table.h"
#include "platform/font_conversions.h"
#include "platform/control_ids.h"

namespace qv {

class HistogramCanvas : public QWidget {
 public:
  HistogramCanvas(HistogramView& view) : QWidget(&view), view_(view) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    view_.Draw(p, rect());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Accepting the event keeps the double-click from passing on to the parent view.
    e->accept();
    view_.ShowProperties();
  }

 private:
  HistogramView& view_;
};

namespace {

constexpr int kPropertiesCommand = 15678;
constexpr int kStatisticLabelIds[4] = {13903, 13904, 13905, 13906};
constexpr int kStatisticValueIds[4] = {13907, 13908, 13909, 13910};
constexpr int kPercentId = 13911;
constexpr int kRangeLabelIds[3] = {13912, 13913, 13914};
constexpr int kRangeEditIds[3] = {13915, 13916, 13917};
constexpr int kAutoId = 13918;

QColor Color(int index) { return ColorTable::Get().Color(index); }

std::string Format(const NumberFormat& format, double value) {
  char text[64];
  return NumberFormat(format).FormatValue(text, sizeof text, value, 0, 0);
}

}  // namespace

// labels_ holds the four statistics names at 0 to 3 and the three range names at 4 to 6. The range
// order (spacing, low, high) is repeated in OnRangeEdited, Refresh and LayOut and must stay the
// same in all of them.
HistogramView::HistogramView(HistogramDoc& document) : CMDIView(document), doc_(&document) {
  kind = kWindowHistogram;
  canvas_ = new HistogramCanvas(*this);
  valueList = new QListWidget(this);
  const char* names[4] = {"Low", "Mean", "High", "Sigma"};
  for (int i = 0; i < 4; ++i) {
    labels_[i] = new QLabel(names[i], this);
    SetControlId(labels_[i], kStatisticLabelIds[i]);
    statistics[i] = new QLabel(this);
    SetControlId(statistics[i], kStatisticValueIds[i]);
  }
  percentLine = new QLabel(this);
  SetControlId(percentLine, kPercentId);
  const char* rangeNames[3] = {"Grid Spacing", "Range Low", "Range High"};
  for (int i = 0; i < 3; ++i) {
    labels_[4 + i] = new QLabel(rangeNames[i], this);
    SetControlId(labels_[4 + i], kRangeLabelIds[i]);
    rangeEdits[i] = new QLineEdit(this);
    SetControlId(rangeEdits[i], kRangeEditIds[i]);
    connect(rangeEdits[i], &QLineEdit::editingFinished, this, [this, i] { OnRangeEdited(i); });
  }
  autoBox = new QCheckBox("Auto", this);
  SetControlId(autoBox, kAutoId);
  // toggled also fires when code changes the box, which is why Refresh blocks the signals around
  // setChecked.
  connect(autoBox, &QCheckBox::toggled, this, [this](bool on) {
    doc_->record.autoRange = on ? 1 : 0;
    Refresh();
  });
  setMinimumSize(400, 300);
}

void HistogramView::OnRangeEdited(int which) {
  std::string text = rangeEdits[which]->text().trimmed().toStdString();
  std::string* target[3] = {&doc_->record.gridSpacing, &doc_->record.rangeLow, &doc_->record.rangeHigh};
  // editingFinished also comes when a field merely loses focus, so unchanged text must not trigger
  // a refresh.
  if (*target[which] == text) return;
  *target[which] = text;
  Refresh();
}

void HistogramView::Refresh() {
  // The bins come first because the percentage below and the later repaint both read bins_.
  bins_ = doc_->Bins();
  valueList->clear();
  for (double v : doc_->values) valueList->addItem(QString::fromStdString(Format(doc_->record.format, v)));
  const MonteCarloSummary& s = doc_->statistics;
  const double stats[4] = {s.low, s.mean, s.high, s.deviation};
  if (!doc_->values.empty())
    for (int i = 0; i < 4; ++i) statistics[i]->setText(QString::fromStdString(Format(doc_->record.format, stats[i])));
  percentLine->setText(QString::asprintf("Percent displayed %6.2f", bins_.percentShown));
  const std::string* texts[3] = {&doc_->record.gridSpacing, &doc_->record.rangeLow, &doc_->record.rangeHigh};
  for (int i = 0; i < 3; ++i) {
    rangeEdits[i]->setText(QString::fromStdString(*texts[i]));
    // The fields can be typed in only while automatic ranging is off.
    rangeEdits[i]->setEnabled(!doc_->record.autoRange);
  }
  // Without the block, setChecked could emit toggled, whose handler writes autoRange and calls
  // Refresh again from inside this one.
  autoBox->blockSignals(true);
  autoBox->setChecked(doc_->record.autoRange != 0);
  autoBox->blockSignals(false);
  setWindowTitle(QString::fromStdString(doc_->Title()));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Color(doc_->record.settings.windowBackground));
  setPalette(palette);
  setAutoFillBackground(true);
  canvas_->update();
}

void HistogramView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  LayOut();
}

// The lower 5 * b pixels hold the statistics and range fields, and the canvas ends where the
// percent line begins. With a line height of 16, b is 18, so a 400 by 300 view gets a canvas of
// 226 by 192 at (18, 18) and a list starting at x = 262. The lower limits of 10 keep sizes
// positive in a very small window.
void HistogramView::LayOut() {
  const int line = fontMetrics().height();
  const int b = line + 2, e = line * 3 / 2;
  const int cx = width(), cy = height();
  canvas_->setGeometry(b, b, std::max(cx - 3 * b - 120, 10), std::max(cy - 6 * b, 10));
  valueList->setGeometry(cx - b - 120, b, 120, std::max(cy - 6 * b, 10));
  valueList->setEnabled(cy - 6 * b > 0);
  for (int i = 0; i < 4; ++i) {
    labels_[i]->setGeometry(b, cy - (4 - i) * b, 50, b);
    statistics[i]->setGeometry(b + 105, cy - (4 - i) * b, 100, b);
  }
  percentLine->setGeometry(b, cy - 5 * b, 180, b);
  // k counts rows up from the bottom edge, so k = 3 places Grid Spacing on top and k = 1 places
  // Range High lowest.
  for (int k = 3; k >= 1; --k) {
    const int i = 3 - k;
    labels_[4 + i]->setGeometry(b + 215, cy - k * (e + 2), 80, e);
    rangeEdits[i]->setGeometry(b + 297, cy - k * (e + 2) - 2, 120, e);
  }
  autoBox->setGeometry(b + 297 + b + 120, cy - 3 * e - 8, autoBox->sizeHint().width() + 2 * b, e);
}

QImage HistogramView::Picture() {
  // A painter cannot work on an empty image, so the size is at least one pixel each way.
  QImage image(canvas_->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter p(&image);
  Draw(p, QRect(QPoint(0, 0), image.size()));
  return image;
}

// Paints from back to front: background, title, box with percent levels, bars, then edge labels.
// It stops early when there are no values, no drawable bins or too little room, leaving what was
// painted so far.
void HistogramView::Draw(QPainter& p, QRect r) {
  const MonteCarloWindow& w = doc_->record;
  p.fillRect(r, Color(w.backgroundColor));
  p.setPen(Color(0));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (doc_->values.empty()) return;
  // The histogram's font: its face and style; the size follows the window.
  QFont font = CreateFontFromSpec(w.settings.textFont);
  // A width of 605 gives 16 pixels and a width of 305 gives 8; very narrow canvases stop at 4.
  font.setPixelSize(std::max((r.width() - 5) * 16 / 600, 4));
  p.setFont(font);
  const int h = p.fontMetrics().height();
  const QColor textColor = Color(w.settings.textFont.colour);
  p.setPen(textColor);
  p.drawText(QRect(r.left(), r.top() + h / 14, r.width(), h), Qt::AlignHCenter, QString::fromStdString(doc_->Title()));
  const HistogramShape& bins = bins_;
  if (!bins.drawable || bins.count <= 0) return;
  // Text turned by 45 degrees covers about 0.7071 of its length both across and down, so d and c
  // become the room needed for the slanted labels.
  const int d = static_cast<int>(h * 0.7071);
  QFont rotated = font;
  rotated.setPixelSize(std::max(static_cast<int>(font.pixelSize() * 0.7071), 4));
  QFontMetrics rm(rotated);
  int c = 0;
  // The widest edge label, measured one step past the last edge, sets the margins at the left and
  // the bottom.
  for (int k = 0; k <= bins.count + 1; ++k)
    c = std::max(c, rm.horizontalAdvance(QString::fromStdString(Format(w.format, bins.low + k * bins.spacing))));
  c = static_cast<int>(c * 0.7071);
  const int left = r.left() + c + 2 * d, top = r.top() + h + 3 * h + 2;
  const int right = r.right() - 2 * h - 1, bottom = r.bottom() - c - d;
  const int g = (bottom - top) / 5;
  // Levels less than two pixels apart, or no width left beside the slanted depth, leave just the
  // title.
  if (g < 2 || left + 2 * h >= r.right()) return;
  const double total = static_cast<double>(doc_->values.size());
  int maxCount = 0;
  for (int n : bins.counts) maxCount = std::max(maxCount, n);
  // Picks an axis top in whole tenths of all runs, above the tallest bar. With 20 values and a
  // largest bin of 7, 0.35 + 0.09 gives 4.4, rounded to 4, so the top is 8 runs or 40 percent and
  // the step is 8 percent. The added 0.0001 keeps a result just under a whole number from being
  // cut down by one.
  const double topTenths = std::round((maxCount / total + 0.09) * 10);
  const double topCount = topTenths * total * 0.1;
  const int stepPercent = static_cast<int>((topCount / total * 100 + 0.0001) * 0.2);
  if (topCount <= 0) return;
  const int depth = 2 * h;
  // The axis is exactly five whole steps high: 203 pixels of room give g = 40 and a height of 200,
  // so the level lines and bar heights agree.
  const int base = bottom, top5 = bottom - 5 * g;
  auto xOf = [&](double v) { return left + static_cast<int>(std::lround((v - bins.low) / (bins.high - bins.low) * (right - left))); };
  // The box: left axis, back lines and the six levels with their labels.
  p.setPen(Color(w.gridColor));
  p.drawLine(left, top5, left, base);
  p.drawLine(left + depth, top5 - depth, left + depth, base - depth);
  p.drawLine(r.right(), top5 - depth, r.right(), base - depth);
  // k = 0 is the top level and k = 5 is zero percent at the base.
  for (int k = 0; k <= 5; ++k) {
    const int y = top5 + k * g;
    p.drawLine(left + depth, y - depth, r.right(), y - depth);
    p.drawLine(left, y, left + depth, y - depth);
    const QString label = QString::number((5 - k) * stepPercent);
    p.drawText(left - p.fontMetrics().horizontalAdvance(label) - 2, y + h / 3, label);
  }
  // The bars: a front face, a top face and a side face set back by the depth.
  const double perCount = (base - top5) / topCount;
  // Bars must be painted from left to right, because the front of the next bar has to cover the
  // side face that reaches into its place.
  for (int i = 0; i < bins.count; ++i) {
    const int x1 = xOf(bins.low + i * bins.spacing), x2 = xOf(bins.low + (i + 1) * bins.spacing);
    const int n = bins.counts[static_cast<std::size_t>(i)];
    const int y = base - static_cast<int>(std::lround(n * perCount));
    p.setPen(Color(w.gridColor));
    p.setBrush(Color(w.foreColor == 0 ? 15 : w.foreColor));
    p.drawRect(QRect(QPoint(x1, y), QPoint(x2, base)));
    p.setBrush(Color(w.shadowColor));
    // A bar is never set back by more than its own width: a bar 12 pixels wide with a depth of 32
    // uses 12.
    const int dd = std::min(depth, std::max(x2 - x1, 1));
    p.drawPolygon(QPolygon({QPoint(x1, y), QPoint(x1 + dd, y - dd), QPoint(x2 + dd, y - dd), QPoint(x2, y), QPoint(x1, y)}));
    // An empty bin has no height, so it gets neither a side face nor a percent label.
    if (n > 0)
      p.drawPolygon(QPolygon({QPoint(x2, y), QPoint(x2 + dd, y - dd), QPoint(x2 + dd, base - dd), QPoint(x2, base), QPoint(x2, y)}));
    // Bars no wider than a text line go without a label, so that neighbouring labels do not run
    // together.
    if (x2 - x1 > h) {
      p.setFont(rotated);
      p.setPen(textColor);
      if (n > 0) {
        // The painter is moved and turned around the label's anchor; without the restore the next
        // bar would be drawn in the turned coordinates.
        p.save();
        p.translate((x1 + x2) / 2, y - dd - 2);
        p.rotate(-45);
        p.drawText(0, 0, QString::fromStdString(PercentText(n / total * 100.0)));
        p.restore();
      }
      p.setFont(font);
    }
  }
  // The bin edges under the axis.
  p.setFont(rotated);
  p.setPen(textColor);
  // Skips labels when bins are narrow: with h = 16 and bins 5 pixels wide, 17 / 5 labels every
  // third edge. The inner limit of 1 prevents a division by zero when two edges fall on one pixel.
  const int every = std::max(1, (h + 1) / std::max(xOf(bins.low + bins.spacing) - xOf(bins.low), 1));
  // count bins have count + 1 edges, hence the inclusive end.
  for (int i = 0; i <= bins.count; i += every) {
    const QString text = QString::fromStdString(Format(w.format, bins.low + i * bins.spacing));
    p.save();
    p.translate(xOf(bins.low + i * bins.spacing), base + 4);
    p.rotate(45);
    p.drawText(0, rm.ascent(), text);
    p.restore();
  }
}

void HistogramView::ShowProperties() {
  // Compute runs again only when the sheet was accepted; a cancelled sheet has already dealt with
  // the document itself.
  if (RunDerivedProperties(*doc_, false, this)) doc_->Compute();
}

// False tells the caller that the command was not handled here. CommandEnabled must name the same
// ids.
bool HistogramView::HandleCommand(int id) {
  if (id != kPropertiesCommand) return false;
  ShowProperties();
  return true;
}

int HistogramView::CommandEnabled(int id) const { return id == kPropertiesCommand ? 1 : -1; }

}  // namespace qv
