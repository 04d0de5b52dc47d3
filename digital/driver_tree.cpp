#include "digital/driver_tree.h"

namespace qv {
namespace {

bool Better(const DriverRank& a, const DriverRank& b) {
  return a.strength > b.strength || (a.strength == b.strength && a.strength >= 0 && a.position < b.position);
}

}  // namespace

TopTwo MergeTopTwo(const TopTwo& a, const TopTwo& b) {
  // Each pair is ordered; the two best of four are the better heads and the better of
  // the loser head and the winner's second.
  TopTwo out;
  if (Better(b.first, a.first)) {
    out.first = b.first;
    out.second = Better(a.first, b.second) ? a.first : b.second;
  } else {
    out.first = a.first;
    out.second = Better(b.first, a.second) ? b.first : a.second;
  }
  return out;
}

void DriverTree::Set(int slot, const DriverRank& rank) {
  const int leaf = slot - start_;
  if (leaf < 0 || leaf >= count_) return;
  std::size_t i = static_cast<std::size_t>(size_ + leaf);
  nodes_[i] = TopTwo{rank, DriverRank{}};
  for (i /= 2; i >= 1; i /= 2) nodes_[i] = MergeTopTwo(nodes_[2 * i], nodes_[2 * i + 1]);
}

}  // namespace qv
