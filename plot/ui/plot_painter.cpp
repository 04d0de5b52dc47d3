/*
 * Draws a plot window with Qt from the document's panels. Layout has to run first: it fills the
 * pixel geometry that the drawing methods read, and panels not laid out are skipped. DrawAll then
 * paints from back to front, and DrawOverlay adds cursors, readouts and tags as a separate step.
 * The text measure object holds the font shared by layout and drawing, so reserved space and
 * painted text agree. Drawing is not read-only: colours that would vanish against their background
 * are changed in the document itself. Polylines are kept in caches owned by the caller and rebuilt
 * when the value-to-pixel mapping changes.
 */
#include "plot/branch_colors.h"
#include "plot/ui/plot_painter.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "circuit/ui/object_style_controls.h"
#include "core/complex_math.h"
#include "core/digital_text.h"
#include "core/number_text.h"
#include "plot/cursor_search.h"
#include "plot/plot_labels.h"
#include "plot/plot_layout.h"
#include "plot/plot_objects.h"
#include "plot/value_mapping.h"
#include "platform/color_table.h"
#include "platform/font_conversions.h"

namespace qv {
namespace {

// Colour index meaning that nothing is painted: DrawObject turns it into no pen for a border and
// no brush for a fill. It is compared before the colour table is asked.
constexpr int kNoColour = 74;
constexpr int kSelectColour = 12;  // selected objects, as in the schematic
// The curve style drawn as vertical sticks from the baseline with a marker at the top, in place of
// a joined polyline.
constexpr int kPopsicle = 1;

// Polar and Smith panels are round: they have no axis scales or X title, clip to a circle, and use
// the complex readouts.
bool IsChart(const PlotPanel& p) { return p.plotType == kPlotPolar || p.plotType == kPlotSmith; }

// The right and bottom edges are exclusive in a fill: left 10 and right 110 give width 100, so the
// last filled pixel is 109. An outline drawn with a one-pixel pen reaches 110.
QRect ToQRect(const RectValue& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A pattern outside 0 to 4 falls back to a dotted line, so a bad stored value still gives a
// visible curve.
Qt::PenStyle PenStyleOf(int pattern) {
  switch (pattern) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::DotLine;
  }
}

// The shape is centred on the point and h is half its size, so h = 3 gives a box 6 wide. The pen
// and brush are left changed, which callers have to allow for.
void DrawTokenShape(QPainter& painter, int shape, QPoint at, int h, const QColor& colour, const QColor& background) {
  const QRect box(at.x() - h, at.y() - h, 2 * h, 2 * h);
  painter.setPen(colour);
  painter.setBrush(Qt::NoBrush);
  switch (shape) {
    case 0: painter.fillRect(box, colour); break;
    // Filled with the background colour so that the curve underneath does not show through the
    // hollow square.
    case 1: painter.setBrush(background); painter.drawRect(box); break;
    case 2: painter.drawLine(at.x() - h, at.y(), at.x() + h, at.y()); painter.drawLine(at.x(), at.y() - h, at.x(), at.y() + h); break;
    case 3: painter.drawLine(box.topLeft(), box.bottomRight()); painter.drawLine(box.topRight(), box.bottomLeft()); break;
    case 4: {
      // The first corner is repeated at the end because a polyline does not close itself; unlike a
      // polygon it also leaves the inside unpainted.
      const QPoint triangle[] = {{at.x(), at.y() - h}, {at.x() + h, at.y() + h}, {at.x() - h, at.y() + h}, {at.x(), at.y() - h}};
      painter.drawPolyline(triangle, 4);
      break;
    }
    case 5: {
      const QPoint diamond[] = {{at.x(), at.y() - h}, {at.x() + h, at.y()}, {at.x(), at.y() + h}, {at.x() - h, at.y()}, {at.x(), at.y() - h}};
      painter.drawPolyline(diamond, 5);
      break;
    }
    case 6:
      painter.drawLine(at.x() - h, at.y(), at.x() + h, at.y());
      painter.drawLine(at.x(), at.y() - h, at.x(), at.y() + h);
      painter.drawLine(box.topLeft(), box.bottomRight());
      painter.drawLine(box.topRight(), box.bottomLeft());
      break;
    default: break;
  }
}

QString ToQString(const std::string& text) { return QString::fromUtf8(text.c_str(), static_cast<int>(text.size())); }

}  // namespace

// ---- Text measures

QtPlotTextMeasure::QtPlotTextMeasure(const FontSpec& spec) : spec_(spec) { font_ = CreateFontFromSpec(spec_); }

// A string_view need not end in a null character, so the length is passed along with the pointer.
int QtPlotTextMeasure::TextWidth(std::string_view text) const {
  return QFontMetrics(font_).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}
// Some fonts report a negative leading. It is counted as zero, so that lines are not packed closer
// than the font's height.
int QtPlotTextMeasure::LineHeight() const {
  const QFontMetrics m(font_);
  return m.height() + std::max(m.leading(), 0);
}
int QtPlotTextMeasure::MaxCharWidth() const { return QFontMetrics(font_).maxWidth(); }
// The font is rebuilt from the changed spec. The measuring methods create their metrics from font_
// on each call, so the new height counts from the next measurement on.
void QtPlotTextMeasure::SetFontHeight(int height) {
  spec_.height = static_cast<std::int16_t>(height);
  font_ = CreateFontFromSpec(spec_);
}

// ---- Painter

namespace {

// Gives an index that is valid for the per-kind tables. A negative analysisKind falls back to the
// window's kind, and the clamp covers the case where that is negative too: -1 and 2 give 2, -1 and
// -1 give 0.
int KindOf(const CG2DDoc& doc) {
  const int k = doc.analysisKind >= 0 ? doc.analysisKind : doc.windowAnalysisKind;
  return std::clamp(k, 0, kLimitsKindCount - 1);
}

FontSpec PlotFontOf(const CG2DDoc& doc) {
  FontSpec spec = doc.kindSettings[static_cast<std::size_t>(KindOf(doc))].textFont;
  // A height of 0 means that none was set; it is replaced in the copy, and the document's own
  // setting stays as it is.
  if (spec.height == 0) spec.height = -13;
  return spec;
}

}  // namespace

// The font is read from the document once, here. A later change of the font setting does not reach
// this painter, so a new one is needed to show it.
PlotPainter::PlotPainter(CG2DDoc& doc, PlotCaches& caches, const PlotPaintOptions& options)
    : doc_(doc), caches_(caches), options_(options), text_(PlotFontOf(doc)) {}

// Different indexes can stand for the same colour. For this reason most visibility checks below
// compare the results of this method and not the indexes.
QColor PlotPainter::Color(int index) const { return ColorTable::Get().Color(index); }

int PlotPainter::WindowBackground() const { return doc_.kindSettings[static_cast<std::size_t>(KindOf(doc_))].windowBackground; }

int PlotPainter::ViewFlags() const { return doc_.limits.kinds[static_cast<std::size_t>(KindOf(doc_))].optionFlags; }

// Layout and DrawScales both take their label rules from here. If they differed, the labels drawn
// would not fit the space that was reserved for them.
LabelContext PlotPainter::Labels() const {
  LabelContext c;
  c.drawRight = options_.drawRect.right;
  c.staticGrids = doc_.plotFlags.staticGrids != 0;
  c.minorLog = (ViewFlags() & kViewMinorLog) != 0;
  c.minorLog25 = doc_.minorLogGrids25 != 0;
  c.labelAllMinor = doc_.labelAllMinorGrids != 0;
  return c;
}

// Works out the geometry without painting. It has to be repeated when the drawing rectangle, the
// view flags, the title or the set of panels changes, since the drawing methods trust what is
// stored in each panel.
void PlotPainter::Layout() {
  LayoutRequest request;
  request.drawRect = options_.drawRect;
  request.cursorMode = options_.cursorMode;
  request.tokensShown = (ViewFlags() & kViewTokens) != 0;
  request.thumbnail = options_.thumbnail;
  // DrawTitle asks for the title with the same argument. Keep the two alike, or the space reserved
  // here is for a different text.
  request.title = doc_.MakePlotTitle(options_.cursorMode || options_.runActive ? 0 : 1);
  request.labels = Labels();
  // Visible automatically placed objects are titles that stand above a panel's plot, so their
  // panels are listed for the layout to make room. Objects anchored to the window have a negative
  // panel and are left out.
  for (const PlotObject& o : PlotObjectsOf(doc_))
    if (o.autoPlaced && o.panel >= 0 && !(o.style.flags & kPlotObjectHidden)) request.titledPanels.push_back(o.panel);
  LayoutPanels(doc_, text_, request);
}

// Three sources are applied in order, the later one winning: the curve's own colour, the rainbow
// colour for branches after the first, then the cursor colours. The last apply to the selected
// panel in cursor mode when there are several branches; if both cursors stand on one branch, the
// primary colour is used.
int PlotPainter::CurveColor(int panel, int branch) const {
  const PlotPanel& p = doc_.Panel(panel);
  int colour = p.style.lineColor;
  if (p.style.rainbow && branch > 0) colour = BranchColorIndex(colour, branch, doc_.plotColors.backgroundColor);
  if (options_.highlightCursorBranches && options_.cursorMode && panel == doc_.selectedPanel && doc_.BranchCount() > 1) {
    const KindPlotSettings& k = doc_.kindSettings[static_cast<std::size_t>(KindOf(doc_))];
    if (branch == p.cursors[0].branch) colour = k.cursorColorPrimary;
    else if (branch == p.cursors[1].branch) colour = k.cursorColorSecondary;
  }
  return colour;
}

// The order matters twice. Objects marked as background go over the grid but under the curves, and
// DrawScales has to come before the curves because it may change a curve's colour to keep it
// visible.
void PlotPainter::DrawAll(QPainter& painter) {
  painter.setFont(text_.Font());
  DrawBackground(painter);
  DrawGrids(painter);
  DrawScales(painter);
  DrawObjectLayer(painter, true);
  DrawStoredCurves(painter);
  DrawTitle(painter);
  DrawObjects(painter);
}

void PlotPainter::DrawBackground(QPainter& painter) {
  painter.fillRect(ToQRect(options_.drawRect), Color(WindowBackground()));
}

// Panels of a group share one plot area, so the grid is drawn for the group's first panel alone.
// Drawing it again for a later panel would repeat the same background fill and lines.
void PlotPainter::DrawGrids(QPainter& painter) {
  const PlotColorSet& colors = doc_.plotColors;
  // Flipping the low four bits gives the opposite colour index, for example 0 becomes 15 and 3
  // becomes 12. The change is stored in the document, and the reference above sees it too.
  if (colors.gridColor == colors.backgroundColor) doc_.plotColors.gridColor ^= 15;
  for (int i = 0; i < doc_.PanelCount(); ++i) {
    const PlotPanel& p = doc_.Panel(i);
    if (p.Skipped() || p.layout.indexInGroup != 0 || !p.layout.laidOut) continue;
    if (p.plotType == kPlotSmith) DrawSmithGrid(painter, i);
    else if (p.plotType == kPlotPolar) DrawPolarGrid(painter, i);
    else DrawRectangularGrid(painter, i);
  }
}

// Fills the plot area, then draws the X lines, the Y lines, the baseline and at last the frame.
// The fill wipes what was there before, so curves and objects have to be drawn later.
void PlotPainter::DrawRectangularGrid(QPainter& painter, int index) {
  const PlotPanel& p = doc_.Panel(index);
  const RectValue& r = p.layout.plot;
  const PlotColorSet& colors = doc_.plotColors;
  painter.save();
  // Grid lines run straight along pixel rows and columns; smoothing would blur them over two
  // pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(ToQRect(r), Color(colors.backgroundColor));
  const int flags = ViewFlags();
  const bool ruler = (flags & kViewRuler) != 0;
  // In ruler mode a line shrinks to two ticks at the edges, a twentieth of the shorter side long:
  // a plot of 400 by 300 pixels gets ticks of 15.
  const int tick = std::min(p.layout.pixelWidth, p.layout.pixelHeight) / 20;
  // Flat caps keep thick lines from reaching past their ends, and cosmetic pens keep their width
  // in pixels when the painter is scaled, as on a printer.
  QPen bold(Color(colors.gridColor), std::max(colors.gridWidth, 1), Qt::SolidLine, Qt::FlatCap);
  QPen normal(Color(colors.gridColor), std::max(colors.gridWidth, 1), PenStyleOf(colors.gridPenStyle), Qt::FlatCap);
  bold.setCosmetic(true);
  normal.setCosmetic(true);
  // Lines that fall on the frame or outside it are dropped by the strict comparisons, since the
  // frame is drawn there anyway. The caller may thus pass grid values slightly out of range.
  auto line = [&](int axis, int at, bool isBold) {
    painter.setPen(isBold ? bold : normal);
    if (axis == kAxisX) {
      if (!(at > r.left && at < r.right)) return;
      if (ruler) {
        painter.drawLine(at, r.top + 1, at, r.top + tick);
        painter.drawLine(at, r.bottom - tick, at, r.bottom);
      } else {
        painter.drawLine(at, r.top + 1, at, r.bottom);
      }
    } else {
      if (!(at > r.top && at < r.bottom)) return;
      if (ruler) {
        painter.drawLine(r.left + 1, at, r.left + tick, at);
        painter.drawLine(r.right - tick, at, r.right, at);
      } else {
        painter.drawLine(r.left + 1, at, r.right, at);
      }
    }
  };
  // Digital curves are stacked in bands without a value scale, so neither Y grid lines nor a
  // baseline would mean anything there.
  const bool digitalOnly = p.layout.groupKind == kGroupDigital;
  for (int axis = kAxisX; axis <= kAxisY; ++axis) {
    if (axis == kAxisY && digitalOnly) continue;
    const int bit = axis == kAxisX ? kViewXGrid : kViewYGrid;
    if (!(flags & bit) && !doc_.plusMark) continue;
    if (p.linear[axis]) {
      const int pixels = axis == kAxisX ? p.layout.pixelWidth : p.layout.pixelHeight;
      // The same step, bold step and division count describe the linear grid of both axes. With
      // static grids the bold flag is ignored and the lines look alike.
      for (const GridLine& g : LinearGridLines(p.low[axis], p.high[axis], p.gridStep[axis], p.boldGridStep[axis],
                                               doc_.DivisionCount(p, axis), doc_.plotFlags.staticGrids != 0, pixels))
        line(axis, ValueToPixel(p, axis, g.value), g.bold && !doc_.plotFlags.staticGrids);
    } else {
      for (const LogTick& t : LogTicks(p.low[axis], p.high[axis], (flags & kViewMinorLog) != 0, doc_.minorLogGrids25 != 0, false))
        if (t.line) line(axis, ValueToPixel(p, axis, t.value), false);
    }
  }
  // The baseline at Y = 0.
  if ((flags & kViewBaseline) && !digitalOnly && p.linear[kAxisY]) {
    // A logarithmic axis has no zero, hence the check for a linear one. When zero falls on or
    // outside the edge, nothing is drawn.
    const int y = ValueToPixel(p, kAxisY, 0.0);
    if (y > r.top && y < r.bottom) {
      painter.setPen(QPen(Color(colors.baselineColor), std::max(colors.gridWidth, 1)));
      painter.drawLine(r.left + 1, y, r.right, y);
    }
  }
  // Drawn last, so the frame covers the ends of grid lines that run up to the right and bottom
  // edges.
  QPen frame(Color(colors.gridColor), std::max(colors.gridWidth, 1));
  frame.setCosmetic(true);
  painter.setPen(frame);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  painter.restore();
}

// Draws the resistance circles, the horizontal diameter, the reactance arcs for both signs, and
// then the labels.
void PlotPainter::DrawSmithGrid(QPainter& painter, int index) {
  const PlotPanel& p = doc_.Panel(index);
  const PanelLayout& l = p.layout;
  const PlotColorSet& colors = doc_.plotColors;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Color(colors.gridColor), std::max(colors.gridWidth, 1)));
  bool first = true;
  for (double r : kSmithResistances) {
    const RectValue box = ResistanceCircleRect(p, r);
    // Only the first circle is filled, and that fill is the chart's background. The first
    // resistance therefore has to be the one with the outermost circle; a smaller one would leave
    // part of the chart unfilled.
    painter.setBrush(first ? QBrush(Color(colors.backgroundColor)) : QBrush(Qt::NoBrush));
    painter.drawEllipse(ToQRect(box));
    first = false;
  }
  const int radius = static_cast<int>(l.circleRadius);
  painter.drawLine(l.circleX + radius, l.circleY, l.circleX - radius, l.circleY);
  const QFontMetrics metrics(text_.Font());
  painter.setPen(Color(p.style.textColor == colors.backgroundColor ? p.style.textColor ^ 15 : p.style.textColor));
  for (double sign : {1.0, -1.0})
    for (double x : kSmithReactances) {
      const SmithArc arc = ReactanceArc(p, sign * x);
      // The arc between its two ends, counterclockwise, on the circle of its box.
      const QRectF box = ToQRect(arc.box);
      const QPointF c = box.center();
      // Screen Y grows downwards while Qt measures angles counterclockwise from three o'clock, so
      // Y is negated. A point 10 pixels above the centre gives atan2(10, 0), which is 90 degrees.
      auto angle = [&](PointValue q) { return std::atan2(-(q.y - c.y()), q.x - c.x()) * 180.0 / M_PI; };
      double a0 = angle(arc.start), a1 = angle(arc.end);
      // Brought into the range above 0 up to 360, so the arc runs counterclockwise from start to
      // end. Start 350 and end 10 give -340, then 20 after one turn is added; equal angles give a
      // full circle.
      double span = a1 - a0;
      while (span <= 0) span += 360;
      while (span > 360) span -= 360;
      painter.setPen(QPen(Color(colors.gridColor), std::max(colors.gridWidth, 1)));
      // Qt takes arc angles in sixteenths of a degree, so a span of 20 degrees is passed as 320.
      painter.drawArc(box, static_cast<int>(a0 * 16), static_cast<int>(span * 16));
      // The label at the arc's end on the outer circle.
      const PointValue at = sign > 0 ? arc.start : arc.end;
      const QString label = ToQString(SmithLabel(sign * x, p.impedance));
      const int w = metrics.horizontalAdvance(label), h = metrics.height();
      int lx = at.x, ly = at.y;
      // The text box is moved left for points left of the centre and up for points above it, so
      // that the label lies outside the circle and not across it.
      if (at.x < l.circleX) lx -= w;
      if (at.y < l.circleY) ly -= h;
      painter.setPen(Color(p.style.textColor));
      painter.drawText(QRect(lx, ly, w, h), Qt::AlignLeft | Qt::AlignTop, label);
    }
  // These labels sit left of the point where each circle crosses the diameter, one pixel below the
  // line. They use the text pen left by the reactance labels above.
  for (double r : kSmithResistances) {
    const RectValue box = ResistanceCircleRect(p, r);
    const QString label = ToQString(SmithLabel(r, p.impedance));
    const int w = metrics.horizontalAdvance(label);
    painter.drawText(QRect(box.left - w - 1, l.circleY + 1, w, metrics.height()), Qt::AlignRight | Qt::AlignTop, label);
  }
  painter.restore();
}

// Draws a filled disc, ten evenly spaced circles and the spokes, then labels the circles with
// fractions of the radius and the spokes with degrees.
void PlotPainter::DrawPolarGrid(QPainter& painter, int index) {
  const PlotPanel& p = doc_.Panel(index);
  const PanelLayout& l = p.layout;
  const PlotColorSet& colors = doc_.plotColors;
  const double R = l.circleRadius;
  const int e = static_cast<int>(R);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Color(colors.gridColor), std::max(colors.gridWidth, 1)));
  painter.setBrush(Color(colors.backgroundColor));
  painter.drawEllipse(QPoint(l.circleX, l.circleY), e, e);
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(l.circleX + e, l.circleY, l.circleX - e, l.circleY);
  // The tenth circle lies on the outer one. With a radius of 200 the circles are 20, 40 and so on
  // up to 200 pixels.
  for (int k = 1; k <= 10; ++k) {
    const int r = static_cast<int>(k * R * 0.1);
    painter.drawEllipse(QPoint(l.circleX, l.circleY), r, r);
  }
  for (int a : kPolarAngles) {
    // A whole diameter is drawn for each angle, which gives two spokes at once. As Y grows
    // downwards, the line runs from lower right to upper left for angles between 0 and 90.
    const double rad = a * M_PI / 180.0;
    const int dx = static_cast<int>(R * std::cos(rad)), dy = static_cast<int>(R * std::sin(rad));
    painter.drawLine(l.circleX + dx, l.circleY + dy, l.circleX - dx, l.circleY - dy);
  }
  const QFontMetrics metrics(text_.Font());
  painter.setPen(Color(p.style.textColor));
  // When the gap between circles is narrower than a label, just the odd circles are labelled. With
  // a radius of 200 the gap is 20; if "100" is 21 wide, the labels are those of 0.1, 0.3, 0.5, 0.7
  // and 0.9.
  const bool odd = R * 0.1 < metrics.horizontalAdvance("100");
  for (int k = 1; k <= 10; ++k) {
    if (odd && k % 2 == 0) continue;
    // The circle's fraction of the outer circle.
    char buffer[48];
    // The label is the plain fraction from 0.1 to 1, formatted like the Y scale; it is not
    // multiplied by the value at the outer circle.
    p.formats.scaleY.FormatValue(buffer, sizeof buffer, k * 0.1, kFormatValueScaled, 0);
    const QString label = ToQString(TrimLabelZeros(buffer));
    const int w = metrics.horizontalAdvance(label);
    const int x = l.circleX - static_cast<int>(k * R * 0.1);
    painter.drawText(QRect(x - w - 1, l.circleY - metrics.height(), w, metrics.height()), Qt::AlignRight, label);
  }
  for (int a : kPolarAngles) {
    // Both ends of the diameter get their own label. For 30 degrees the upper left end reads 150
    // and the lower right end 330; for 0 the remainder turns 360 into 0, opposite 180.
    const double rad = a * M_PI / 180.0;
    const struct {
      int value;
      double x, y;
    } ends[2] = {{180 - a, l.circleX - R * std::cos(rad), l.circleY - R * std::sin(rad)},
                 {(360 - a) % 360, l.circleX + R * std::cos(rad), l.circleY + R * std::sin(rad)}};
    for (const auto& end : ends) {
      const QString label = QString::number(end.value);
      const int w = metrics.horizontalAdvance(label), h = metrics.height();
      int x = static_cast<int>(end.x), y = static_cast<int>(end.y);
      // The margin of one pixel treats ends straight above, below or beside the centre as lying on
      // the axis, so a rounding error in the sine or cosine cannot shift their labels.
      if (end.x < l.circleX - 1) x -= w;
      if (end.y < l.circleY - 1) y -= h;
      painter.drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignTop, label);
    }
  }
  painter.restore();
}

// Besides painting scale labels, legends and X titles, this corrects curve colours that cannot be
// seen and stores them. Thumbnails return at once, so they show neither the texts nor these
// corrections.
void PlotPainter::DrawScales(QPainter& painter) {
  if (options_.thumbnail) return;
  painter.save();
  painter.setFont(text_.Font());
  const KindPlotSettings& k = doc_.kindSettings[static_cast<std::size_t>(KindOf(doc_))];
  const int windowText = k.textFont.colour == WindowBackground() ? k.textFont.colour ^ 15 : k.textFont.colour;
  const LabelContext context = Labels();
  for (int i = 0; i < doc_.PanelCount(); ++i) {
    PlotPanel& p = doc_.Panel(i);
    if (p.Skipped() || !p.layout.laidOut) continue;
    // Curves keep visible against the backgrounds.
    const CurveStyle before = p.style;
    // The line is compared with the plot's background, the text with the window's, because the
    // curve lies inside the plot and its legend outside. The flipped colour stays in the panel, so
    // DrawStoredCurves uses it afterwards.
    if (Color(p.style.lineColor) == Color(doc_.plotColors.backgroundColor)) p.style.lineColor ^= 15;
    if (Color(p.style.textColor) == Color(WindowBackground())) p.style.textColor ^= 15;
    // The changed colours go back into the curve's limits row.
    AnalysisKindLimits* kind = doc_.limits.Kind(doc_.analysisKind);
    // Written back only when something changed and the panel still points at an existing row.
    // Without this the limits would keep the old colour and no longer match the plot.
    if (!(before == p.style) && kind && p.limitsRow >= 0 && p.limitsRow < static_cast<int>(kind->rows.size())) {
      kind->rows[static_cast<std::size_t>(p.limitsRow)].style.lineColor = p.style.lineColor;
      kind->rows[static_cast<std::size_t>(p.limitsRow)].style.textColor = p.style.textColor;
    }
    const bool first = p.layout.indexInGroup == 0;
    if (!IsChart(p)) {
      for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        // The X scale is shared by the group and drawn with its first panel. A Y scale is drawn
        // where the layout has given it room, and digital groups have none.
        if (axis == kAxisX && !first) continue;
        if (axis == kAxisY && (!p.layout.yScaleShown || p.layout.groupKind == kGroupDigital)) continue;
        // With separate Y scales the labels take the curve's text colour, which tells the reader
        // whose scale it is. A common scale belongs to no single curve and uses the window's text
        // colour.
        const int colour = axis == kAxisY && !doc_.plotFlags.sameYScales ? p.style.textColor : windowText;
        painter.setPen(Color(colour));
        for (const ScaleLabel& label : AxisScaleLabels(doc_, p, axis, text_, context, true))
          painter.drawText(ToQRect(label.box), (axis == kAxisY ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                           ToQString(label.text));
      }
    }
    // The legend entry (the curve's Y title) and the group's X title.
    QFont font = text_.Font();
    // The underline marks the selected curve. The plain font is set again below, before the X
    // title is drawn.
    font.setUnderline(i == doc_.selectedPanel);
    painter.setFont(font);
    painter.setPen(Color(p.style.textColor));
    const int height = text_.LineHeight();
    // The same limits and the same shape formula as in DrawTokens: change both together, or the
    // legend no longer shows the shape found on the curve.
    if ((ViewFlags() & kViewTokens) && p.layout.indexInGroup >= 1 && p.layout.indexInGroup < 10 && !p.digital)
      DrawTokenShape(painter, (p.layout.indexInGroup - 1) % 8,
                     QPoint(p.layout.legendX - doc_.maxCharWidth / 2, p.layout.legendY + height / 2), 3,
                     Color(p.style.lineColor), Color(WindowBackground()));
    painter.setPen(Color(p.style.textColor));
    painter.drawText(QRect(p.layout.legendX, p.layout.legendY, p.layout.axisTitleWidth[kAxisY] + 4, height),
                     Qt::AlignLeft | Qt::AlignTop, ToQString(p.layout.axisTitle[kAxisY]));
    painter.setFont(text_.Font());
    if (first && !IsChart(p)) {
      painter.setPen(Color(windowText));
      painter.drawText(QRect(p.layout.xTitleX, p.layout.xTitleY, p.layout.axisTitleWidth[kAxisX] + 4, height),
                       Qt::AlignLeft | Qt::AlignTop, ToQString(p.layout.axisTitle[kAxisX]));
    }
  }
  painter.restore();
}

// The title is lined up with the first panel of group 1 that is not skipped. Without such a panel,
// or with an empty title, nothing is drawn and the area is not cleared.
void PlotPainter::DrawTitle(QPainter& painter) {
  if (options_.thumbnail) return;
  int first = -1;
  for (int i = 0; i < doc_.PanelCount() && first < 0; ++i)
    if (!doc_.Panel(i).Skipped() && doc_.Panel(i).plotGroup == 1) first = i;
  if (first < 0) return;
  const PlotPanel& p = doc_.Panel(first);
  const std::string title = doc_.MakePlotTitle(options_.cursorMode || options_.runActive ? 0 : 1);
  if (title.empty()) return;
  const int lineHeight = text_.LineHeight();
  // A small gap that grows with the font: 1 pixel up to a line height of 27, then 2 from 28.
  const int g = std::max(lineHeight / 14, 1);
  const RectValue& d = options_.drawRect;
  // A rectangular plot's title spans the plot's width, a chart's the whole drawing rectangle, as a
  // circle has no side edges to line up with.
  const int left = IsChart(p) ? d.left : p.layout.plot.left;
  const int right = IsChart(p) ? d.right : p.layout.plot.right;
  const int top = d.top + lineHeight + g;
  const TitleFit fit = FitPlotTitle(title, "", right - left, doc_.titleLines - 1, text_);
  painter.save();
  painter.setFont(text_.Font());
  const KindPlotSettings& k = doc_.kindSettings[static_cast<std::size_t>(KindOf(doc_))];
  painter.setPen(Color(k.textFont.colour == WindowBackground() ? k.textFont.colour ^ 15 : k.textFont.colour));
  painter.fillRect(QRect(left, d.top, d.right - left, 2 * lineHeight), Color(WindowBackground()));
  // A first line that is still too wide is aligned left, so its beginning stays readable; centring
  // would push both ends out. The second line follows the same choice.
  const int align = text_.TextWidth(fit.first) <= right - left ? Qt::AlignHCenter : Qt::AlignLeft;
  painter.drawText(QRect(left, top, right - left, lineHeight), align | Qt::AlignTop, ToQString(fit.first));
  if (!fit.second.empty())
    painter.drawText(QRect(left, top + lineHeight, right - left, lineHeight), align | Qt::AlignTop, ToQString(fit.second));
  painter.restore();
}

// Returns the pixel points of one branch. The reference is good until the next call, which may
// overwrite scratch_ or grow the cache vectors, so use the points before asking for another
// branch.
const std::vector<PixelPoint>& PlotPainter::Polyline(int panel, int branch) {
  const PlotPanel& p = doc_.Panel(panel);
  // During a run the points keep growing. The cache test below looks at the mapping and not at the
  // number of points, so a polyline stored now would go on being shown without the later ones.
  if (options_.runActive) {
    scratch_ = BuildBranchPolyline(doc_, p, branch);
    return scratch_;
  }
  if (static_cast<int>(caches_.panels.size()) < doc_.PanelCount()) caches_.panels.resize(static_cast<std::size_t>(doc_.PanelCount()));
  auto& branches = caches_.panels[static_cast<std::size_t>(panel)];
  if (static_cast<int>(branches.size()) <= branch) branches.resize(static_cast<std::size_t>(branch) + 1);
  BranchCache& cache = branches[static_cast<std::size_t>(branch)];
  // Offset and scale of both axes are the cache key: zooming, panning or resizing changes them.
  // Changed data with the same mapping does not, so whoever replaces the points also has to empty
  // the caches.
  const double mapping[4] = {p.layout.pixelOffset[0], p.layout.pixelScale[0], p.layout.pixelOffset[1], p.layout.pixelScale[1]};
  // An empty polyline counts as not built and is tried again on each call.
  if (cache.polyline.empty() || !std::equal(mapping, mapping + 4, cache.mapping)) {
    // Summaries belong to a data column and not to a curve, so curves with the same X column share
    // them. Both columns are extended to the panel's last point before the build uses them.
    ColumnSummaries& xs = caches_.columns[p.xColumn];
    ColumnSummaries& ys = caches_.columns[p.yColumn];
    xs.Extend(doc_, p.xColumn, p.lastPoint);
    ys.Extend(doc_, p.yColumn, p.lastPoint);
    cache.polyline = BuildBranchPolyline(doc_, p, branch, &xs, &ys);
    std::copy(mapping, mapping + 4, cache.mapping);
  }
  return cache.polyline;
}

void PlotPainter::DrawPolyline(QPainter& painter, int panel, int branch, const std::vector<PixelPoint>& points) {
  const PlotPanel& p = doc_.Panel(panel);
  if (points.empty()) return;
  // A width of 0 or less is raised to 1. The cosmetic pen keeps the width in pixels under a scaled
  // painter.
  QPen pen(Color(CurveColor(panel, branch)), std::max(p.style.lineWidth, 1), PenStyleOf(p.style.linePattern));
  pen.setCosmetic(true);
  painter.setPen(pen);
  // A polyline needs two points to show anything, so a branch with one point is drawn as a dot.
  if (points.size() == 1) {
    painter.drawPoint(points[0].x, points[0].y);
    return;
  }
  QPolygon polygon(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
  painter.drawPolyline(polygon);
}

// Picks the drawing method for each branch, in this order: round charts, digital curves, sticks,
// plain lines. The first match wins, so a digital curve ignores the stick style, markers and
// tokens.
void PlotPainter::DrawStoredCurves(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const bool markers = (ViewFlags() & kViewDataPoints) != 0;
  for (int i = 0; i < doc_.PanelCount(); ++i) {
    const PlotPanel& p = doc_.Panel(i);
    if (p.Skipped() || p.lastPoint < 0 || !p.layout.laidOut) continue;
    const RectValue& r = p.layout.plot;
    if (IsChart(p)) {
      QPainterPath clip;
      // The clip circle is one pixel larger than the chart, so a curve that runs along the outer
      // circle is not cut.
      clip.addEllipse(QPointF(p.layout.circleX, p.layout.circleY), p.layout.circleRadius + 1, p.layout.circleRadius + 1);
      painter.setClipPath(clip);
    } else {
      // One pixel wider and higher than the plot rectangle, because its right and bottom edges are
      // exclusive and points lying on them would be lost.
      painter.setClipRect(QRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1));
    }
    for (int b = 0; b < static_cast<int>(p.branchStarts.size()); ++b) {
      if (IsChart(p)) {
        // With 0 at the outer circle there is no scale that could place the points, so the branch
        // is skipped.
        if (p.plotType == kPlotPolar && p.layout.outerValue == 0.0) continue;
        DrawPolyline(painter, i, b, BuildChartPolyline(doc_, p, b));
      } else if (p.digital) {
        DrawDigitalCurve(painter, i, b);
      } else if (p.style.curveStyle == kPopsicle) {
        DrawSticks(painter, i, b);
        // Sticks get their markers whatever the data point flag says, while plain lines depend on
        // it.
        DrawMarkers(painter, i, b);
      } else {
        DrawPolyline(painter, i, b, Polyline(i, b));
        if (markers) DrawMarkers(painter, i, b);
        if (ViewFlags() & kViewTokens) DrawTokens(painter, i, b);
      }
    }
    painter.setClipping(false);
  }
  painter.restore();
}

// Draws the stretch between two neighbouring samples. The first state holds from x1 to x2; the
// second decides only whether a vertical edge is drawn at x2. Pen and font are the caller's, and
// x1 should not be greater than x2.
void DrawDigitalSegment(QPainter& painter, const PlotPanel& panel, int x1, int state1, int x2, int state2) {
  const int bottom = panel.layout.bandBottom, top = panel.layout.bandTop;
  const int g = bottom - top;
  // At a high zoom the samples can lie very far outside the plot. They are pulled in to four band
  // heights beyond it, which bounds the numbers and keeps slanted ends out of sight: with a band
  // of 20 and a plot from 100 to 500, x stays within 20 to 580.
  x1 = std::clamp(x1, panel.layout.plot.left - 4 * g, panel.layout.plot.right + 4 * g);
  x2 = std::clamp(x2, panel.layout.plot.left - 4 * g, panel.layout.plot.right + 4 * g);
  if (IsBusDisplay(panel)) {
    const int b = bottom - 1, t = top + 1, middle = (b + t) / 2;
    // The width of the slanted ends: the band's inner height, limited by the length. Height 18 and
    // length 30 give 18, and as two such ends do not fit, 9. Two samples on one pixel give -1, and
    // nothing is drawn.
    int d = std::min(x2 - x1 - 1, b - t);
    if (2 * d > x2 - x1) d /= 2;
    if (d < 0) return;
    const QPoint hexagon[] = {{x1, middle}, {x1 + d, t}, {x2 - d, t}, {x2, middle}, {x2 - d, b}, {x1 + d, b}, {x1, middle}};
    painter.drawPolyline(hexagon, 7);
    const QString text = QString::fromStdString(FormatBusValue(panel.yExpression.usage2, static_cast<std::uint32_t>(state1), panel.busWidth));
    const QFontMetrics m(painter.font());
    // The value is left out when it does not fit between the ends, so neighbouring values cannot
    // run into each other.
    if (m.horizontalAdvance(text) < x2 - x1)
      painter.drawText(QRect(x1, t, x2 - x1, b - t), Qt::AlignCenter, text);
    return;
  }
  const char level = DigitalLevel(state1), next = DigitalLevel(state2);
  // Slant of the rising and falling shapes. For a band of 20 it is 18, on a stretch 5 pixels long
  // it is 4, and it is 0 when both samples share a pixel.
  const int v = std::max(0, std::min(g - 2, x2 - x1 - 1));
  switch (level) {
    case '0':
      painter.drawLine(x1, bottom, x2, bottom);
      // An edge is drawn only for a change straight to the opposite level. Before any other state
      // the line simply ends, and the next stretch draws its own left side.
      if (next == '1') painter.drawLine(x2, bottom, x2, top);
      break;
    case '1':
      painter.drawLine(x1, top, x2, top);
      if (next == '0') painter.drawLine(x2, top, x2, bottom);
      break;
    // Both short sides lean to the right going up, which shows a signal on its way from low to
    // high; the next case mirrors this for a falling one.
    case 'R': {
      const QPoint shape[] = {{x1 + v, top + 1}, {x2, top + 1}, {x2 - v, bottom - 1}, {x1, bottom - 1}, {x1 + v, top + 1}};
      painter.drawPolyline(shape, 5);
      break;
    }
    case 'F': {
      const QPoint shape[] = {{x1, top + 1}, {x2 - v, top + 1}, {x2, bottom - 1}, {x1 + v, bottom - 1}, {x1, top + 1}};
      painter.drawPolyline(shape, 5);
      break;
    }
    case 'X':
    case 'Z':
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRect(x1, top + 1, x2 + 1 - x1, bottom - top - 1));
      if (level == 'Z') painter.drawLine(x1, top + 1 + v / 2, x2, top + 1 + v / 2);
      break;
    default:
      break;
  }
}

// Passes each pair of neighbouring points to DrawDigitalSegment, so n points give n - 1 stretches
// and a lone point draws nothing. Y values are mapped to states here, not to pixels.
void PlotPainter::DrawDigitalCurve(QPainter& painter, int panel, int branch) {
  const PlotPanel& p = doc_.Panel(panel);
  const int start = doc_.BranchStart(p, branch), end = doc_.BranchEnd(p, branch);
  if (start < 0 || end < start) return;
  QPen pen(Color(CurveColor(panel, branch)), std::max(p.style.lineWidth, 1));
  pen.setCosmetic(true);
  painter.setPen(pen);
  int px = MapValue(p, kAxisX, doc_.PointValue(p.xColumn, start), 0);
  int ps = MapPlotValue(p, kAxisY, doc_.PointValue(p.yColumn, start));
  for (int i = start + 1; i <= end; ++i) {
    const int x = MapValue(p, kAxisX, doc_.PointValue(p.xColumn, i), 0);
    const int s = MapPlotValue(p, kAxisY, doc_.PointValue(p.yColumn, i));
    DrawDigitalSegment(painter, p, px, ps, x, s);
    px = x, ps = s;
  }
}

void PlotPainter::DrawSticks(QPainter& painter, int panel, int branch) {
  const PlotPanel& p = doc_.Panel(panel);
  QPen pen(Color(CurveColor(panel, branch)), std::max(p.style.lineWidth, 1));
  pen.setCosmetic(true);
  painter.setPen(pen);
  const int base = BaselineY(p);
  // Half the marker size, as used for tokens: a plot with a shorter side of 480 gives 3, and small
  // plots keep at least 2. It widens the range below, so that sticks just outside the edge are
  // still handed to the clipping.
  const int h = std::max(2, std::min(p.layout.pixelWidth, p.layout.pixelHeight) / 160);
  for (const PixelPoint& q : BranchMarkerPoints(doc_, p, branch)) {
    if (q.x < p.layout.plot.left - h - 5 || q.x > p.layout.plot.right + h + 5) continue;
    // Very high values would give far negative coordinates. The stick is cut at -100, and the
    // clipping removes the part above the plot.
    painter.drawLine(q.x, std::max(q.y, -100), q.x, base);
  }
}

void PlotPainter::DrawTokens(QPainter& painter, int panel, int branch) {
  // The first curve of a group has no token; curve k takes shape (k - 1) mod 8, placed
  // along the curve at least a twentieth of the plot's width apart.
  const PlotPanel& p = doc_.Panel(panel);
  const int k = p.layout.indexInGroup;
  // Tokens tell the curves of a group apart, and the limits match those of the legend in
  // DrawScales: positions 1 to 9, digital curves excepted.
  if (k < 1 || k >= 10 || p.digital) return;
  const RectValue& r = p.layout.plot;
  const int h = std::max(2, std::min(p.layout.pixelWidth, p.layout.pixelHeight) / 160 + (p.style.lineWidth > 1 ? p.style.lineWidth : 0));
  const int spacing = 4 * (p.layout.pixelWidth / 80);
  // Placed so that a point right on the left edge already gets a token: with the edge at 100 and a
  // spacing of 32 this is 67, and 100 - 67 = 33 is more than 32.
  int last = r.left - spacing - 1;
  for (const PixelPoint& q : Polyline(panel, branch)) {
    // The distance is signed, so where a curve runs back to the left no tokens appear until it has
    // passed the last one again. Points outside the plot are skipped without moving the last
    // position.
    if (q.x < r.left || q.x > r.right || q.y < r.top || q.y > r.bottom || q.x - last <= spacing) continue;
    DrawTokenShape(painter, (k - 1) % 8, QPoint(q.x, q.y), h, Color(CurveColor(panel, branch)),
                   Color(doc_.plotColors.backgroundColor));
    last = q.x;
  }
}

void PlotPainter::DrawMarkers(QPainter& painter, int panel, int branch) {
  const PlotPanel& p = doc_.Panel(panel);
  // The marker grows with the line so that a thick curve does not hide it: width 1 gives a box of
  // 5 pixels, width 4 one of 9.
  const int b = std::max(p.style.lineWidth, 1) / 2;
  const QColor colour = Color(CurveColor(panel, branch));
  painter.setPen(colour);
  // Odd styles are filled with the curve's colour: 0 and 1 are circles, 2 and 3 squares. Hollow
  // ones are filled with the background colour, which hides the line behind them.
  const bool filled = p.style.pointStyle == 1 || p.style.pointStyle == 3;
  painter.setBrush(filled ? QBrush(colour) : QBrush(Color(doc_.plotColors.backgroundColor)));
  for (const PixelPoint& q : BranchMarkerPoints(doc_, p, branch)) {
    const QRect box(q.x - b - 2, q.y - b - 2, 2 * b + 5, 2 * b + 5);
    if (p.style.pointStyle <= 1) painter.drawEllipse(box);
    else painter.drawRect(box);
  }
  // The brush is put back because the caller goes on with the same painter, and closed shapes
  // drawn next would be filled.
  painter.setBrush(Qt::NoBrush);
}

// The second half of the object drawing, done after the curves and the title. The labels of data
// points come last, so objects do not cover them.
void PlotPainter::DrawObjects(QPainter& painter) {
  DrawObjectLayer(painter, false);
  DrawPointLabels(painter);
}

void PlotPainter::DrawObjectLayer(QPainter& painter, bool background) {
  // Unselected objects first, selected ones over them; a background object that is
  // selected comes forward so that it can be seen.
  std::vector<PlotObject>& objects = PlotObjectsOf(doc_);
  for (int pass = 0; pass < 2; ++pass)
    for (PlotObject& o : objects) {
      const bool selected = (o.style.flags & kPlotObjectSelected) != 0;
      if (selected != (pass == 1)) continue;
      // A non-zero first field puts an object behind the curves. While it is selected it fails
      // this test in the background call and passes in the later one, so it is still drawn exactly
      // once.
      if ((o.first != 0 && !selected) != background) continue;
      DrawObject(painter, o);
    }
}

// The object is not const because colour corrections are stored in it. Hidden objects, those of
// type 0 and those whose panel no longer exists are left out before the painter is touched.
void PlotPainter::DrawObject(QPainter& painter, PlotObject& o) {
  if ((o.style.flags & kPlotObjectHidden) || o.panel >= doc_.PanelCount() || o.type == 0) return;
  const RectValue& d = options_.drawRect;
  painter.save();
  const bool windowAnchored = o.panel < 0;
  // A panel's title stands above its plot, outside the data area.
  if (!windowAnchored && !o.autoPlaced) {
    const RectValue& r = doc_.Panel(o.panel).layout.plot;
    painter.setClipRect(QRect(r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2));
  }
  // A colour that matches what lies under the object would hide it: it takes its
  // complement, which is kept.
  const int under = windowAnchored ? WindowBackground() : doc_.plotColors.backgroundColor;
  if (o.style.colour != kNoColour && Color(o.style.colour) == Color(under)) o.style.colour ^= 15;
  if (Color(o.font.colour) == Color(under)) o.font.colour ^= 15;
  const bool selected = (o.style.flags & kPlotObjectSelected) != 0;
  // Selection wins over the object's own colour, so an object without a border also gets one while
  // selected. Here -1 stands for no outline and has to be tested before the colour is looked up.
  const int border = selected ? kSelectColour : o.style.colour == kNoColour ? -1 : o.style.colour;
  const int weight = std::max<int>(o.style.weight, 1);
  painter.setPen(border < 0 ? QPen(Qt::NoPen) : QPen(Color(border), weight, PenStyleOf(o.style.linePattern)));
  // Text is left out because its case below paints its own solid background and ignores the fill
  // pattern.
  const bool filled = o.style.fillColour != kNoColour && o.type != kPlotObjectText;
  // Fill patterns 0..5 are hatches in the fill colour; 10 (and any other) is solid.
  const Qt::BrushStyle fill = HatchOfFillPattern(o.style.fillPattern);
  painter.setBrush(filled ? QBrush(Color(selected ? kSelectColour : o.style.fillColour), fill) : QBrush(Qt::NoBrush));
  // This rectangle may be reversed, with left greater than right, when the object was drawn that
  // way. Lines and dimensions need that direction; closed shapes use the normalized box.
  const RectValue rect = ObjectDeviceRect(doc_, o, d, text_);
  const QPoint a(rect.left, rect.top), b(rect.right, rect.bottom);
  const QRect box = QRect(a, b).normalized();
  switch (o.type) {
    case kPlotObjectLine: painter.drawLine(a, b); break;
    case kPlotObjectEllipse: painter.drawEllipse(box); break;
    case kPlotObjectRectangle:
      // The corner radius is an eighth of each side, so a box of 80 by 40 gets corners of 10 by 5.
      if (o.styleFlags & 0x0002) painter.drawRoundedRect(box, box.width() / 8.0, box.height() / 8.0);
      else painter.drawRect(box);
      break;
    case kPlotObjectDiamond: {
      const QPoint c = box.center();
      const QPoint corners[] = {{c.x(), box.top()}, {box.right(), c.y()}, {c.x(), box.bottom()}, {box.left(), c.y()}};
      painter.drawPolygon(corners, 4);
      break;
    }
    // A quarter turn in sixteenths of a degree, from three o'clock to twelve. It is part of the
    // ellipse that fills the box, so the arc covers the upper right quarter.
    case 5: painter.drawArc(box, 0, 90 * 16); break;
    case 6: painter.drawPie(box, 0, 90 * 16); break;
    case kPlotObjectPoly: {
      QPolygon polygon;
      for (const PlotObjectPoint& q : o.points) {
        const PointValue p = PolyPointToDevice(doc_, o.panel, q, d);
        polygon << QPoint(p.x, p.y);
      }
      // A filled polygon is closed from the last point back to the first, an unfilled one stays
      // open. The odd-even rule leaves holes where the outline crosses itself.
      if (filled) painter.drawPolygon(polygon, Qt::OddEvenFill);
      else painter.drawPolyline(polygon);
      break;
    }
    case 13:
    case 14:
    case 15: {
      // Braces: a bracket along the box's left, right or both sides.
      auto bracket = [&](int x, int inward) {
        // The sign decides which way the arms point; the tip in the middle goes the other way. In
        // a box 80 wide the left brace has its spine at 20, its arms end at 40 and its tip touches
        // 0. Narrow boxes use at least 3 pixels.
        const int mid = box.center().y(), w = std::max(box.width() / 4, 3) * inward;
        painter.drawLine(x + w, box.top(), x, box.top() + 3);
        painter.drawLine(x, box.top() + 3, x, mid - 3);
        painter.drawLine(x, mid - 3, x - w, mid);
        painter.drawLine(x - w, mid, x, mid + 3);
        painter.drawLine(x, mid + 3, x, box.bottom() - 3);
        painter.drawLine(x, box.bottom() - 3, x + w, box.bottom());
      };
      // Type 13 draws the left brace, 14 the right one and 15 both.
      if (o.type != 14) bracket(box.left() + box.width() / 4, 1);
      if (o.type != 13) bracket(box.right() - box.width() / 4, -1);
      break;
    }
    case kPlotObjectText: {
      const QString text = ToQString(ObjectDisplayText(o));
      const QRect textBox(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
      // Fill, outline and text come in this order, as a later fill would cover the text.
      if (o.style.fillColour != kNoColour) painter.fillRect(textBox, Color(o.style.fillColour));
      if (border >= 0) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(textBox);
      }
      painter.setFont(text_.Font());
      painter.setPen(Color(selected ? kSelectColour : o.font.colour));
      painter.drawText(textBox, Qt::AlignCenter, text);
      break;
    }
    case kPlotObjectTag: {
      // The second pair of anchors is where the text stands; the line joins it to the marked
      // point. The text box ends at that height, so the text sits above the line's end.
      const PointValue t = ObjectPointToDevice(doc_, o.panel, o.anchors[2], o.anchors[3], d);
      painter.drawLine(a, QPoint(t.x, t.y));
      painter.drawEllipse(QRect(a.x() - 2, a.y() - 2, 5, 5));
      const QFontMetrics m(text_.Font());
      // A text of the user's own replaces the measured value; with an empty text the value is
      // worked out anew on each drawing and follows the data.
      const QString text = ToQString(o.text.empty() ? MeasureValueText(doc_, o) : o.text);
      painter.setPen(Color(selected ? kSelectColour : o.font.colour));
      painter.drawText(QRect(t.x, t.y - m.height(), m.horizontalAdvance(text) + 4, m.height()), Qt::AlignLeft, text);
      break;
    }
    case kPlotObjectMeasureH:
    case kPlotObjectMeasureV: {
      // A dimension line between the two points at the measure's position, with the
      // difference written at its middle.
      const bool horizontal = o.type == kPlotObjectMeasureH;
      const int x1 = rect.left, y1 = rect.top, x2 = rect.right, y2 = rect.bottom;
      // A horizontal dimension lies at a height, so its position is a Y value, and a vertical one
      // takes an X value. Being stored as a value and not in pixels, it keeps its place when the
      // plot is zoomed.
      const int at = horizontal ? ObjectValueToDevice(doc_, o.panel, o.measure, kAxisY, d)
                                : ObjectValueToDevice(doc_, o.panel, o.measure, kAxisX, d);
      const QPoint m1 = horizontal ? QPoint(x1, at) : QPoint(at, y1);
      const QPoint m2 = horizontal ? QPoint(x2, at) : QPoint(at, y2);
      painter.drawLine(m1, m2);
      if (horizontal) {
        // Extension lines join the two measured points to the dimension line, which need not pass
        // through either of them.
        painter.drawLine(x1, y1, x1, at);
        painter.drawLine(x2, y2, x2, at);
      } else {
        painter.drawLine(x1, y1, at, y1);
        painter.drawLine(x2, y2, at, y2);
      }
      const QFontMetrics m(text_.Font());
      const QString text = ToQString(o.text.empty() ? MeasureValueText(doc_, o) : o.text);
      const QPoint middle = (m1 + m2) / 2;
      const QRect label(middle.x() - m.horizontalAdvance(text) / 2 - 2, middle.y() - m.height() - 1,
                        m.horizontalAdvance(text) + 4, m.height());
      // Clears the piece of the dimension line behind the text so that the number stays readable.
      painter.fillRect(label, Color(under));
      painter.setPen(Color(selected ? kSelectColour : o.font.colour));
      painter.drawText(label, Qt::AlignCenter, text);
      break;
    }
    default: break;
  }
  painter.restore();
}

void PlotPainter::DrawPointLabels(QPainter& painter) {
  painter.save();
  const QFontMetrics m(text_.Font());
  for (int i = 0; i < doc_.PanelCount(); ++i) {
    const PlotPanel& p = doc_.Panel(i);
    const AnalysisKindLimits* kind = doc_.limits.Kind(doc_.analysisKind);
    // A panel without a valid limits row has no settings that could ask for labels. The upper
    // bound matters after rows were removed while the panels still hold the old numbers.
    if (!kind || p.limitsRow < 0 || p.limitsRow >= static_cast<int>(kind->rows.size())) continue;
    const LimitsRow& row = kind->rows[static_cast<std::size_t>(p.limitsRow)];
    if (!row.showDataPoints || p.pointLabels.texts.empty()) continue;
    const RectValue& r = p.layout.plot;
    painter.setClipRect(QRect(r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2));
    for (std::size_t b = 0; b < p.pointLabels.values.size(); ++b)
      for (std::size_t k = 0; k < p.pointLabels.texts.size() && k < p.pointLabels.values[b].size(); ++k) {
        const auto [vx, vy] = p.pointLabels.values[b][k];
        const int x = ValueToPixel(p, kAxisX, vx), y = ValueToPixel(p, kAxisY, vy);
        painter.setPen(Color(p.style.textColor));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(x - 4, y - 4, 9, 9));
        std::string label = p.pointLabels.texts[k];
        if (row.showDataPointLabelsY) label += "," + p.FormatAxisValue(kAxisY, vy);
        const QString text = ToQString(label);
        QRect box(x + 5, y + 5, m.horizontalAdvance(text) + 4, m.height());
        // A label that would cross the right or bottom edge moves to the other side of its point,
        // in both directions at once. With a width of 40 its left edge goes from x + 5 to x - 47,
        // which clears the circle around the point.
        if (box.right() > r.right || box.bottom() > r.bottom) box.translate(-(box.width() + 2 + 10), -(box.height() + 2 + 10));
        painter.fillRect(box, Color(15));
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, text);
      }
    painter.setClipping(false);
  }
  painter.restore();
}

// ---- Overlay

void PlotPainter::DrawOverlay(QPainter& painter) {
  // These parts change with the cursors or the run while the curves stay the same, hence a
  // separate step after DrawAll. In cursor mode the lines come once per group, the readouts per
  // panel, and the selected curve's tags last, on top. Current values are printed only outside
  // cursor mode.
  painter.save();
  painter.setFont(text_.Font());
  if (options_.cursorMode) {
    for (int i = 0; i < doc_.PanelCount(); ++i) {
      const PlotPanel& p = doc_.Panel(i);
      if (p.Skipped() || p.lastPoint < 0 || !p.layout.laidOut) continue;
      if (p.layout.indexInGroup == 0) DrawCursorLines(painter, i);
      DrawReadouts(painter, i);
    }
    if (doc_.selectedPanel >= 0 && doc_.selectedPanel < doc_.PanelCount() && doc_.Panel(doc_.selectedPanel).lastPoint >= 0)
      DrawTags(painter, doc_.selectedPanel);
  } else if (options_.printValues) {
    for (int i = 0; i < doc_.PanelCount(); ++i)
      if (!doc_.Panel(i).Skipped() && doc_.Panel(i).layout.laidOut) DrawReadouts(painter, i);
  }
  painter.restore();
}

// Draws both cursors for one group and expects the group's first panel, whose layout gives the
// area. The primary cursor is dotted and the secondary dashed, so they differ without colour as
// well.
void PlotPainter::DrawCursorLines(QPainter& painter, int index) {
  const KindPlotSettings& k = doc_.kindSettings[static_cast<std::size_t>(KindOf(doc_))];
  const int selected = doc_.selectedPanel;
  for (int c = 0; c < 2; ++c) {
    const PlotPanel& p = doc_.Panel(index);
    int colour = c == 0 ? k.cursorColorPrimary : k.cursorColorSecondary;
    // Here the flip affects this drawing alone; the cursor colour in the settings is kept.
    if (Color(colour) == Color(doc_.plotColors.backgroundColor)) colour ^= 15;
    QPen pen(Color(colour), 1, c == 0 ? Qt::DotLine : Qt::DashLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const RectValue& r = p.layout.plot;
    // The cursor stands on the selected curve when it is in this group.
    const PlotPanel& on = selected >= 0 && selected < doc_.PanelCount() && doc_.Panel(selected).plotGroup == p.plotGroup
                              ? doc_.Panel(selected)
                              : p;
    const PointValue at = CursorPixel(on, c);
    if (p.plotType == kPlotPolar) {
      // In a polar plot the cursor is the circle of constant magnitude through its point. It is
      // left out when the point lies beyond the outer circle.
      const double radius = std::hypot(at.x - p.layout.circleX, at.y - p.layout.circleY);
      if (radius <= p.layout.circleRadius) painter.drawEllipse(QPointF(p.layout.circleX, p.layout.circleY), radius, radius);
    } else if (p.plotType == kPlotSmith) {
      // The constant-resistance circle through the point.
      ComplexNumber g{on.cursors[c].y, on.cursors[c].y2}, z{};
      ReflectionToImpedance(z, g);
      const RectValue box = ResistanceCircleRect(p, z.re);
      if (box.right - box.left <= 2 * p.layout.circleRadius + 2) painter.drawEllipse(ToQRect(box));
    } else {
      if (at.x >= r.left && at.x <= r.right) painter.drawLine(at.x, r.top, at.x, r.bottom);
      // The horizontal line is limited to the group of the selected curve, as its height means
      // nothing on another group's scale.
      if (doc_.horizontalCursor && index == doc_.FirstOfGroup(selected) && at.y >= r.top && at.y <= r.bottom)
        painter.drawLine(r.left, at.y, r.right, at.y);
    }
    // The boxes have sides of 8 and 6 pixels, so both can be seen when the cursors stand on the
    // same point.
    const int half = c == 0 ? 4 : 3;
    painter.setPen(QPen(Color(colour), 1));
    painter.drawRect(QRect(at.x - half, at.y - half, 2 * half, 2 * half));
  }
}

void PlotPainter::DrawReadouts(QPainter& painter, int index) {
  const PlotPanel& p = doc_.Panel(index);
  const QFontMetrics m(text_.Font());
  const int lineHeight = text_.LineHeight();
  const int background = WindowBackground();
  // Clears its own box first, since a new value is written over the old one and may be shorter.
  // Text that does not fit becomes "#", because a cut-off number could be misread as a different
  // value.
  auto cell = [&](int x, int y, int width, const std::string& text, int colour) {
    const QRect box(x, y, width, lineHeight);
    painter.fillRect(box, Color(background));
    painter.setPen(Color(colour));
    const QString shown = m.horizontalAdvance(ToQString(text)) > width ? QString("#") : ToQString(text);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, shown);
  };
  const KindPlotSettings& k = doc_.kindSettings[static_cast<std::size_t>(KindOf(doc_))];
  const int windowText = k.textFont.colour == background ? k.textFont.colour ^ 15 : k.textFont.colour;
  const RectValue& r = p.layout.plot;
  if (!options_.cursorMode) {
    // The current values after the titles.
    const int x = p.layout.legendX + p.layout.axisTitleWidth[kAxisY] + m.horizontalAdvance("W");
    cell(x, p.layout.legendY, m.horizontalAdvance("0") * 17, p.FormatAxisValue(kAxisY, p.plotValue[kAxisY]), p.style.textColor);
    if (p.layout.indexInGroup == 0 && !IsChart(p))
      cell(p.layout.xTitleX + p.layout.axisTitleWidth[kAxisX] + m.horizontalAdvance("W"), p.layout.xTitleY,
           m.horizontalAdvance("0") * 17, p.FormatAxisValue(kAxisX, p.plotValue[kAxisX]), windowText);
    return;
  }
  // A rectangular plot 500 wide has columns of 100: the first is left to the legend title, and the
  // four values start at 100, 200, 300 and 400. Charts use six of seven columns, counted from the
  // left edge.
  const int columns = IsChart(p) ? 7 : 5;
  const int width = (r.right - r.left) / columns;
  auto column = [&](int n) { return r.left + (n + 1) * width; };
  if (p.layout.indexInGroup == 0) {
    // The headers one line above the group's first legend line.
    const int y = p.layout.legendY - lineHeight;
    if (IsChart(p)) {
      const char* polar[] = {"F Left", "Refl. Left", "Mag/Ang Left", "F Right", "Refl. Right", "Mag/Ang Right"};
      const char* smith[] = {"F Left", "Refl. Left", "Z Left", "F Right", "Refl. Right", "Z Right"};
      for (int n = 0; n < 6; ++n)
        cell(r.left + n * width, y, width, p.plotType == kPlotPolar ? polar[n] : smith[n], windowText);
    } else {
      const char* headers[] = {"Left", "Right", "Delta", "Slope"};
      for (int n = 0; n < 4; ++n) cell(column(n), y, width, headers[n], windowText);
    }
  }
  if (IsChart(p)) {
    // The order has to match the header texts above: frequency, reflection and converted value for
    // the left cursor, then the same for the right.
    const std::string values[6] = {
        p.FormatAxisValue(kAxisX, p.cursors[0].x), FormatComplexValue(p, p.cursors[0].y, p.cursors[0].y2, false),
        FormatComplexValue(p, p.cursors[0].y, p.cursors[0].y2, true), p.FormatAxisValue(kAxisX, p.cursors[1].x),
        FormatComplexValue(p, p.cursors[1].y, p.cursors[1].y2, false), FormatComplexValue(p, p.cursors[1].y, p.cursors[1].y2, true)};
    for (int n = 0; n < 6; ++n) cell(r.left + n * width, p.layout.legendY, width, values[n], p.style.textColor);
    return;
  }
  const CursorReadout y = CursorReadoutOf(doc_, p, kAxisY);
  const std::string ys[4] = {y.left, y.right, y.delta, y.slope};
  for (int n = 0; n < 4; ++n) cell(column(n), p.layout.legendY, width, ys[n], p.style.textColor);
  if (p.layout.indexInGroup == 0) {
    // The X row belongs to the whole group and is written once, under the plot. It has no slope,
    // so the fourth column stays empty.
    const CursorReadout x = CursorReadoutOf(doc_, p, kAxisX);
    const std::string xs[3] = {x.left, x.right, x.delta};
    for (int n = 0; n < 3; ++n) cell(column(n), p.layout.xTitleY, width, xs[n], windowText);
  }
}

void PlotPainter::DrawTags(QPainter& painter, int index) {
  const PlotPanel& p = doc_.Panel(index);
  const KindPlotSettings& k = doc_.kindSettings[static_cast<std::size_t>(KindOf(doc_))];
  const QFontMetrics m(text_.Font());
  const RectValue& r = p.layout.plot;
  // Clears a box near the given point, then draws frame and text in it. The frame is one pixel
  // smaller because an outline reaches one pixel past its rectangle and would otherwise leave the
  // filled area.
  auto tag = [&](int x, int y, const std::string& text, bool pointTag) {
    const QString shown = ToQString(text);
    const RectValue box = PlaceTagBox(x, y, m.horizontalAdvance(shown), m.height(), pointTag, r);
    const QRect q = ToQRect(box);
    painter.fillRect(q, Color(k.trackerBackground));
    painter.setPen(Color(k.trackerFont.colour));
    painter.drawRect(q.adjusted(0, 0, -1, -1));
    painter.drawText(q.adjusted(1, 1, -1, -1), Qt::AlignCenter, shown);
  };
  for (int c = 0; c < 2; ++c) {
    const PointValue at = CursorPixel(p, c);
    // These two tags stand where the cursor lines meet the axes, X at the bottom and Y at the
    // left. Round charts have no such axes.
    if (doc_.interceptTracker && !IsChart(p)) {
      tag(at.x + 1, r.bottom - 1, p.FormatAxisValue(kAxisX, p.cursors[c].x), false);
      tag(r.left + 1, at.y + 1, p.FormatAxisValue(kAxisY, p.cursors[c].y), false);
    }
    // Value and branch label share one tag, so either option alone is enough to show it, and an
    // empty result shows none.
    if (doc_.cursorTracker || doc_.branchInfo) {
      std::string text;
      if (doc_.cursorTracker) {
        text = IsChart(p) ? FormatComplexValue(p, p.cursors[c].y, p.cursors[c].y2, true)
                          : p.FormatAxisValue(kAxisX, p.cursors[c].x) + "," + p.FormatAxisValue(kAxisY, p.cursors[c].y);
      }
      if (doc_.branchInfo && doc_.BranchCount() > 1) {
        // MakeBranchLabel works on the document's current branch, so the cursor's branch is set
        // for the call and the old one put back. Do not add an early exit in between, or the
        // document would be left on the wrong branch.
        const int saved = doc_.currentBranch;
        doc_.currentBranch = p.cursors[c].branch;
        const std::string label = doc_.MakeBranchLabel(0, 0, false);
        doc_.currentBranch = saved;
        if (!label.empty()) text += (text.empty() ? "" : " ") + label;
      }
      if (!text.empty()) tag(at.x + 1, at.y + 1, text, true);
    }
  }
}

}  // namespace qv
