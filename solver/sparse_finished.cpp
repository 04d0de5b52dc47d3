// Final values, numbers and sorted lists of an ordered matrix, from the entries logged in
// step order.
#include "solver/sparse_finished.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "solver/sparse_active.h"

namespace qv {

void FinishedEntries::Log::Begin(int n, bool complexValues, std::size_t expected) {
  complex = complexValues;
  size = capacity = 0;
  stepStart.assign(n + 2, 0);
  perSlot.assign(n + 1, 0);
  Reserve(static_cast<int>(std::min<std::size_t>(expected, INT_MAX / 4)));
}

// Grows every array to the same capacity; an array that cannot grow leaves the log as it
// was (the others only have more room).
void FinishedEntries::Log::Reserve(int more) {
  if (static_cast<long long>(size) + more <= capacity) return;
  const long long wanted = std::max<long long>(static_cast<long long>(size) + more, 2LL * capacity);
  if (wanted > INT_MAX / 2) throw std::bad_alloc();
  const int grown = static_cast<int>(wanted);
  slot.Resize(grown, size);
  real.Resize(grown, size);
  if (complex) imaginary.Resize(grown, size);
  capacity = grown;
}

void FinishedEntries::Begin(int n, bool complex, std::size_t expected) {
  n_ = n;
  complex_ = complex;
  pivots_ = 0;
  upper_.Begin(n, complex, expected / 2);
  lower_.Begin(n, complex, expected / 2);
  pivot_.assign(n + 1, nullptr);
  pivotReal_.assign(n + 1, 0.0);
  pivotImaginary_.assign(complex ? n + 1 : 0, 0.0);
}

void FinishedEntries::Reserve(int upper, int lower) {
  upper_.Reserve(upper);
  lower_.Reserve(lower);
}

void FinishedEntries::Finish(SparseMatrix* m, const ActiveSubmatrix& active, long long fillins,
                             const int* rowPositionOf, const int* columnPositionOf) {
  const int n = n_;
  const int upperCount = upper_.size;
  const int lowerCount = lower_.size;
  upper_.stepStart[n + 1] = upperCount;
  lower_.stepStart[n + 1] = lowerCount;
  const int* upperStep = upper_.stepStart.data();
  const int* lowerStep = lower_.stepStart.data();
  // A real matrix's fill-ins get no element (see CompactFactor::fillinsDetached), except
  // on the diagonal, where gmin goes; a complex matrix's all get theirs.
  const bool detach = !complex_;

  // Everything that can fail comes first.
  SparseMatrix::CompactFactor& compact = m->compact;
  compact.fillinsDetached = false;
  int longestLower = 0;
  for (int c = 1; c <= n; ++c) longestLower = std::max(longestLower, lowerStep[c + 1] - lowerStep[c]);
  // A column of L by ascending row: (row << 32 | place in the column's log), sorted.
  sparse_memory::Vector<std::uint64_t> lowerOrder(static_cast<std::size_t>(longestLower));
  sparse_memory::Vector<int> fill(n + 2, 0), where(n + 1, 0);
  const std::size_t total = static_cast<std::size_t>(upperCount) + lowerCount + n;
  compact.complex = complex_;
  compact.columnStart.assign(n + 2, 0);
  compact.diagonalAt.assign(n + 1, -1);
  compact.rows.resize(total);
  compact.elements.resize(total);
  compact.values.resize(total);
  compact.imaginaries.resize(complex_ ? total : 0);
  long long pivotsMissing = 0;
  for (int c = 1; c <= n; ++c) pivotsMissing += pivot_[c] == nullptr;
  sparse_detail::ReserveFillins(m, detach ? pivotsMissing : fillins);

  // From here on nothing fails. Each log goes back (its pages to the system, for blocks of
  // 1 MB or more) as it is read for the last time, so that the compact copy written now
  // does not add to all of it at the process's peak.
  // Every column: U (rows ascending), the pivot, L (rows ascending).
  for (int slot = 1; slot <= n; ++slot) fill[columnPositionOf[slot]] = upper_.perSlot[slot];
  int at = 0;
  for (int c = 1; c <= n; ++c) {
    const int upper = fill[c];
    compact.columnStart[c] = fill[c] = at;
    at += upper;
    compact.diagonalAt[c] = at;
    at += 1 + lowerStep[c + 1] - lowerStep[c];
  }
  compact.columnStart[n + 1] = at;
  int* rows = compact.rows.data();
  SparseElement** elements = compact.elements.data();
  double* values = compact.values.data();
  double* imaginaries = complex_ ? compact.imaginaries.data() : nullptr;
  // L and the pivots first: they lie in column order, so the copy's pages are touched in
  // the order that L's log gives its own back; U's entries then land in touched pages.
  std::uint64_t* order = lowerOrder.data();
  for (int c = 1; c <= n; ++c) {
    if (c % 256 == 0) lower_.DropBefore(lowerStep[c]);
    const int d = compact.diagonalAt[c];
    rows[d] = c;
    values[d] = pivotReal_[c];
    if (complex_) imaginaries[d] = pivotImaginary_[c];
    const int begin = lowerStep[c], count = lowerStep[c + 1] - begin;
    for (int j = 0; j < count; ++j)
      order[j] = static_cast<std::uint64_t>(rowPositionOf[lower_.slot[begin + j]]) << 32 |
                 static_cast<std::uint32_t>(j);
    std::sort(order, order + count);
    for (int j = 0; j < count; ++j) {
      const int i = begin + static_cast<int>(order[j] & 0xffffffffu), p = d + 1 + j;
      rows[p] = static_cast<int>(order[j] >> 32);
      values[p] = lower_.real[i];
      if (complex_) imaginaries[p] = lower_.imaginary[i];
    }
  }
  lower_.Drop();
  // U's log holds its rows in ascending order, so each column receives ascending rows.
  for (int r = 1; r <= n; ++r) {
    if (r % 256 == 0) upper_.DropBefore(upperStep[r]);
    for (int i = upperStep[r]; i < upperStep[r + 1]; ++i) {
      const int p = fill[columnPositionOf[upper_.slot[i]]]++;
      rows[p] = r;
      values[p] = upper_.real[i];
      if (complex_) imaginaries[p] = upper_.imaginary[i];
    }
  }
  upper_.Drop();
  // The elements: each column's own take their places (found by their final row), every
  // other entry is a fill-in.
  for (int slot = 1; slot <= n; ++slot) fill[columnPositionOf[slot]] = slot;
  for (int c = 1; c <= n; ++c) {
    for (int p = compact.columnStart[c]; p < compact.columnStart[c + 1]; ++p) {
      where[rows[p]] = p;
      elements[p] = nullptr;
    }
    int count = 0;
    const int* rowSlots = nullptr;
    SparseElement* const* originals = active.OriginalsOf(fill[c], &rowSlots, &count);
    for (int j = 0; j < count; ++j) elements[where[rowPositionOf[rowSlots[j]]]] = originals[j];
    // In column order, so that the walks over the lists read each column's fill-ins in
    // sequence.
    const int d = compact.diagonalAt[c];
    if (!detach) {
      for (int p = compact.columnStart[c]; p < compact.columnStart[c + 1]; ++p)
        if (!elements[p]) elements[p] = sparse_detail::TakeElement(m, true);
    } else if (!elements[d]) {
      elements[d] = sparse_detail::TakeElement(m, true);
    }
  }
  compact.fillinsDetached = detach && fillins > pivotsMissing;
  compact.detachedZero = false;  // they stand for their factors, as the elements do
  // Every element takes its value, numbers and sorted links.
  sparse_detail::LinkFromCompact(m, true);
}

SparseElement* FinishedEntries::EntryElement(SparseMatrix* m, const ActiveSubmatrix& active, bool makeFillins,
                                             int rowSlot, int columnSlot) {
  SparseElement* e = active.Original(rowSlot, columnSlot);
  if (e) return e;
  if (makeFillins) {
    e = sparse_detail::NewElement(m, true);
    e->row = rowSlot;
    e->column = columnSlot;
    return e;
  }
  --m->elementCount;
  --m->fillinCount;
  return e;
}

void FinishedEntries::WriteBack(SparseMatrix* m, const ActiveSubmatrix& active, bool makeFillins,
                                const int* rowSlotAt, const int* columnSlotAt) {
  auto element = [m, makeFillins, &active](int rowSlot, int columnSlot) {
    return EntryElement(m, active, makeFillins, rowSlot, columnSlot);
  };
  auto stepEnd = [this](const Log& log, int k) {
    return k < pivots_ ? log.stepStart[k + 1] : log.size;
  };
  for (int k = 1; k <= pivots_; ++k) {
    const int rowSlot = rowSlotAt[k], columnSlot = columnSlotAt[k];
    if (SparseElement* pivot = element(rowSlot, columnSlot)) {
      pivot->real = pivotReal_[k];
      if (complex_) pivot->imaginary = pivotImaginary_[k];
    }
    for (int i = upper_.stepStart[k], end = stepEnd(upper_, k); i < end; ++i)
      if (SparseElement* e = element(rowSlot, upper_.slot[i])) upper_.Store(i, e);
    for (int i = lower_.stepStart[k], end = stepEnd(lower_, k); i < end; ++i)
      if (SparseElement* e = element(lower_.slot[i], columnSlot)) lower_.Store(i, e);
  }
}

}  // namespace qv
