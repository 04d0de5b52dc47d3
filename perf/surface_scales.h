#pragma once
// The numeric scales along the edges of a 3D window's box: the values labelled on an
// axis and their texts in the axis's scale format. A linear axis is labelled at its ends
// and at every division between them; a logarithmic one where the 2D plots' log walk
// labels it (each decade; also 2 and 5 of every decade when asked).
#include <string>
#include <vector>

#include "core/number_format.h"

namespace qv {

struct SurfaceScaleText {
  double value = 0;
  std::string text;
};

inline constexpr int kSurfaceScaleDivisions = 5;

// minorLogAll labels every step of a decade on a logarithmic axis.
std::vector<SurfaceScaleText> SurfaceScaleLabels(double low, double high, bool linear, const NumberFormat& format,
                                                 bool minorLog25, bool minorLogAll = false);

// The values inside low .. high where a wall's grid crosses the axis: the divisions of a
// linear axis; on a logarithmic one each decade, every step with minorLogAll and 2 and 5
// of a decade with minorLog25.
std::vector<double> SurfaceWallGridValues(double low, double high, bool linear, bool minorLog25, bool minorLogAll);

}  // namespace qv
