// Final values, numbers and sorted lists of an ordered matrix, from the entries logged in
// step order.
#include "solver/sparse_finished.h"

#include <algorithm>
#include <climits>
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
  element.Resize(grown, size);
  slot.Resize(grown, size);
  real.Resize(grown, size);
  if (complex) imaginary.Resize(grown, size);
  capacity = grown;
}

void FinishedEntries::Begin(int n, bool complex, std::size_t expected) {
  n_ = n;
  complex_ = complex;
  pivots_ = 0;
  missing_ = 0;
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

void FinishedEntries::Finish(SparseMatrix* m, const int* rowPositionOf, const int* columnPositionOf) {
  const int n = n_;
  const int upperCount = upper_.size;
  const int lowerCount = lower_.size;
  upper_.stepStart[n + 1] = upperCount;
  lower_.stepStart[n + 1] = lowerCount;
  const int* upperStep = upper_.stepStart.data();
  const int* lowerStep = lower_.stepStart.data();

  // Everything that can fail comes first.
  PoolArray<SortedWithValue> upperByColumn;
  PoolArray<Sorted> upperByRow, lowerByRow, lowerByColumn;
  upperByColumn.Resize(upperCount);
  upperByRow.Resize(upperCount);
  lowerByRow.Resize(lowerCount);
  lowerByColumn.Resize(lowerCount);
  // Each element's successor in its row, by its place in the column order.
  PoolArray<SparseElement*> upperNextInRow, lowerNextInRow;
  upperNextInRow.Resize(upperCount);
  lowerNextInRow.Resize(lowerCount);
  PoolArray<int> lowerColumnPlace;  // place in lowerByColumn of each entry of lowerByRow
  lowerColumnPlace.Resize(lowerCount);
  sparse_memory::Vector<int> upperColumnStart(n + 2, 0), lowerRowStart(n + 2, 0), fill(n + 2, 0);
  sparse_memory::Vector<SparseElement*> upperFirstInRow(n + 2, nullptr);  // first of U in each row
  SparseMatrix::CompactFactor& compact = m->compact;
  {
    const std::size_t total = static_cast<std::size_t>(upperCount) + lowerCount + n;
    compact.complex = complex_;
    compact.columnStart.assign(n + 2, 0);
    compact.diagonalAt.assign(n + 1, -1);
    compact.rows.clear();
    compact.elements.clear();
    compact.values.clear();
    compact.imaginaries.clear();
    compact.rows.reserve(total);
    compact.elements.reserve(total);
    compact.values.reserve(total);
    if (complex_) compact.imaginaries.reserve(total);
  }
  sparse_detail::ReserveFillins(m, missing_);

  // Counting sorts, each stable. The logs hold rows of U in ascending row order and
  // columns of L in ascending column order, so one pass gives U by column with ascending
  // rows and L by row with ascending columns; a second pass over those, into the logs'
  // own step segments, gives U by row and L by column, both ascending.
  for (int slot = 1; slot <= n; ++slot) upperColumnStart[columnPositionOf[slot] + 1] = upper_.perSlot[slot];
  for (int c = 1; c <= n + 1; ++c) upperColumnStart[c] += upperColumnStart[c - 1];
  std::copy(upperColumnStart.begin(), upperColumnStart.end(), fill.begin());
  for (int r = 1; r <= n; ++r)
    for (int i = upperStep[r]; i < upperStep[r + 1]; ++i)
      upperByColumn[fill[columnPositionOf[upper_.slot[i]]]++] = SortedWithValue{upper_.element[i], upper_.real[i], i, r};
  // From here on nothing fails. Each array goes back (its pages to the system, for blocks
  // of 1 MB or more) as soon as it has been read for the last time, so that the fill-in
  // elements and the compact copy written last do not add to all of them at the
  // process's peak. (The next ordering pays a page fault for each page dropped; a
  // 200 000-node ladder, which has no fill, peaks 13 MB lower in the same time.)
  auto spent = [](auto& array) { array.Drop(); };
  spent(upper_.slot);
  spent(upper_.element);
  spent(upper_.real);

  // Fill-ins take their elements column by column: U above the diagonal, the pivot, L
  // (the pass over the columns below writes every field). U by row comes out of the same
  // walk.
  std::copy(upperStep, upperStep + n + 2, fill.begin());
  for (int c = 1; c <= n; ++c) {
    for (int p = upperColumnStart[c]; p < upperColumnStart[c + 1]; ++p) {
      SortedWithValue& s = upperByColumn[p];
      if (!s.element) s.element = sparse_detail::TakeElement(m, true);
      upperByRow[fill[s.number]++] = Sorted{s.element, p, c};
    }
    if (!pivot_[c]) pivot_[c] = sparse_detail::TakeElement(m, true);
    for (int i = lowerStep[c]; i < lowerStep[c + 1]; ++i)
      if (!lower_.element[i]) lower_.element[i] = sparse_detail::TakeElement(m, true);
  }

  for (int slot = 1; slot <= n; ++slot) lowerRowStart[rowPositionOf[slot] + 1] = lower_.perSlot[slot];
  for (int r = 1; r <= n + 1; ++r) lowerRowStart[r] += lowerRowStart[r - 1];
  std::copy(lowerRowStart.begin(), lowerRowStart.end(), fill.begin());
  for (int c = 1; c <= n; ++c)
    for (int i = lowerStep[c]; i < lowerStep[c + 1]; ++i)
      lowerByRow[fill[rowPositionOf[lower_.slot[i]]]++] = Sorted{lower_.element[i], i, c};
  spent(lower_.slot);
  spent(lower_.element);
  std::copy(lowerStep, lowerStep + n + 2, fill.begin());
  for (int r = 1; r <= n; ++r)
    for (int p = lowerRowStart[r]; p < lowerRowStart[r + 1]; ++p) {
      const int place = fill[lowerByRow[p].number]++;
      lowerByColumn[place] = Sorted{lowerByRow[p].element, lowerByRow[p].entry, r};
      lowerColumnPlace[p] = place;
    }

  // Rows, without touching an element: L left of the diagonal, the pivot, U right of it.
  // Each element's successor goes to its place in the column order.
  for (int r = 1; r <= n; ++r) {
    const int lowerEnd = lowerRowStart[r + 1], upperEnd = upperStep[r + 1];
    SparseElement* pivot = pivot_[r];
    m->firstInRow[r] = lowerRowStart[r] < lowerEnd ? lowerByRow[lowerRowStart[r]].element : pivot;
    for (int p = lowerRowStart[r]; p < lowerEnd; ++p)
      lowerNextInRow[lowerColumnPlace[p]] = p + 1 < lowerEnd ? lowerByRow[p + 1].element : pivot;
    if (upperStep[r] < upperEnd) upperFirstInRow[r] = upperByRow[upperStep[r]].element;
    for (int p = upperStep[r]; p < upperEnd; ++p)
      upperNextInRow[upperByRow[p].entry] = p + 1 < upperEnd ? upperByRow[p + 1].element : nullptr;
  }
  spent(upperByRow);
  spent(lowerByRow);
  spent(lowerColumnPlace);

  // Columns: every element takes its value, numbers and links in this one pass.
  auto addToCompact = [&compact, this](int row, SparseElement* e, double re, double im) {
    compact.rows.push_back(row);
    compact.elements.push_back(e);
    compact.values.push_back(re);
    if (complex_) compact.imaginaries.push_back(im);
  };
  for (int c = 1; c <= n; ++c) {
    // What the columns before c read is read no more: its pages go while the pass writes.
    if (c % 256 == 0) {
      upperByColumn.DropBefore(upperColumnStart[c]);
      upperNextInRow.DropBefore(upperColumnStart[c]);
      lowerByColumn.DropBefore(lowerStep[c]);
      lowerNextInRow.DropBefore(lowerStep[c]);
      lower_.real.DropBefore(lowerStep[c]);  // L's log is in column order
      if (complex_) lower_.imaginary.DropBefore(lowerStep[c]);
    }
    SparseElement** link = &m->firstInColumn[c];
    compact.columnStart[c] = static_cast<int>(compact.rows.size());
    // A real matrix's imaginary parts are 0.
    auto place = [&](SparseElement* e, double re, double im, int row, SparseElement* nextInRow) {
      *e = SparseElement{re, im, row, c, nextInRow, nullptr};
      *link = e;
      link = &e->nextInColumn;
      addToCompact(row, e, re, im);
    };
    for (int p = upperColumnStart[c]; p < upperColumnStart[c + 1]; ++p) {
      const SortedWithValue& s = upperByColumn[p];
      place(s.element, s.real, complex_ ? upper_.imaginary[s.entry] : 0.0, s.number, upperNextInRow[p]);
    }
    SparseElement* pivot = pivot_[c];
    compact.diagonalAt[c] = static_cast<int>(compact.rows.size());
    place(pivot, pivotReal_[c], complex_ ? pivotImaginary_[c] : 0.0, c, upperFirstInRow[c]);
    m->diagonal[c] = pivot;
    for (int p = lowerStep[c]; p < lowerStep[c + 1]; ++p) {
      const Sorted& s = lowerByColumn[p];
      place(s.element, lower_.real[s.entry], complex_ ? lower_.imaginary[s.entry] : 0.0, s.number,
            lowerNextInRow[p]);
    }
    *link = nullptr;
  }
  compact.columnStart[n + 1] = static_cast<int>(compact.rows.size());
}

void FinishedEntries::WriteBack(SparseMatrix* m, bool makeFillins, const int* rowPositionOf,
                                const int* columnPositionOf) {
  // A fill-in's element, made now; null when it is dropped (then it never existed).
  auto element = [m, makeFillins](SparseElement*& e) {
    if (e) return e;
    if (makeFillins) return e = sparse_detail::NewElement(m, true);
    --m->elementCount;
    --m->fillinCount;
    return e;
  };
  auto stepEnd = [this](const Log& log, int k) {
    return k < pivots_ ? log.stepStart[k + 1] : log.size;
  };
  for (int k = 1; k <= pivots_; ++k) {
    if (SparseElement* pivot = element(pivot_[k])) {
      pivot->real = pivotReal_[k];
      if (complex_) pivot->imaginary = pivotImaginary_[k];
      pivot->row = pivot->column = k;
    }
    for (int i = upper_.stepStart[k], end = stepEnd(upper_, k); i < end; ++i) {
      if (!element(upper_.element[i])) continue;
      upper_.Store(i);
      upper_.element[i]->row = k;
      upper_.element[i]->column = columnPositionOf[upper_.slot[i]];
    }
    for (int i = lower_.stepStart[k], end = stepEnd(lower_, k); i < end; ++i) {
      if (!element(lower_.element[i])) continue;
      lower_.Store(i);
      lower_.element[i]->row = rowPositionOf[lower_.slot[i]];
      lower_.element[i]->column = k;
    }
  }
}

}  // namespace qv
