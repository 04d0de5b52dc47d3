// Final values, numbers and sorted lists of an ordered matrix, from the entries logged in
// step order.
#include "solver/sparse_finished.h"

#include <algorithm>

#include "solver/sparse_active.h"

namespace qv {

void FinishedEntries::Log::Begin(int n, bool complexValues, std::size_t expected) {
  complex = complexValues;
  element.clear();
  slot.clear();
  real.clear();
  imaginary.clear();
  stepStart.assign(n + 2, 0);
  element.reserve(expected);
  slot.reserve(expected);
  real.reserve(expected);
  if (complex) imaginary.reserve(expected);
}

void FinishedEntries::Log::Reserve(int more) {
  const std::size_t needed = element.size() + static_cast<std::size_t>(more);
  if (needed <= element.capacity()) return;
  const std::size_t capacity = std::max(needed, 2 * element.capacity());
  element.reserve(capacity);
  slot.reserve(capacity);
  real.reserve(capacity);
  if (complex) imaginary.reserve(capacity);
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

void FinishedEntries::Finish(SparseMatrix* m, const int* rowPositionOf, const int* columnPositionOf,
                             bool buildCompact) {
  const int n = n_;
  const int upperCount = static_cast<int>(upper_.element.size());
  const int lowerCount = static_cast<int>(lower_.element.size());
  upper_.stepStart[n + 1] = upperCount;
  lower_.stepStart[n + 1] = lowerCount;
  const int* upperStep = upper_.stepStart.data();
  const int* lowerStep = lower_.stepStart.data();

  // Everything that can fail comes first.
  PoolArray<Sorted> upperByColumn, upperByRow, lowerByRow, lowerByColumn;
  upperByColumn.Resize(upperCount);
  upperByRow.Resize(upperCount);
  lowerByRow.Resize(lowerCount);
  lowerByColumn.Resize(lowerCount);
  sparse_memory::Vector<int> upperColumnStart(n + 2, 0), lowerRowStart(n + 2, 0), fill(n + 2, 0);
  SparseMatrix::CompactFactor& compact = m->compact;
  if (buildCompact) {
    const std::size_t total = static_cast<std::size_t>(upperCount) + lowerCount + n;
    compact.columnStart.assign(n + 2, 0);
    compact.diagonalAt.assign(n + 1, -1);
    compact.rows.clear();
    compact.elements.clear();
    compact.values.clear();
    compact.rows.reserve(total);
    compact.elements.reserve(total);
    compact.values.reserve(total);
  }

  // Counting sorts, each stable: the logs hold rows of U in ascending row order and
  // columns of L in ascending column order, so one pass gives U by column with ascending
  // rows and L by row with ascending columns; a second pass over those, into the logs'
  // own step segments, gives U by row and L by column, both ascending.
  for (int i = 0; i < upperCount; ++i) ++upperColumnStart[columnPositionOf[upper_.slot[i]] + 1];
  for (int c = 1; c <= n + 1; ++c) upperColumnStart[c] += upperColumnStart[c - 1];
  std::copy(upperColumnStart.begin(), upperColumnStart.end(), fill.begin());
  for (int r = 1; r <= n; ++r)
    for (int i = upperStep[r]; i < upperStep[r + 1]; ++i)
      upperByColumn[fill[columnPositionOf[upper_.slot[i]]]++] = Sorted{i, r};
  std::copy(upperStep, upperStep + n + 2, fill.begin());
  for (int c = 1; c <= n; ++c)
    for (int p = upperColumnStart[c]; p < upperColumnStart[c + 1]; ++p)
      upperByRow[fill[upperByColumn[p].number]++] = Sorted{upperByColumn[p].entry, c};

  for (int i = 0; i < lowerCount; ++i) ++lowerRowStart[rowPositionOf[lower_.slot[i]] + 1];
  for (int r = 1; r <= n + 1; ++r) lowerRowStart[r] += lowerRowStart[r - 1];
  std::copy(lowerRowStart.begin(), lowerRowStart.end(), fill.begin());
  for (int c = 1; c <= n; ++c)
    for (int i = lowerStep[c]; i < lowerStep[c + 1]; ++i)
      lowerByRow[fill[rowPositionOf[lower_.slot[i]]]++] = Sorted{i, c};
  std::copy(lowerStep, lowerStep + n + 2, fill.begin());
  for (int r = 1; r <= n; ++r)
    for (int p = lowerRowStart[r]; p < lowerRowStart[r + 1]; ++p)
      lowerByColumn[fill[lowerByRow[p].number]++] = Sorted{lowerByRow[p].entry, r};

  // Columns: U above the diagonal, the pivot, L below; each element takes its value and
  // numbers here, so this pass is the one that reaches it first.
  auto addToCompact = [&compact, buildCompact](int row, SparseElement* e, double value) {
    if (!buildCompact) return;
    compact.rows.push_back(row);
    compact.elements.push_back(e);
    compact.values.push_back(value);
  };
  for (int c = 1; c <= n; ++c) {
    SparseElement** link = &m->firstInColumn[c];
    if (buildCompact) compact.columnStart[c] = static_cast<int>(compact.rows.size());
    auto place = [&](SparseElement* e, int row) {
      e->row = row;
      e->column = c;
      *link = e;
      link = &e->nextInColumn;
    };
    for (int p = upperColumnStart[c]; p < upperColumnStart[c + 1]; ++p) {
      const Sorted s = upperByColumn[p];
      upper_.Store(s.entry);
      place(upper_.element[s.entry], s.number);
      addToCompact(s.number, upper_.element[s.entry], upper_.real[s.entry]);
    }
    SparseElement* pivot = pivot_[c];
    pivot->real = pivotReal_[c];
    if (complex_) pivot->imaginary = pivotImaginary_[c];
    place(pivot, c);
    m->diagonal[c] = pivot;
    if (buildCompact) compact.diagonalAt[c] = static_cast<int>(compact.rows.size());
    addToCompact(c, pivot, pivotReal_[c]);
    for (int p = lowerStep[c]; p < lowerStep[c + 1]; ++p) {
      const Sorted s = lowerByColumn[p];
      lower_.Store(s.entry);
      place(lower_.element[s.entry], s.number);
      addToCompact(s.number, lower_.element[s.entry], lower_.real[s.entry]);
    }
    *link = nullptr;
  }
  if (buildCompact) compact.columnStart[n + 1] = static_cast<int>(compact.rows.size());

  // Rows: L left of the diagonal, the pivot, U right of it.
  for (int r = 1; r <= n; ++r) {
    SparseElement** link = &m->firstInRow[r];
    auto append = [&link](SparseElement* e) {
      *link = e;
      link = &e->nextInRow;
    };
    for (int p = lowerRowStart[r]; p < lowerRowStart[r + 1]; ++p) append(lower_.element[lowerByRow[p].entry]);
    append(pivot_[r]);
    for (int p = upperStep[r]; p < upperStep[r + 1]; ++p) append(upper_.element[upperByRow[p].entry]);
    *link = nullptr;
  }
}

void FinishedEntries::WriteBack(const int* rowPositionOf, const int* columnPositionOf) const {
  auto stepEnd = [this](const Log& log, int k) {
    return k < pivots_ ? log.stepStart[k + 1] : static_cast<int>(log.element.size());
  };
  for (int k = 1; k <= pivots_; ++k) {
    SparseElement* pivot = pivot_[k];
    pivot->real = pivotReal_[k];
    if (complex_) pivot->imaginary = pivotImaginary_[k];
    pivot->row = pivot->column = k;
    for (int i = upper_.stepStart[k], end = stepEnd(upper_, k); i < end; ++i) {
      upper_.Store(i);
      upper_.element[i]->row = k;
      upper_.element[i]->column = columnPositionOf[upper_.slot[i]];
    }
    for (int i = lower_.stepStart[k], end = stepEnd(lower_, k); i < end; ++i) {
      lower_.Store(i);
      lower_.element[i]->row = rowPositionOf[lower_.slot[i]];
      lower_.element[i]->column = k;
    }
  }
}

}  // namespace qv
