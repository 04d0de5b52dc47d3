/*
 * Gathers single matrix stamps in load order, then sorts and merges them into parallel arrays of
 * element addresses and sums; running out of memory at either stage leaves the base unbuilt.
 */
#include "solver/constant_stamps.h"

#include <algorithm>
#include <new>

namespace qv {

bool g_constantStampsOff = false;

void ConstantStamps::Clear() {
  // Swapping with a temporary gives the storage back, which clear() need not do.
  std::vector<double*>().swap(elements);
  std::vector<double>().swap(values);
  built = false;
  walkNeeded = true;
  cursorAfter = nullptr;
}

void ConstantStampBuilder::Add(double* element, double value) noexcept {
  // After one lost stamp the rest are ignored, so Finish returns false instead of storing
  // incomplete sums.
  if (failed_) return;
  try {
    entries_.push_back({element, value, sequence_++});
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

bool ConstantStampBuilder::Finish(ConstantStamps& base, bool walkNeeded, ElementHandle* cursorAfter) {
  base.Clear();
  if (failed_) return false;
  try {
    // By element address (the apply walk then reads the matrix in order), each element's
    // stamps in their load order.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.element != b.element ? a.element < b.element : a.sequence < b.sequence;
    });
    std::size_t unique = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (i == 0 || entries_[i].element != entries_[i - 1].element) ++unique;
    base.elements.reserve(unique);
    base.values.reserve(unique);
    // Equal addresses are neighbours now: stamps of 1 to A, 2 to B and 3 to A leave two sums, 4
    // for A and 2 for B.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (i == 0 || entries_[i].element != entries_[i - 1].element) {
        base.elements.push_back(entries_[i].element);
        base.values.push_back(0.0);
      }
      base.values.back() += entries_[i].value;
    }
  } catch (const std::bad_alloc&) {
    base.Clear();
    return false;
  }
  base.built = true;
  base.walkNeeded = walkNeeded;
  base.cursorAfter = cursorAfter;
  std::vector<Entry>().swap(entries_);
  sequence_ = 0;
  return true;
}

}  // namespace qv
