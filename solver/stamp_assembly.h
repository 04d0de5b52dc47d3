#pragma once
// The addition of many instances' kept matrix values on several threads. A load that
// evaluated its instances into outputs of their own (load_output.h) would add them on
// one thread, instance by instance, through the stamp cursor. The plan here regroups the
// same additions by matrix element: every element receives its values in instance order,
// from the value it held before, so each sum is the one the cursor walk makes, to the
// bit, while the elements are shared out among the threads (no two threads add into one
// element, so no locks).
//
// The plan is made from the handles once per set-up and the instances' output block,
// and used for every pass that has the same handles, instances and value counts. The
// instances were evaluated in chunks on the pool (parallel_loads.h), chunk c on
// participant c mod P; an element goes to the participant that evaluated the first
// instance adding into it, so a thread mostly reads the values it wrote itself, still in
// its processor's cache.
#include <cstdint>
#include <utility>
#include <vector>

#include "solver/element_handles.h"

namespace qv {

class StampAssembly {
 public:
  // The instances' chunks: `grain` instances each, on `participants` threads.
  struct Chunks {
    int participants = 1, grain = 1;
    bool operator==(const Chunks&) const = default;
  };
  // True when the plan was made for these handles (`serial`, `first`: the list and the
  // handle under the cursor at the start), `base` (the first output), `counts` (each
  // instance's value count in order) and chunks.
  bool Fits(std::uint64_t serial, const ElementHandle* first, const void* base, const std::vector<int>& counts,
            Chunks chunks) const;
  // Makes the plan: instance i's k-th value is the double at `base` + offsets[i] + k (in
  // doubles) and goes into the element of the next handle from `first` on. False (and no
  // plan) when the handles end (at `end`) first or the offsets do not fit.
  bool Make(std::uint64_t serial, ElementHandle* first, const ElementHandle* end, const void* base,
            const std::vector<int>& counts,
            const std::vector<std::int64_t>& offsets, Chunks chunks);
  // Adds every value into its element on the plan's participants (the calling thread
  // among them), returns when all are added.
  void Add() const;
  // The handle after the last of the plan: where the stamp cursor stands afterwards.
  ElementHandle* end() const { return end_; }
  void Clear();
  // Clears the plan and gives its memory back.
  void Release() { *this = StampAssembly(); }

 private:
  std::uint64_t serial_ = 0;
  const ElementHandle* first_ = nullptr;
  const void* base_ = nullptr;
  std::vector<int> counts_;
  Chunks chunks_;
  ElementHandle* end_ = nullptr;
  // The elements (by address), the offsets of each one's values (from base_, in doubles)
  // from sourceStart_[e] to sourceStart_[e + 1], and the parts a thread takes at a time
  // (elements partRanges_[j].first to .second): part j belongs to participant j mod P,
  // each participant's parts of about equal numbers of values.
  std::vector<double*> elements_;
  std::vector<std::uint32_t> sourceStart_;
  std::vector<std::uint32_t> sources_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> partRanges_;
};

}  // namespace qv
