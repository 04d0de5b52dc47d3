#pragma once
// Internal to the sparse matrix package (users include solver/sparse_matrix.h).
// Pivot-candidate index of the Markowitz ordering: a minimum tree over the Markowitz
// products of the positions 1..n. The pivot searches visit positions from the highest
// number downwards and only care about positions whose product does not exceed the best
// seen so far; the tree finds the next such position in O(log n) instead of scanning the
// product array, so ordering a matrix costs time close to linear in its size.
#include <bit>
#include <climits>
#include <vector>

#include "solver/sparse_memory.h"

namespace qv {

class MarkowitzIndex {
 public:
  static constexpr int kAbsent = INT_MAX;  // position is no candidate
  static constexpr int kLeavesScanned = 16;  // leaves read in a row before walking the tree

  explicit MarkowitzIndex(int size) : leaves_(1) {
    while (leaves_ < size + 1) leaves_ *= 2;
    tree_.assign(2 * leaves_, kAbsent);
  }

  void Set(int position, int value) {
    int node = leaves_ + position;
    if (tree_[node] == value) return;
    tree_[node] = value;
    for (node /= 2; node >= 1; node /= 2) {
      int smaller = tree_[2 * node] < tree_[2 * node + 1] ? tree_[2 * node] : tree_[2 * node + 1];
      if (tree_[node] == smaller) break;
      tree_[node] = smaller;
    }
  }

  int Get(int position) const { return tree_[leaves_ + position]; }

  // Highest position in [low, high] whose value is <= limit, or -1 when none. Walks up
  // from the leaf of `high` to the nearest subtree on its left that holds a candidate and
  // down to that subtree's rightmost candidate: cheap when the answer lies close by.
  int HighestAtMost(int low, int high, int limit) const {
    if (low > high) return -1;
    // Tied candidates often lie a few positions apart: reading the next leaves in a row
    // is cheaper than the walk, whose every level waits on the load before it.
    const int* leaf = tree_.data() + leaves_;
    const int scanned = high - kLeavesScanned + 1 > low ? high - kLeavesScanned + 1 : low;
    for (int p = high; p >= scanned; --p)
      if (leaf[p] <= limit) return p;
    if (scanned == low) return -1;
    high = scanned - 1;
    unsigned node = static_cast<unsigned>(leaves_ + high);
    if (tree_[node] <= limit) return high;
    for (;;) {
      node >>= std::countr_zero(node);  // climb while a left child (the root is odd)
      if (node == 1) return -1;
      --node;  // the left sibling of a right child
      if (tree_[node] <= limit) break;
    }
    // Down to the rightmost leaf within the limit; the choice of child is arithmetic, not a
    // branch, as it is close to random.
    while (node < static_cast<unsigned>(leaves_)) node = 2 * node + 1 - (tree_[2 * node + 1] > limit);
    const int position = static_cast<int>(node) - leaves_;
    return position >= low ? position : -1;
  }

 private:
  int leaves_;
  sparse_memory::Vector<int> tree_;
};

}  // namespace qv
