#include "plot/branch_colors.h"

#include <array>

namespace qv {
namespace {

// Strong colours of the colour table, alternating in hue and lightness: blue, red, green,
// magenta, black, brown, teal, purple, orange, navy, dark red, dark green, violet, olive,
// dark grey, crimson.
constexpr std::array<int, 16> kBranchColors = {12, 9, 2, 13, 0, 21, 6, 5, 35, 4, 1, 47, 52, 3, 61, 26};

}  // namespace

int BranchColorIndex(int curveColor, int branch, int background) {
  if (branch <= 0) return curveColor;
  constexpr int n = static_cast<int>(kBranchColors.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (kBranchColors[static_cast<std::size_t>(i)] == curveColor) start = i;
  // Branch b takes the b-th colour after the curve's own, the background's passed over.
  int position = start, taken = 0;
  while (taken < branch) {
    position = (position + 1) % n;
    const int colour = kBranchColors[static_cast<std::size_t>(position)];
    if (colour != background && colour != curveColor) ++taken;
  }
  return kBranchColors[static_cast<std::size_t>(position)];
}

}  // namespace qv
