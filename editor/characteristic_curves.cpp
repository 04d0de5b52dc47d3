/*
 * Looks up the plot names for an electrical type in a fixed table. The types in kLaplaceTypes are
 * answered first, then the family rows are searched, and an unlisted type yields an empty list.
 */
#include "editor/characteristic_curves.h"

#include <algorithm>
#include <initializer_list>

namespace qv {
namespace {

// An initializer_list does not own its elements; the rows stay valid because the table in
// CharacteristicCurveNames is static.
struct CurveFamily {
  std::initializer_list<int> types;
  std::initializer_list<const char*> curves;
};

// Laplace formula and table sources and the z-domain sources share their curves.
constexpr int kLaplaceTypes[] = {31, 32, 33, 34, 43, 44, 45, 46, 131, 132, 133, 134};

}  // namespace

std::vector<std::string> CharacteristicCurveNames(int type) {
  static const CurveFamily families[] = {
      {{1, 13, 16, 17, 30, 129}, {"Voltage vs. Time"}},
      {{5}, {"If vs. Vf", "Ir vs. Vr"}},
      {{6, 7, 36, 38}, {"Ic vs. Vce", "DC Current Gain", "Vce Saturation Voltage", "Beta vs. Frequency"}},
      {{8, 9, 24, 25, 48}, {"Vds vs. Id"}},
      {{11, 21}, {"Current vs. Time"}},
      {{19}, {"Bode Plot"}},
      {{35, 37}, {"Plot"}},
      {{117, 124, 128, 130}, {"State vs. Time"}},
      {{123}, {"BH"}},
      {{147}, {"Ic vs. Vce"}},
  };
  std::vector<std::string> names;
  if (std::find(std::begin(kLaplaceTypes), std::end(kLaplaceTypes), type) != std::end(kLaplaceTypes))
    return {"Bode", "Step Response"};
  // Names keep their row order, so type 5 gives "If vs. Vf" at index 0 and "Ir vs. Vr" at 1.
  for (const CurveFamily& family : families)
    if (std::find(family.types.begin(), family.types.end(), type) != family.types.end())
      for (const char* curve : family.curves) names.emplace_back(curve);
  return names;
}

}  // namespace qv
