#pragma once
// The resolution of a node with many drivers without walking them all. A node's state is
// decided by its strongest driver and the strongest of the others (the first in driver
// order where strengths tie); walking every driver for every change cost the square of
// the driver count (8,000 buffers on one node: seconds per edge). A tree over the node's
// driver slots keeps, for every range of slots, those two; a driver's change updates its
// leaf and the root answers.
//
// The leaves hold what the walk would read: each driver's strength at the level of its
// stored output value. Whatever changes those values or strengths other than the
// resolution of the node itself marks the trees stale (MarkDriverTreesStale), and a
// stale tree is built again when next used.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

// Nodes with fewer driver slots are walked as they are.
inline constexpr int kDriverTreeSlots = 64;

struct DriverRank {
  std::int32_t strength = -1;  // -1: no driver (or one of strength 0, which never decides)
  std::int32_t level = 0;
  std::int32_t position = 0;   // the driver slot: the earlier wins a tie
};

struct TopTwo {
  DriverRank first, second;
};

// The two best of two pairs: by strength, then by position.
TopTwo MergeTopTwo(const TopTwo& a, const TopTwo& b);

class DriverTree {
 public:
  // Over the driver slots [start, end) of one node; `rank` gives a slot's leaf.
  template <class Rank>
  void Build(int start, int end, std::uint64_t generation, Rank rank) {
    start_ = start;
    count_ = end - start;
    size_ = 1;
    while (size_ < count_) size_ <<= 1;
    nodes_.assign(static_cast<std::size_t>(2 * size_), TopTwo{});
    for (int i = 0; i < count_; ++i) nodes_[static_cast<std::size_t>(size_ + i)].first = rank(start + i);
    for (int i = size_ - 1; i >= 1; --i)
      nodes_[static_cast<std::size_t>(i)] = MergeTopTwo(nodes_[2 * static_cast<std::size_t>(i)],
                                                        nodes_[2 * static_cast<std::size_t>(i) + 1]);
    generation_ = generation;
  }
  // The leaf of one driver slot changed.
  void Set(int slot, const DriverRank& rank);
  const TopTwo& Root() const { return nodes_[1]; }
  std::uint64_t Generation() const { return generation_; }
  // The driver slot of a primitive on this node, -1 when it has none or more than one
  // (built with the tree).
  std::unordered_map<int, int> slotOfDriver;

 private:
  int start_ = 0, count_ = 0, size_ = 1;
  std::uint64_t generation_ = 0;
  std::vector<TopTwo> nodes_;
};

}  // namespace qv
