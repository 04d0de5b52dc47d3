#pragma once
// The small pictures of the limits grid's icon zones, drawn in code in one style: the X
// and Y axis scale (evenly spaced ticks for linear, crowding ticks for logarithmic), the
// curve's colour swatch, the numeric-output page (lined when the curve is printed) and
// the chart type (rectangular grid, polar circle, Smith chart).
#include <QColor>
#include <QRect>

class QPainter;

namespace qv {

enum class LimitsIcon { kXScale, kYScale, kNumericOutput };

void DrawLimitsIcon(QPainter& painter, const QRect& zone, LimitsIcon icon, bool on);
void DrawColorSwatch(QPainter& painter, const QRect& zone, const QColor& color);
void DrawChartTypeIcon(QPainter& painter, const QRect& zone, int chartType);

}  // namespace qv
