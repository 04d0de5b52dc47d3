#pragma once
// The Monte Carlo histogram window's "Properties" sheet: Plot (title, what is measured,
// the temperature, the value format), Font (the histogram's font; its size follows the
// window) and Color (the eight colours). Apply recomputes the histogram at once; Cancel
// puts back what every page found when it opened, the range texts too.
class QWidget;

namespace qv {

class HistogramDoc;

inline constexpr int kHistogramTitle = 20300, kHistogramAutoTitle = 20301;
inline constexpr int kHistogramFormatButton = 17170, kHistogramFormatText = 17171;
inline constexpr int kHistogramColorObjects = 273;

bool RunHistogramProperties(HistogramDoc& doc, bool newWindow, QWidget* parent);

}  // namespace qv
