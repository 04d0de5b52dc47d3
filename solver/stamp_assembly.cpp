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

bool StampAssembly::Make(std::uint64_t serial, ElementHandle* first, const ElementHandle* end, const void* base,
                         const std::vector<int>& counts,
                         const std::vector<std::int64_t>& offsets, Chunks chunks) {
  Clear();
  const int participants = std::max(1, chunks.participants);
  const int grain = std::max(1, chunks.grain);
  const auto participantOf = [&](std::size_t instance) {
    return static_cast<std::uint32_t>(instance / static_cast<std::size_t>(grain) %
                                      static_cast<std::size_t>(participants));
  };
  // The values are numbered in stamping order; firstValue[i] is instance i's first.
  std::vector<std::uint32_t> firstValue(counts.size() + 1, 0);
  std::size_t total = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    firstValue[i] = static_cast<std::uint32_t>(total);
    total += static_cast<std::size_t>(std::max(counts[i], 0));
    if (total >= std::numeric_limits<std::uint32_t>::max()) return false;
  }
  firstValue[counts.size()] = static_cast<std::uint32_t>(total);
  const auto offsetOf = [&](std::uint32_t value, std::size_t* instance) {
    *instance = static_cast<std::size_t>(std::upper_bound(firstValue.begin(), firstValue.end(), value) -
                                         firstValue.begin() - 1);
    return offsets[*instance] + (value - firstValue[*instance]);
  };
  // The element of every value. The plan is made while the circuit's other large tables
  // are all in memory, so what it needs meanwhile is kept small: the elements and a
  // sorted order of value numbers (12 bytes a value, sorted in place), not records of
  // (element, offset, participant) sorted through a buffer as large again.
  std::vector<double*> elementOf;
  elementOf.reserve(total);
  ElementHandle* handle = first;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    for (int k = 0; k < counts[i]; ++k) {
      if (!handle || handle >= end) return false;
      const std::int64_t offset = offsets[i] + k;
      if (offset < 0 || offset >= std::numeric_limits<std::uint32_t>::max()) return false;
      elementOf.push_back(handle->value);
      ++handle;
    }
  }
  // The values by element, each element's in stamping order.
  std::vector<std::uint32_t> order(total);
  for (std::size_t v = 0; v < total; ++v) order[v] = static_cast<std::uint32_t>(v);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (elementOf[a] != elementOf[b]) return std::less<double*>()(elementOf[a], elementOf[b]);
    return a < b;
  });
  // Each element's run of `order` and its participant (that of the first instance adding
  // into it); the elements then by participant, by address within one.
  struct Group {
    std::uint32_t begin, end, participant;
  };
  std::vector<Group> groups;
  for (std::size_t a = 0; a < total; ++a) {
    if (a == 0 || elementOf[order[a]] != elementOf[order[a - 1]]) {
      std::size_t instance = 0;
      offsetOf(order[a], &instance);
      groups.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a), participantOf(instance)});
    }
    groups.back().end = static_cast<std::uint32_t>(a + 1);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.participant < b.participant; });
  elements_.reserve(groups.size());
  sourceStart_.reserve(groups.size() + 1);
  sources_.reserve(total);
  // Each participant's elements, cut into kPartsPerThread parts of about equal numbers of
  // values; part q of participant p is part q * P + p, so that the pool's chunk rule gives
  // it to p (parallel_loads.h).
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> parts(  // element ranges
      static_cast<std::size_t>(participants));
  std::size_t g = 0;
  for (int p = 0; p < participants; ++p) {
    const std::size_t fromGroup = g;
    std::size_t values = 0;
    while (g < groups.size() && groups[g].participant == static_cast<std::uint32_t>(p)) {
      values += groups[g].end - groups[g].begin;
      ++g;
    }
    const std::uint32_t firstElement = static_cast<std::uint32_t>(elements_.size());
    std::uint32_t partBegin = firstElement;
    int part = 1;
    std::size_t before = 0;  // the participant's values ahead of this element
    for (std::size_t e = fromGroup; e < g; ++e) {
      // A part ends where its share of the participant's values is reached.
      if (part < kPartsPerThread && before >= values * static_cast<std::size_t>(part) / kPartsPerThread &&
          elements_.size() > partBegin) {
        parts[static_cast<std::size_t>(p)].emplace_back(partBegin, static_cast<std::uint32_t>(elements_.size()));
        partBegin = static_cast<std::uint32_t>(elements_.size());
        ++part;
      }
      elements_.push_back(elementOf[order[groups[e].begin]]);
      sourceStart_.push_back(static_cast<std::uint32_t>(sources_.size()));
      for (std::uint32_t a = groups[e].begin; a < groups[e].end; ++a) {
        std::size_t instance = 0;
        sources_.push_back(static_cast<std::uint32_t>(offsetOf(order[a], &instance)));
      }
      before += groups[e].end - groups[e].begin;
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
