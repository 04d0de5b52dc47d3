#pragma once
// The colours new 3D windows and Monte Carlo histograms take (the preferences publish
// them; the windows' "Set Default" changes them). The built-in values are a
// default-constructed record's.
#include <array>

namespace qv {

struct DerivedColorDefaults {
  // 3D windows, in the order of their Color page: text, grid, isolines, the X, Y and Z
  // axis planes, window background, select, select box; and the patch colouring (0 Clear,
  // 1 Spectrum, 2 Gray, 3 Blue, 4 Red, 5 Green).
  std::array<int, 9> surface{12, 8, 0, 15, 15, 15, 15, 9, 4};
  int surfacePatchColoring = 1;
  // Histograms: font, grid, bar front, bar top/side, graph background, window background,
  // select, select box.
  std::array<int, 8> histogram{12, 8, 15, 7, 15, 7, 9, 4};
};
DerivedColorDefaults& DerivedColors();

}  // namespace qv
