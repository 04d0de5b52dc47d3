/*
 * Paints a small example plot straight from the sheet's working properties, so a repaint shows
 * whatever has been edited so far. Graph derives the plotting rectangle from the font's metrics,
 * Texts places the labels around that rectangle, and paintEvent draws both; nothing is cached
 * between paints. The sheet data is held by reference and must outlive the widget. The curve index
 * is a plain field, so whoever changes it must also ask for a repaint.
 */
#include "plot/ui/plot_color_sample.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "platform/color_table.h"
#include "platform/font_conversions.h"
#include "platform/qt_text.h"
#include "plot/ui/plot_properties_sheet.h"

namespace qv {
namespace {

// Space between a label and the graph, and around the whole.
constexpr int kGap = 4;

}  // namespace

PlotColorSample::PlotColorSample(PlotSheetData& data, QWidget* parent) : QWidget(parent), data_(data) {}

QFont PlotColorSample::TextFont() const { return CreateFontFromSpec(data_.working.window.textFont); }

QRect PlotColorSample::Graph() const {
  const QFontMetrics metrics(TextFont());
  const int labels = std::max(metrics.horizontalAdvance("100"), metrics.horizontalAdvance("-100"));
  // Half a line above for the top label, a line below for the curve's name.
  return rect().adjusted(kGap + labels + kGap, metrics.height() / 2 + kGap, -kGap - 2, -(metrics.height() + kGap));
}

std::vector<PlotColorSample::Text> PlotColorSample::Texts() const {
  const QFontMetrics metrics(TextFont());
  const QRect graph = Graph();
  const int line = metrics.height();
  // Undoes Graph's left margin: 36 - 2 * 4 gives back the 28 pixels of the wider label.
  const QRect labelColumn(kGap, 0, graph.left() - 2 * kGap, line);
  // Moving up by half a line centres each label on the graph edge it names.
  std::vector<Text> texts{{"100", labelColumn.translated(0, graph.top() - line / 2)},
                          {"-100", labelColumn.translated(0, graph.bottom() - line / 2)}};
  // The name must stay the third entry, because paintEvent recognises it by index 2.
  if (curve >= 0 && curve < static_cast<int>(data_.working.panels.size())) {
    const QString name = Utf8(data_.working.panels[static_cast<std::size_t>(curve)].yText);
    texts.push_back({name, QRect(graph.left(), graph.bottom() + 2, metrics.horizontalAdvance(name) + 1, line)});
  }
  return texts;
}

QSize PlotColorSample::minimumSizeHint() const {
  const QFontMetrics metrics(TextFont());
  const int labels = std::max(metrics.horizontalAdvance("100"), metrics.horizontalAdvance("-100"));
  // The graph gets at least 120 by 60 pixels besides the margins. Labels 28 wide ask for 12 + 28 +
  // 120 = 160, so the floor of 180 wins.
  return QSize(std::max(180, 3 * kGap + labels + 120), std::max(110, 2 * metrics.height() + 2 * kGap + 60));
}

void PlotColorSample::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ColorTable& colors = ColorTable::Get();
  const WindowProperties& w = data_.working.window;
  p.fillRect(rect(), colors.Color(w.windowBackground));
  const QRect graph = Graph();
  p.fillRect(graph, colors.Color(w.colors.backgroundColor));
  p.setPen(QPen(colors.Color(w.colors.gridColor), std::max(w.colors.gridWidth, 1), Qt::DotLine));
  for (int i = 1; i < 5; ++i) {
    // Multiplying before dividing keeps the rounding error below one pixel per line: a width of
    // 104 puts the fourth line at 83, not at 80.
    p.drawLine(graph.left() + graph.width() * i / 5, graph.top(), graph.left() + graph.width() * i / 5, graph.bottom());
    p.drawLine(graph.left(), graph.top() + graph.height() * i / 5, graph.right(), graph.top() + graph.height() * i / 5);
  }
  p.setPen(colors.Color(w.colors.baselineColor));
  p.drawLine(graph.left(), graph.center().y(), graph.right(), graph.center().y());
  const bool curveShown = curve >= 0 && curve < static_cast<int>(data_.working.panels.size());
  if (curveShown) {
    const PanelProperties& c = data_.working.panels[static_cast<std::size_t>(curve)];
    p.setPen(QPen(colors.Color(c.style.lineColor), std::max(c.style.lineWidth, 1)));
    // For a graph 120 wide, the pulse rises between 30 and 34 and falls between 90 and 94.
    QPolygon pulse;
    const int low = graph.bottom() - graph.height() / 4, high = graph.top() + graph.height() / 4;
    pulse << QPoint(graph.left(), low) << QPoint(graph.left() + graph.width() / 4, low)
          << QPoint(graph.left() + graph.width() / 4 + 4, high) << QPoint(graph.left() + graph.width() * 3 / 4, high)
          << QPoint(graph.left() + graph.width() * 3 / 4 + 4, low) << QPoint(graph.right(), low);
    p.drawPolyline(pulse);
  }
  p.setFont(TextFont());
  const std::vector<Text> texts = Texts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The scale's labels in the text colour, the curve's name in the curve's.
    const bool name = i == 2 && curveShown;
    p.setPen(colors.Color(name ? data_.working.panels[static_cast<std::size_t>(curve)].style.textColor : w.textFont.colour));
    p.drawText(texts[i].box, (name ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, texts[i].text);
  }
}

}  // namespace qv
