#include "solver/stamp_assembly.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "solver/parallel_loads.h"

namespace qv {

namespace {

// Parts per participant: enough for a thread held up elsewhere to leave only a small
// share to the others.
constexpr int kPartsPerThread = 4;

}  // namespace

void StampAssembly::Clear() {
  serial_ = 0;
  first_ = nullptr;
  base_ = nullptr;
  end_ = nullptr;
  counts_.clear();
  elements_.clear();
  sourceStart_.clear();
  sources_.clear();
  partRanges_.clear();
  chunks_ = Chunks{};
}

bool StampAssembly::Fits(std::uint64_t serial, const ElementHandle* first, const void* base,
                         const std::vector<int>& counts, Chunks chunks) const {
  return serial_ != 0 && serial == serial_ && first == first_ && base == base_ && chunks == chunks_ &&
         counts == counts_;
}

bool StampAssembly::Make(std::uint64_t serial, ElementHandle* first, const void* base, const std::vector<int>& counts,
                         const std::vector<std::int64_t>& offsets, Chunks chunks) {
  Clear();
  const int participants = std::max(1, chunks.participants);
  const int grain = std::max(1, chunks.grain);
  // Every value as (element, its offset, participant), in stamping order; sorted by
  // element with the order kept among each element's values, then by participant (the
  // participant of an element is that of the first instance adding into it).
  struct Addition {
    double* element;
    std::uint32_t offset;
    std::uint32_t participant;
  };
  std::vector<Addition> additions;
  std::size_t total = 0;
  for (int c : counts) total += static_cast<std::size_t>(std::max(c, 0));
  if (total >= std::numeric_limits<std::uint32_t>::max()) return false;
  additions.reserve(total);
  ElementHandle* handle = first;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const auto participant =
        static_cast<std::uint32_t>(i / static_cast<std::size_t>(grain) % static_cast<std::size_t>(participants));
    for (int k = 0; k < counts[i]; ++k) {
      if (!handle) return false;
      const std::int64_t offset = offsets[i] + k;
      if (offset < 0 || offset >= std::numeric_limits<std::uint32_t>::max()) return false;
      additions.push_back({handle->value, static_cast<std::uint32_t>(offset), participant});
      handle = handle->next;
    }
  }
  std::stable_sort(additions.begin(), additions.end(),
                   [](const Addition& a, const Addition& b) { return std::less<double*>()(a.element, b.element); });
  for (std::size_t a = 1; a < additions.size(); ++a)
    if (additions[a].element == additions[a - 1].element) additions[a].participant = additions[a - 1].participant;
  std::stable_sort(additions.begin(), additions.end(),
                   [](const Addition& a, const Addition& b) { return a.participant < b.participant; });
  sources_.reserve(additions.size());
  // Each participant's elements, cut into kPartsPerThread parts of about equal numbers of
  // values; part q of participant p is part q * P + p, so that the pool's chunk rule gives
  // it to p (parallel_loads.h).
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> parts(  // element ranges
      static_cast<std::size_t>(participants));
  std::size_t j = 0;
  for (int p = 0; p < participants; ++p) {
    const std::size_t from = j;
    while (j < additions.size() && additions[j].participant == static_cast<std::uint32_t>(p)) ++j;
    const std::size_t values = j - from;
    const std::uint32_t firstElement = static_cast<std::uint32_t>(elements_.size());
    std::uint32_t partBegin = firstElement;
    int part = 1;
    for (std::size_t a = from; a < j; ++a) {
      if (a == from || additions[a].element != additions[a - 1].element) {
        // A part ends where its share of the participant's values is reached.
        if (part < kPartsPerThread && a - from >= values * static_cast<std::size_t>(part) / kPartsPerThread &&
            elements_.size() > partBegin) {
          parts[static_cast<std::size_t>(p)].emplace_back(partBegin, static_cast<std::uint32_t>(elements_.size()));
          partBegin = static_cast<std::uint32_t>(elements_.size());
          ++part;
        }
        elements_.push_back(additions[a].element);
        sourceStart_.push_back(static_cast<std::uint32_t>(a));
      }
      sources_.push_back(additions[a].offset);
    }
    parts[static_cast<std::size_t>(p)].emplace_back(partBegin, static_cast<std::uint32_t>(elements_.size()));
    while (static_cast<int>(parts[static_cast<std::size_t>(p)].size()) < kPartsPerThread)
      parts[static_cast<std::size_t>(p)].emplace_back(static_cast<std::uint32_t>(elements_.size()),
                                                      static_cast<std::uint32_t>(elements_.size()));
  }
  sourceStart_.push_back(static_cast<std::uint32_t>(sources_.size()));
  for (int q = 0; q < kPartsPerThread; ++q)
    for (int p = 0; p < participants; ++p) partRanges_.push_back(parts[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)]);
  serial_ = serial;
  first_ = first;
  base_ = base;
  counts_ = counts;
  chunks_ = Chunks{participants, grain};
  end_ = handle;
  return true;
}

void StampAssembly::Add() const {
  struct Job {
    const StampAssembly* plan;
    const double* base;
  } job{this, static_cast<const double*>(base_)};
  const int parts = static_cast<int>(partRanges_.size());
  if (parts <= 0) return;
  RunInChunks(chunks_.participants, parts, 1, &job, [](void* context, int begin, int end) {
    const Job& j = *static_cast<const Job*>(context);
    const StampAssembly& plan = *j.plan;
    const double* base = j.base;
    for (int part = begin; part < end; ++part) {
      const auto [first, last] = plan.partRanges_[static_cast<std::size_t>(part)];
      for (std::uint32_t e = first; e < last; ++e) {
        // The element's sum taken in a local, in the order of the cursor walk.
        double sum = *plan.elements_[e];
        for (std::uint32_t k = plan.sourceStart_[e]; k < plan.sourceStart_[e + 1]; ++k) sum += base[plan.sources_[k]];
        *plan.elements_[e] = sum;
      }
    }
  });
}

}  // namespace qv
