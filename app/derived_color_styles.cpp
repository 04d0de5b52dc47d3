/*
 * Copies colours and the patch colouring between the preferences' display styles and the defaults
 * in DerivedColors(), one function for each direction. Both directions go through the same two
 * index tables, so a colour returns to the style it came from.
 */
#include "app/derived_color_styles.h"

#include <algorithm>
#include <cstddef>

#include "app/preferences.h"
#include "plot/derived_color_defaults.h"

namespace qv {

// The position is the slot in the surface array and the value the index into displayStyles, so
// slot 0 pairs with style 38. The loops run to the array's size, which must not exceed the
// table's.
const int k3DColorStyles[9] = {38, 41, 45, 42, 43, 44, 37, 39, 40};
const int kHistogramColorStyles[8] = {30, 33, 35, 36, 34, 29, 31, 32};

void PublishDerivedColorDefaults() {
  const PreferenceState& p = Preferences();
  DerivedColorDefaults& d = DerivedColors();
  for (std::size_t i = 0; i < d.surface.size(); ++i)
    d.surface[i] = p.displayStyles[static_cast<std::size_t>(k3DColorStyles[i])].colour;
  for (std::size_t i = 0; i < d.histogram.size(); ++i)
    d.histogram[i] = p.displayStyles[static_cast<std::size_t>(kHistogramColorStyles[i])].colour;
  // A stored 9 is published as 5 and a stored -1 as 0.
  d.surfacePatchColoring = std::clamp(p.patchColoring, 0, 5);
}

void KeepDerivedColorDefaults() {
  PreferenceState& p = Preferences();
  const DerivedColorDefaults& d = DerivedColors();
  for (std::size_t i = 0; i < d.surface.size(); ++i)
    p.displayStyles[static_cast<std::size_t>(k3DColorStyles[i])].colour = static_cast<std::uint8_t>(d.surface[i]);
  for (std::size_t i = 0; i < d.histogram.size(); ++i)
    p.displayStyles[static_cast<std::size_t>(kHistogramColorStyles[i])].colour = static_cast<std::uint8_t>(d.histogram[i]);
  p.patchColoring = d.surfacePatchColoring;
}

}  // namespace qv
