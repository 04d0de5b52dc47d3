// Markowitz ordering with threshold pivoting, done together with the first factorisation.
//
// The pivot searches keep the exact visiting order and tie rules of the classic
// diagonal-preferring Markowitz search (position k first, then the highest position down
// to k + 1). What keeps the cost per step close to the work the step must do:
// - a minimum tree over the Markowitz products gives the next position whose product does
//   not exceed the best so far, instead of a scan of the product array;
// - elements keep their row and column "slots" while ordering, so exchanging two rows or
//   columns swaps a few map entries instead of relinking their elements;
// - the active part of the matrix lives in contiguous column segments (ActiveSubmatrix),
//   so the elimination and the column maxima read arrays, not linked elements;
// - entries leaving the active part are logged in step order (FinishedEntries), and the
//   elements take values, numbers and sorted links in one pass once the ordering ends,
//   instead of being reached one by one, scattered over memory, as they leave.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <new>

#include "solver/sparse_active.h"
#include "solver/sparse_finished.h"
#include "solver/sparse_markowitz.h"
#include "solver/sparse_internal.h"

namespace qv {

using namespace sparse_detail;

namespace sparse_detail {
bool g_literalPivotScan = false;
}

namespace {

constexpr int kMaxTies = 100;  // the quick search keeps at most kMaxTies + 1 candidates
constexpr long long kTiesMultiplier = 5;

// A chosen pivot: its column slot and its entry in the active store.
struct Pick {
  int column = -1;
  int entry = -1;
  explicit operator bool() const { return entry >= 0; }
};

// Everything the ordering needs besides the matrix's own arrays; lives for one ordering.
struct Ordering {
  explicit Ordering(SparseMatrix* matrix)
      : m(matrix), allPositions(matrix->size + 1), diagonalPositions(matrix->size + 1) {
    const int n = m->size;
    rowSlotAt.resize(n + 1);
    rowPositionOf.resize(n + 1);
    columnSlotAt.resize(n + 1);
    columnPositionOf.resize(n + 1);
    for (int i = 0; i <= n; ++i) rowSlotAt[i] = rowPositionOf[i] = columnSlotAt[i] = columnPositionOf[i] = i;
    positionDirty.assign(n + 1, 0);
    dirtyPositions.resize(n + 1);
    markIndex.assign(n + 1, 0);
    pivotRows.resize(n + 2);
    hitStamp.assign(n + 2, 0);
    rowFillins.assign(n + 2, 0);
    pivotReal.assign(n + 2, 0.0);  // entry 0: the zero multiplier of rows outside L
    if (m->isComplex) pivotImaginary.assign(n + 2, 0.0);
    largestOtherRow.assign(n + 1, -1);
    largestOther.assign(n + 1, 0.0);
    diagonalMagnitude.assign(n + 1, 0.0);
    diagonalLargestOther.assign(n + 1, 0.0);
    diagonalKept.assign(n + 1, 0);
    active.Load(m);
    // Room for the fill the ordering is likely to make (never more than n x n): memory not
    // yet written costs nothing, while growing means copying into fresh memory.
    const std::size_t expected =
        std::min(16 * static_cast<std::size_t>(m->elementCount) + 1024, static_cast<std::size_t>(n) * n + 1);
    finished.Begin(n, m->isComplex != 0, expected);
    uColumns.reserve(n + 1);  // never grows during a step
    fillinsAtStart = m->fillinCount;
    m->compact.built = m->compact.valuesCurrent = false;
  }

  SparseMatrix* m;
  ActiveSubmatrix active;
  MarkowitzIndex allPositions;       // products of every active position
  MarkowitzIndex diagonalPositions;  // products where a diagonal exists
  sparse_memory::Vector<int> rowSlotAt, rowPositionOf, columnSlotAt, columnPositionOf;
  // Positions whose product or diagonal changed since the candidate trees were updated.
  // Each position is listed at most once, so the list never outgrows n + 1 entries.
  sparse_memory::Vector<int> dirtyPositions;
  int dirtyCount = 0;
  sparse_memory::Vector<char> positionDirty;
  // Elimination: each row slot's number in the gathered pivot column (1..count; 0 outside
  // it), the gathered rows and multipliers by number (number 0: multiplier 0), the numbers
  // met on one column walk, the pivot row's columns.
  sparse_memory::Vector<int> markIndex, pivotRows, hitStamp, uColumns;
  sparse_memory::Vector<int> rowFillins;  // fill-ins each row of L gained in this step
  sparse_memory::Vector<double> pivotReal, pivotImaginary;
  int hitCounter = 0;
  // Largest magnitude in a column other than the entry of one row slot, kept until the
  // column changes (-1: nothing kept).
  sparse_memory::Vector<int> largestOtherRow;
  sparse_memory::Vector<double> largestOther;
  // Per position, refreshed when the position is marked dirty: the magnitude of its
  // diagonal (-1 without one) and, once asked for, the largest other magnitude in the
  // diagonal's column (kept while the flag is set).
  sparse_memory::Vector<double> diagonalMagnitude, diagonalLargestOther;
  sparse_memory::Vector<char> diagonalKept;
  FinishedEntries finished;  // pivots, rows of U and columns of L, in step order
  int fillinsAtStart = 0;    // the fill-ins made by this ordering: m->fillinCount beyond it
};

int ProductOf(const SparseMatrix* m, int i) {
  long long p = static_cast<long long>(m->rowCount[i]) * m->columnCount[i];
  return p > kLargestProduct ? kLargestProduct : static_cast<int>(p);
}

// Product and diagonal changes reach the candidate trees in one batch before the next
// pivot search, so a row that gains many fill-ins in one step costs one tree update.
inline void MarkDirty(Ordering& o, int i) {
  if (o.positionDirty[i]) return;
  o.positionDirty[i] = 1;
  o.dirtyPositions[o.dirtyCount++] = i;
}

void SetProduct(Ordering& o, int i, int product) {
  o.m->markowitzProduct[i] = product;
  MarkDirty(o, i);
}

// Entry of the diagonal element of position p, or -1.
int DiagonalAt(const Ordering& o, int p) {
  const int column = o.columnSlotAt[p];
  const int offset = o.active.diagonalOffset[column];
  return offset < 0 ? -1 : o.active.ColumnBegin(column) + offset;
}

double Magnitude(const Ordering& o, int q) {
  double magnitude = std::fabs(o.active.entry.real[q]);
  return o.active.complex ? magnitude + std::fabs(o.active.entry.imaginary[q]) : magnitude;
}

// A position is marked dirty whenever its product, its diagonal or any value of its column
// changes (every column of U loses a count, every fill-in adds one, exchanges recompute),
// so what is kept per position stays right until then.
void UpdateCandidateTrees(Ordering& o) {
  for (int listed = 0; listed < o.dirtyCount; ++listed) {
    const int i = o.dirtyPositions[listed];
    int product = o.m->markowitzProduct[i];
    const int d = DiagonalAt(o, i);
    o.allPositions.Set(i, product);
    o.diagonalPositions.Set(i, d >= 0 ? product : MarkowitzIndex::kAbsent);
    o.diagonalMagnitude[i] = d >= 0 ? Magnitude(o, d) : -1.0;
    o.diagonalKept[i] = 0;
    o.positionDirty[i] = 0;
  }
  o.dirtyCount = 0;
}

// Recomputes the product of i and keeps the singleton count in step with its zero-ness.
void RecomputeProduct(Ordering& o, int i, int oldProduct) {
  int product = ProductOf(o.m, i);
  SetProduct(o, i, product);
  if ((product == 0) != (oldProduct == 0)) o.m->singletonCount += oldProduct == 0 ? -1 : 1;
}

// Largest of the magnitudes of re[begin..end) (and im), 0 when empty. Four running maxima
// keep the loop free of one long dependency chain; NaNs are passed over by each of them
// as by a single one.
double LargestMagnitude(const double* re, const double* im, int begin, int end) {
  double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
  int p = begin;
  if (im) {
    for (; p < end; ++p) m0 = std::max(m0, std::fabs(re[p]) + std::fabs(im[p]));
    return m0;
  }
  for (; p + 4 <= end; p += 4) {
    m0 = std::max(m0, std::fabs(re[p]));
    m1 = std::max(m1, std::fabs(re[p + 1]));
    m2 = std::max(m2, std::fabs(re[p + 2]));
    m3 = std::max(m3, std::fabs(re[p + 3]));
  }
  for (; p < end; ++p) m0 = std::max(m0, std::fabs(re[p]));
  return std::max(std::max(m0, m1), std::max(m2, m3));
}

// Largest magnitude among the active entries of column slot `column`, entry q excluded.
double LargestOtherInColumn(Ordering& o, int column, int q) {
  const ActiveSubmatrix& a = o.active;
  const int row = a.entry.row[q];
  if (o.largestOtherRow[column] == row && !g_literalPivotScan) return o.largestOther[column];
  const double* re = a.entry.real.get();
  const double* im = a.complex ? a.entry.imaginary.get() : nullptr;
  const double largest = std::max(LargestMagnitude(re, im, a.ColumnBegin(column), q),
                                  LargestMagnitude(re, im, q + 1, a.ColumnEnd(column)));
  o.largestOtherRow[column] = row;
  o.largestOther[column] = largest;
  return largest;
}

// The diagonal searches read the magnitude of a position's diagonal and the largest other
// magnitude in its column from what is kept per position (afresh for the literal scan).
double DiagonalMagnitude(const Ordering& o, int p) {
  return g_literalPivotScan ? Magnitude(o, DiagonalAt(o, p)) : o.diagonalMagnitude[p];
}

double DiagonalLargestOther(Ordering& o, int p) {
  if (o.diagonalKept[p] && !g_literalPivotScan) return o.diagonalLargestOther[p];
  const double largest = LargestOtherInColumn(o, o.columnSlotAt[p], DiagonalAt(o, p));
  o.diagonalLargestOther[p] = largest;
  o.diagonalKept[p] = 1;
  return largest;
}

// The positions a pivot search visits: k, then size, size - 1, ..., k + 1, only those
// whose product (only positions with a diagonal when diagonalOnly is set) does not exceed
// the limit given at each call, so a search may tighten it as it goes.
class PositionCursor {
 public:
  PositionCursor(const Ordering& o, bool diagonalOnly, int k)
      : o_(o), index_(diagonalOnly ? o.diagonalPositions : o.allPositions), diagonalOnly_(diagonalOnly), k_(k) {}

  // The next position to visit, or -1 when none is left.
  int Next(int limit) {
    if (g_literalPivotScan) return NextByScan(limit);
    if (!started_) {
      started_ = true;
      next_ = o_.m->size;
      if (index_.Get(k_) <= limit) return k_;
    }
    const int p = index_.HighestAtMost(k_ + 1, next_, limit);
    next_ = p < 0 ? k_ : p - 1;
    return p;
  }

 private:
  // Reference for the tests: every position in turn, its product read afresh.
  int NextByScan(int limit) {
    for (;;) {
      int p;
      if (!started_) {
        started_ = true;
        next_ = o_.m->size;
        p = k_;
      } else {
        if (next_ <= k_) return -1;
        p = next_--;
      }
      const bool present = !diagonalOnly_ || DiagonalAt(o_, p) >= 0;
      if (present && o_.m->markowitzProduct[p] <= limit) return p;
    }
  }

  const Ordering& o_;
  const MarkowitzIndex& index_;
  bool diagonalOnly_;
  int k_;
  bool started_ = false;
  int next_ = 0;  // after k: the highest position not yet passed
};

Pick DiagonalPick(const Ordering& o, int p) { return Pick{o.columnSlotAt[p], DiagonalAt(o, p)}; }

Pick SearchForSingleton(Ordering& o, int k) {
  SparseMatrix* m = o.m;
  const int available = m->singletonCount--;
  Pick chosen;
  PositionCursor cursor(o, false, k);
  for (int examined = 0, p; examined < available && (p = cursor.Next(0)) >= 0; ++examined) {
    const int d = DiagonalAt(o, p);
    if (d < 0) break;  // a singleton off the diagonal ends the search
    double magnitude = DiagonalMagnitude(o, p);
    if (magnitude > m->absoluteThreshold && magnitude > m->relativeThreshold * DiagonalLargestOther(o, p)) {
      chosen = DiagonalPick(o, p);
      break;
    }
  }
  if (!chosen) ++m->singletonCount;
  return chosen;
}

// A diagonal at position p of product 1 (one other active element in its row and one in
// its column) is taken at once when those partners lie symmetrically and are not larger.
// The partners count only when both lie beyond p (the diagonal's next elements in the
// sorted lists) or both before it (found by the search from position k).
bool IsSymmetricLoneDiagonal(Ordering& o, int p, int d, double magnitude) {
  ActiveSubmatrix& a = o.active;
  const int column = o.columnSlotAt[p];
  int rowPartnerColumn = -1, count = 0;
  const int* columns = a.RowColumns(o.rowSlotAt[p], &count);
  for (int i = 0; i < count && rowPartnerColumn < 0; ++i)
    if (columns[i] != column) rowPartnerColumn = columns[i];
  int columnPartner = -1;
  for (int q = a.ColumnBegin(column), end = a.ColumnEnd(column); q < end && columnPartner < 0; ++q)
    if (q != d) columnPartner = q;
  if (rowPartnerColumn < 0 || columnPartner < 0) return false;
  const int partnerColumn = o.columnPositionOf[rowPartnerColumn];
  const int partnerRow = o.rowPositionOf[a.entry.row[columnPartner]];
  if ((partnerColumn > p) != (partnerRow > p)) return false;
  if (partnerColumn != partnerRow) return false;
  const int rowPartner = a.Find(rowPartnerColumn, o.rowSlotAt[p]);
  return magnitude >= std::max(Magnitude(o, rowPartner), Magnitude(o, columnPartner));
}

Pick QuicklySearchDiagonal(Ordering& o, int k) {
  SparseMatrix* m = o.m;
  int ties[kMaxTies + 1];  // positions
  int minProduct = kLargestProduct;
  int tieCount = -1;
  // Once the tie list is full, a position of the tied product changes nothing (unless
  // that product is 1, which may still be taken at once), so only smaller products are
  // visited from then on.
  int limit = minProduct;
  const double absoluteThreshold = m->absoluteThreshold;
  PositionCursor cursor(o, true, k);
  for (int p; (p = cursor.Next(g_literalPivotScan ? minProduct : limit)) >= 0;) {
    const int product = m->markowitzProduct[p];
    const double magnitude = DiagonalMagnitude(o, p);
    if (magnitude <= absoluteThreshold) continue;
    if (product == 1 && IsSymmetricLoneDiagonal(o, p, DiagonalAt(o, p), magnitude)) return DiagonalPick(o, p);
    if (product < minProduct) {
      ties[0] = p;
      minProduct = product;
      tieCount = 0;
    } else if (tieCount < kMaxTies) {
      ties[++tieCount] = p;
      if (tieCount >= kTiesMultiplier * minProduct) break;
    }
    limit = tieCount >= kMaxTies && minProduct > 1 ? minProduct - 1 : minProduct;
  }
  Pick chosen;
  double maxRatio = 1.0 / m->relativeThreshold;
  for (int i = 0; i <= tieCount; ++i) {
    double ratio = DiagonalLargestOther(o, ties[i]) / DiagonalMagnitude(o, ties[i]);
    if (ratio < maxRatio) {
      chosen = DiagonalPick(o, ties[i]);
      maxRatio = ratio;
    }
  }
  return chosen;
}

Pick SearchDiagonal(Ordering& o, int k) {
  SparseMatrix* m = o.m;
  int minProduct = kLargestProduct;
  Pick chosen;
  double bestRatio = 0.0;
  long long ties = 0;
  PositionCursor cursor(o, true, k);
  for (int p; (p = cursor.Next(minProduct)) >= 0;) {
    int product = m->markowitzProduct[p];
    double magnitude = DiagonalMagnitude(o, p);
    if (magnitude <= m->absoluteThreshold) continue;
    double largest = DiagonalLargestOther(o, p);
    if (magnitude <= m->relativeThreshold * largest) continue;
    double ratio = largest / magnitude;
    if (product < minProduct) {
      chosen = DiagonalPick(o, p);
      minProduct = product;
      bestRatio = ratio;
      ties = 0;
      continue;
    }
    ++ties;
    if (ratio < bestRatio) {
      chosen = DiagonalPick(o, p);
      bestRatio = ratio;
    }
    if (ties >= kTiesMultiplier * minProduct) break;
  }
  return chosen;
}

// Every active element, column by column from position k and down each column in row
// order. Used only when no diagonal will do, so sorting each column here is affordable.
Pick SearchEntireMatrix(Ordering& o, int k) {
  SparseMatrix* m = o.m;
  const ActiveSubmatrix& a = o.active;
  int minProduct = kLargestProduct;
  Pick chosen, largestElement;
  double largestSeen = 0.0, bestRatio = 0.0;
  long long ties = 0;
  std::vector<int> entries;
  for (int c = k; c <= m->size; ++c) {
    const int column = o.columnSlotAt[c];
    entries.clear();
    double largest = 0.0;
    for (int q = a.ColumnBegin(column), end = a.ColumnEnd(column); q < end; ++q) {
      entries.push_back(q);
      largest = std::max(largest, Magnitude(o, q));
    }
    if (entries.empty() || largest == 0.0) continue;
    std::sort(entries.begin(), entries.end(), [&o](int p, int q) {
      return o.rowPositionOf[o.active.entry.row[p]] < o.rowPositionOf[o.active.entry.row[q]];
    });
    for (int q : entries) {
      double magnitude = Magnitude(o, q);
      if (magnitude > largestSeen) {
        largestSeen = magnitude;
        largestElement = Pick{column, q};
      }
      long long p = static_cast<long long>(m->rowCount[o.rowPositionOf[a.entry.row[q]]]) * m->columnCount[c];
      int product = p > kLargestProduct ? kLargestProduct : static_cast<int>(p);
      if (product > minProduct || magnitude <= m->relativeThreshold * largest ||
          magnitude <= m->absoluteThreshold)
        continue;
      double ratio = largest / magnitude;
      if (product < minProduct) {
        chosen = Pick{column, q};
        minProduct = product;
        bestRatio = ratio;
        ties = 0;
      } else {
        ++ties;
        if (ratio < bestRatio) {
          chosen = Pick{column, q};
          bestRatio = ratio;
        }
        if (ties >= kTiesMultiplier * minProduct) return chosen;
      }
    }
  }
  if (chosen) return chosen;
  if (largestSeen == 0.0) {
    m->error = kMsgMatrixSingular;
    return Pick{};
  }
  m->error = 0;
  return largestElement;
}

Pick SearchForPivot(Ordering& o, int k, bool diagonalPreference) {
  // The searches only compare magnitudes and ratios; a ratio that overflows for a tiny
  // candidate is no fault of the solution, so the flags they raise are dropped. (No
  // exception traps here, so testing and clearing the flags is all a saved environment
  // would do, at a fraction of its cost per step.)
  const int raisedBefore = std::fetestexcept(FE_ALL_EXCEPT);
  Pick pivot;
  UpdateCandidateTrees(o);
  if (o.m->singletonCount > 0) pivot = SearchForSingleton(o, k);
  if (!pivot && diagonalPreference) pivot = QuicklySearchDiagonal(o, k);
  if (!pivot && diagonalPreference) pivot = SearchDiagonal(o, k);
  if (!pivot) pivot = SearchEntireMatrix(o, k);
  if (const int raised = std::fetestexcept(FE_ALL_EXCEPT) & ~raisedBefore) std::feclearexcept(raised);
  return pivot;
}

void ExchangeRowPositions(Ordering& o, int i, int j) {
  SparseMatrix* m = o.m;
  std::swap(o.rowSlotAt[i], o.rowSlotAt[j]);
  o.rowPositionOf[o.rowSlotAt[i]] = i;
  o.rowPositionOf[o.rowSlotAt[j]] = j;
  std::swap(m->rowCount[i], m->rowCount[j]);
  std::swap(m->internalToExternalRow[i], m->internalToExternalRow[j]);
  m->externalToInternalRow[m->internalToExternalRow[i]] = i;
  m->externalToInternalRow[m->internalToExternalRow[j]] = j;
}

void ExchangeColumnPositions(Ordering& o, int i, int j) {
  SparseMatrix* m = o.m;
  std::swap(o.columnSlotAt[i], o.columnSlotAt[j]);
  o.columnPositionOf[o.columnSlotAt[i]] = i;
  o.columnPositionOf[o.columnSlotAt[j]] = j;
  std::swap(m->columnCount[i], m->columnCount[j]);
  std::swap(m->internalToExternalColumn[i], m->internalToExternalColumn[j]);
  m->externalToInternalColumn[m->internalToExternalColumn[i]] = i;
  m->externalToInternalColumn[m->internalToExternalColumn[j]] = j;
}

// Looks up the diagonal of position p again after its row or column changed.
void FindDiagonal(Ordering& o, int p) {
  const int column = o.columnSlotAt[p];
  const int q = o.active.Find(column, o.rowSlotAt[p]);
  o.active.diagonalOffset[column] = q < 0 ? -1 : q - o.active.ColumnBegin(column);
  MarkDirty(o, p);
}

void MovePivotToStep(Ordering& o, Pick pivot, int k) {
  SparseMatrix* m = o.m;
  int r = o.rowPositionOf[o.active.entry.row[pivot.entry]], c = o.columnPositionOf[pivot.column];
  if (r == k && c == k) return;
  if (r == c) {
    // The diagonal is kept per column slot, so it moves with the column.
    ExchangeRowPositions(o, k, r);
    ExchangeColumnPositions(o, k, r);
    int productK = m->markowitzProduct[k], productR = m->markowitzProduct[r];
    SetProduct(o, k, productR);
    SetProduct(o, r, productK);
    return;
  }
  int oldK = m->markowitzProduct[k], oldR = m->markowitzProduct[r], oldC = m->markowitzProduct[c];
  if (r != k) {
    ExchangeRowPositions(o, k, r);
    RecomputeProduct(o, r, oldR);
  }
  if (c != k) {
    ExchangeColumnPositions(o, k, c);
    RecomputeProduct(o, c, oldC);
    FindDiagonal(o, c);
  }
  if (r != k) FindDiagonal(o, r);
  FindDiagonal(o, k);
  RecomputeProduct(o, k, oldK);
}

// Fill-in at (row slot, column slot) with the given value, in room the column already has.
// The Markowitz counts of its row and column grow once per step (AddFillinCounts).
// The element is made when the ordering ends (FinishedEntries). The column has room
// already, so only the row list may throw, and then the entry is counted and kept.
void AddFillin(Ordering& o, int rowSlot, int column, double re, double im) {
  SparseMatrix* m = o.m;
  const int q = o.active.AppendToColumn(column, rowSlot, re, im);
  ++m->elementCount;
  ++m->fillinCount;
  const int row = o.rowPositionOf[rowSlot];
  if (row == o.columnPositionOf[column]) {
    o.active.diagonalOffset[column] = q - o.active.ColumnBegin(column);
    MarkDirty(o, row);
  }
  o.active.AppendToRow(rowSlot, column);
}

// Counts the fill-ins of one step into the Markowitz numbers of their rows and columns.
// Counts only grow while fill-ins arrive, so the singleton count loses one exactly when a
// product leaves zero, whether a count grows by one at a time or all at once.
void AddFillinCount(Ordering& o, int position, int added, bool row) {
  SparseMatrix* m = o.m;
  int& count = row ? m->rowCount[position] : m->columnCount[position];
  const int other = row ? m->columnCount[position] : m->rowCount[position];
  const bool wasZero = count == 0;
  count += added;
  SetProduct(o, position, ProductOf(m, position));
  if (wasZero && other != 0) --m->singletonCount;
}

// Eliminates at the pivot of step k: every element U right of it in its row scales by the
// pivot's reciprocal, then every element S at (row of L, column of U) loses L x U, L
// running down the pivot's column. The pivot column is gathered once and its rows marked;
// for each U one walk down U's column updates every S that exists, and the entries of L
// not met on that walk get their fill-ins. The pivot's row and column leave the active
// part: their final values go to the log of finished entries. Returns the number of
// entries below the pivot.
template <bool kComplex>
int Eliminate(Ordering& o, int k) {
  SparseMatrix* m = o.m;
  ActiveSubmatrix& a = o.active;
  const int pivotColumn = o.columnSlotAt[k], pivotRow = o.rowSlotAt[k];
  const int pivotAt = DiagonalAt(o, k);
  double pr = a.entry.real[pivotAt], pi = kComplex ? a.entry.imaginary[pivotAt] : 0.0;
  if (kComplex ? std::fabs(pr) + std::fabs(pi) == 0.0 : pr == 0.0) {
    m->error = kMsgMatrixSingular;
    return 0;
  }
  // Room for this step's final entries first: once the values change, nothing may fail
  // before every entry is either in the log or still in the active part.
  o.finished.Reserve(a.RowSize(pivotRow), a.ColumnSize(pivotColumn));
  if (kComplex) ComplexReciprocal(pr, pi);
  else pr = 1.0 / pr;
  a.entry.real[pivotAt] = pr;
  if (kComplex) a.entry.imaginary[pivotAt] = pi;
  o.finished.AddPivot(k, a.Original(pivotRow, pivotColumn), pr, pi);

  // The rows of L are numbered 1..count; markIndex gives a row slot's number (0 for rows
  // outside L), and number 0 carries a zero multiplier, so the walk down a column of U can
  // treat every entry alike.
  int* markIndex = o.markIndex.data();
  int count = 0;
  for (int q = a.ColumnBegin(pivotColumn), end = a.ColumnEnd(pivotColumn); q < end; ++q) {
    if (q == pivotAt) continue;
    const int row = a.entry.row[q];
    o.finished.AddLower(row, a.entry.real[q], kComplex ? a.entry.imaginary[q] : 0.0);
    // A real L of magnitude 1e-100 or less takes no part: its multiplier is 0.
    const bool takesPart = kComplex || std::fabs(a.entry.real[q]) > 1e-100;
    markIndex[row] = ++count;
    o.pivotRows[count] = row;
    o.pivotReal[count] = takesPart ? a.entry.real[q] : 0.0;
    if (kComplex) o.pivotImaginary[count] = a.entry.imaginary[q];
  }
  a.DropColumn(pivotColumn);
  int uCount = 0;
  const int* columns = a.RowColumns(pivotRow, &uCount);
  o.uColumns.assign(columns, columns + uCount);  // row lists move while fill-ins arrive
  a.DropRow(pivotRow);

  const int* rows = o.pivotRows.data();
  const double* lr = o.pivotReal.data();
  const double* li = o.pivotImaginary.data();
  int* hits = o.hitStamp.data();
  int* rowFillins = o.rowFillins.data();
  // Subtracting the zero product of a row outside L leaves its value's bits unchanged
  // unless the value is -0 or the multiplier of U is not finite; only then does the walk
  // test each entry.
  const bool cleanZeros = !a.negativeZero;
  for (int column : o.uColumns) {
    o.largestOtherRow[column] = -1;  // this column changes now
    const int begin = a.ColumnBegin(column), end = a.ColumnEnd(column);
    const int* entryRow = a.entry.row.get();
    double* value = a.entry.real.get();
    double* imaginary = kComplex ? a.entry.imaginary.get() : nullptr;
    int u = begin;
    while (u + 4 <= end && entryRow[u] != pivotRow && entryRow[u + 1] != pivotRow &&
           entryRow[u + 2] != pivotRow && entryRow[u + 3] != pivotRow)
      u += 4;
    while (u < end && entryRow[u] != pivotRow) ++u;
    if (u == end) continue;  // cannot happen: the row list names only columns with an entry
    const int stamp = ++o.hitCounter;
    int found = 0;
    double ur, ui = 0.0;
    if (kComplex) {
      ur = value[u] * pr - imaginary[u] * pi;
      ui = value[u] * pi + imaginary[u] * pr;
    } else {
      ur = value[u] * pr;
    }
    const bool uSmall = !kComplex && std::fabs(ur) <= 1e-100;
    if (kComplex) {
      if (cleanZeros && std::isfinite(ur) && std::isfinite(ui)) {
        for (int q = begin; q < end; ++q) {
          const int i = markIndex[entryRow[q]];
          value[q] -= lr[i] * ur - li[i] * ui;
          imaginary[q] -= lr[i] * ui + li[i] * ur;
          hits[i] = stamp;
          found += i != 0;
        }
      } else {
        for (int q = begin; q < end; ++q) {
          const int i = markIndex[entryRow[q]];
          if (i == 0) continue;
          hits[i] = stamp;
          ++found;
          value[q] -= lr[i] * ur - li[i] * ui;
          imaginary[q] -= lr[i] * ui + li[i] * ur;
        }
      }
    } else if (uSmall) {
      for (int q = begin; q < end; ++q) {
        const int i = markIndex[entryRow[q]];
        hits[i] = stamp;
        found += i != 0;
      }
    } else if (cleanZeros && std::isfinite(ur)) {
      for (int q = begin; q < end; ++q) {
        const int i = markIndex[entryRow[q]];
        value[q] -= lr[i] * ur;
        hits[i] = stamp;
        found += i != 0;
      }
    } else {
      for (int q = begin; q < end; ++q) {
        const int i = markIndex[entryRow[q]];
        if (i == 0) continue;
        hits[i] = stamp;
        ++found;
        if (lr[i] != 0.0) value[q] -= lr[i] * ur;
      }
    }
    o.finished.AddUpper(column, ur, ui);
    a.RemoveFromColumn(column, u);
    if (found == count) continue;
    a.ReserveInColumn(column, count - found);
    int added = 0;
    for (int i = 1; i <= count; ++i) {
      if (hits[i] == stamp) continue;
      double re = 0.0, im = 0.0;
      if (kComplex) {
        re -= lr[i] * ur - li[i] * ui;
        im -= lr[i] * ui + li[i] * ur;
      } else if (!uSmall && lr[i] != 0.0) {
        re -= lr[i] * ur;
      }
      AddFillin(o, rows[i], column, re, im);
      ++added;
      ++rowFillins[i];
    }
    if (added > 0) AddFillinCount(o, o.columnPositionOf[column], added, false);
  }
  for (int i = 1; i <= count; ++i)
    if (rowFillins[i] > 0) {
      AddFillinCount(o, o.rowPositionOf[rows[i]], rowFillins[i], true);
      rowFillins[i] = 0;
    }
  for (int i = 1; i <= count; ++i) markIndex[rows[i]] = 0;
  return count;
}

// Markowitz counts after the elimination of step k: rows of the entries below the pivot
// first, then the columns of the entries right of it.
void UpdateMarkowitzNumbers(Ordering& o, int belowCount) {
  SparseMatrix* m = o.m;
  for (int i = 1; i <= belowCount; ++i) {
    int r = o.rowPositionOf[o.pivotRows[i]];
    --m->rowCount[r];
    SetProduct(o, r, ProductOf(m, r));
    if (m->rowCount[r] == 0) ++m->singletonCount;
  }
  for (int column : o.uColumns) {
    int c = o.columnPositionOf[column];
    --m->columnCount[c];
    SetProduct(o, c, ProductOf(m, c));
    if (m->columnCount[c] == 0 && m->rowCount[c] != 0) ++m->singletonCount;
  }
}

void BeginOrdering(Ordering& o) {
  SparseMatrix* m = o.m;
  m->singletonCount = 0;
  for (int k = 1; k <= m->size; ++k) {
    m->rowCount[k] = o.active.RowSize(k) - 1;  // no column is eliminated yet
    m->columnCount[k] = o.active.ColumnSize(k) - 1;
  }
  for (int k = 1; k <= m->size; ++k) {
    int product = ProductOf(m, k);
    SetProduct(o, k, product);
    if (product == 0) ++m->singletonCount;
  }
}

// After a complete ordering the elements take their final values, numbers and lists from
// the log of finished entries. After a failed one (or when memory runs out for that) they
// take the numbers of the present order and all lists are linked again, sorted.
MessageId EndOrdering(Ordering& o, bool complete) {
  SparseMatrix* m = o.m;
  const int n = m->size;
  const long long fillins = m->fillinCount - o.fillinsAtStart;
  if (complete) {
    // Every column is eliminated: not even the failure path below reads an active entry.
    o.active.ReleasePools();
    try {
      o.finished.Finish(m, o.active, fillins, o.rowPositionOf.data(), o.columnPositionOf.data());
      return 0;
    } catch (const std::bad_alloc&) {
      m->error = kMsgOutOfMemory;
    }
  }
  m->compact.built = m->compact.valuesCurrent = false;
  // Fill-ins made so far get their elements, or, when there is no memory for them, are
  // dropped: they hold no loaded value, and the next ordering makes them again. Every
  // element, old or made now, is numbered by its slots until all of them are renumbered
  // at once.
  ActiveSubmatrix& a = o.active;
  bool makeFillins = true;
  try {
    ReserveFillins(m, fillins);
  } catch (const std::bad_alloc&) {
    makeFillins = false;
    m->error = kMsgOutOfMemory;
  }
  o.finished.WriteBack(m, a, makeFillins, o.rowSlotAt.data(), o.columnSlotAt.data());
  for (int slot = 1; slot <= n; ++slot) {
    if (a.columnEliminated[slot]) continue;
    for (int q = a.ColumnBegin(slot), end = a.ColumnEnd(slot); q < end; ++q) {
      SparseElement* e = FinishedEntries::EntryElement(m, a, makeFillins, a.entry.row[q], slot);
      if (!e) continue;
      e->real = a.entry.real[q];
      if (a.complex) e->imaginary = a.entry.imaginary[q];
    }
  }
  auto number = [&o](SparseMatrix::ElementBlock& block) {
    for (int i = 0; i < block.used; ++i) {
      SparseElement& e = block.elements[i];
      e.row = o.rowPositionOf[e.row];
      e.column = o.columnPositionOf[e.column];
    }
  };
  for (auto& block : m->elementBlocks) number(block);
  number(m->fillinReserve);
  MessageId result = RebuildSortedLists(m);
  for (int k = 1; k <= n; ++k) {
    m->diagonal[k] = nullptr;
    for (SparseElement* e = m->firstInColumn[k]; e && e->row <= k; e = e->nextInColumn)
      if (e->row == k) m->diagonal[k] = e;
  }
  return result;
}

MessageId OrderAndFactor(SparseMatrix* m, bool diagonalPreference) {
  Ordering o(m);  // throws before anything has changed
  try {
    BeginOrdering(o);
    for (int k = 1; k <= m->size && m->error == 0; ++k) {
      Pick pivot = SearchForPivot(o, k, diagonalPreference);
      if (!pivot) {
        if (m->error == 0) m->error = kMsgMatrixSingular;
        break;
      }
      MovePivotToStep(o, pivot, k);
      int below = m->isComplex ? Eliminate<true>(o, k) : Eliminate<false>(o, k);
      if (m->error >= 101) break;
      UpdateMarkowitzNumbers(o, below);
    }
  } catch (const std::bad_alloc&) {
    m->error = kMsgOutOfMemory;  // the store is left whole: every value still goes back
  }
  return EndOrdering(o, m->error == 0);
}

}  // namespace

MessageId SparseOrderAndFactor(SparseMatrix* m, double relativeThreshold, double absoluteThreshold,
                               bool diagonalPreference) {
  sparse_detail::WriteBackKeptFactors(m);
  m->error = 0;
  m->kept.valid = false;  // the factors change; SparseLUFactor keeps them again after its ordering
  if (relativeThreshold <= 0.0 || relativeThreshold > 1.0) relativeThreshold = m->relativeThreshold;
  m->relativeThreshold = relativeThreshold;
  if (absoluteThreshold < 0.0) absoluteThreshold = m->absoluteThreshold;
  m->absoluteThreshold = absoluteThreshold;
  if (!FillinsAttached(m)) return m->error;  // the ordering reads the whole lists

  if (!m->rowsLinked) LinkRows(m);
  if (!m->workVectorsMade || static_cast<int>(m->rowCount.size()) != m->size + 1 ||
      (m->isComplex && m->complexDirect.empty()))
    MakeWorkVectors(m);
  if (m->error >= 101) return m->error;

  m->compact.built = m->compact.valuesCurrent = false;  // the order and the fill change
  MessageId ended = 0;
  try {
    ended = OrderAndFactor(m, diagonalPreference);
  } catch (const std::bad_alloc&) {
    ended = kMsgOutOfMemory;
  }
  if (ended != 0 && m->error == 0) m->error = kMsgOutOfMemory;
  if (m->error == 0 && m->faultCheck) m->error = m->faultCheck();
  if (m->error != 0) {
    m->needsOrdering = 1;
    m->factored = 0;
    return m->error;
  }
  m->needsOrdering = 0;
  m->factored = 1;
  // The compact copy serves the solves from now on, this first one included.
  if (IndexCompactRows(m)) m->compact.valuesCurrent = true;
  return 0;
}

}  // namespace qv
