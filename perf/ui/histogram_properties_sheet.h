#pragma once
// The Monte Carlo histogram window's "Properties" sheet: Plot (title, what is measured,
// the temperature, the value format), Font (the histogram's font; its size follows the
// window) and Color (the eight colours). Apply recomputes the histogram at once; Cancel
// puts back what every page found when it opened, the range texts too.
#include <vector>

#include "perf/ui/derived_color_page.h"

class QWidget;

namespace qv {

class HistogramDoc;

inline constexpr int kHistogramTitle = 20300, kHistogramAutoTitle = 20301;
inline constexpr int kHistogramFormatButton = 17170, kHistogramFormatText = 17171;
inline constexpr int kHistogramColorObjects = 273;

bool RunHistogramProperties(HistogramDoc& doc, bool newWindow, QWidget* parent);

// The Color page of Default Properties' Monte Carlo tab: the colours of new histograms
// (in the window page's order).
CPropertyPage2* MakeHistogramColorDefaultsPage(std::vector<ColorEntry> entries);

}  // namespace qv
