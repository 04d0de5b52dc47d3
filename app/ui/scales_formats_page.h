#pragma once
// The scales and formats defaults of new plot windows, one page per kind (5 the 2D
// analysis plots, 7 the 3D plots, 12 the performance plots, 13 the FFT windows): the
// number formats of the scales and values, the scale factors and units, the scaling
// switches, the grid counts and the slope calculation.
#include "platform/property_sheet.h"

namespace qv {

inline constexpr int kScaleFormatButtons[8] = {19781, 19782, 19783, 19784, 19785, 19786, 18976, 19795};
inline constexpr int kScaleFormatLabels[8] = {19787, 19788, 19789, 19791, 19792, 19793, 19790, 19794};
inline constexpr int kScaleFactorX = 1622, kScaleFactorY = 1623, kScaleUnitsX = 1624, kScaleUnitsY = 1625;
inline constexpr int kStaticGridsX = 20229, kStaticGridsY = 20230, kSameYScales = 20218, kEnableScalingX = 1465;
inline constexpr int kEnableScalingY = 1466, kKeepXScalesSame = 1467, kStaticGrids = 20224, kSlopeCalculation = 20223;

// The page of a kind (its dialog: 15689 for kind 5, 14590 for 7, 15687 for 12 and 13).
CPropertyPage2* NewScalesAndFormatsDefaultsPage(int kind);

}  // namespace qv
