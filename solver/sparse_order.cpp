// Markowitz ordering with threshold pivoting, done together with the first factorisation.
//
// The pivot searches keep the exact visiting order and tie rules of the classic
// diagonal-preferring Markowitz search (position k first, then the highest position down
// to k + 1). Three things keep the cost per step proportional to the work the step does:
// - a minimum tree over the Markowitz products gives the next position whose product does
//   not exceed the best so far, instead of a scan of the product array;
// - elements keep their row and column "slots" while ordering, so exchanging two rows or
//   columns swaps a few map entries instead of relinking their elements;
// - the row and column lists hold only the not yet eliminated (active) elements.
// At the end every element gets its final row and column and all lists are sorted again.
#include <algorithm>
#include <cfenv>
#include <cmath>

#include "solver/solver_hooks.h"
#include "solver/sparse_links.h"
#include "solver/sparse_markowitz.h"
#include "solver/sparse_matrix.h"

namespace qv {

using namespace sparse_detail;

namespace sparse_detail {
void ComplexReciprocal(double& re, double& im);
bool g_literalPivotScan = false;
}

namespace {

constexpr int kMaxTies = 100;  // the quick search keeps at most kMaxTies + 1 candidates
constexpr long long kTiesMultiplier = 5;

int ProductOf(const SparseMatrix* m, int i) {
  long long p = static_cast<long long>(m->rowCount[i]) * m->columnCount[i];
  return p > kLargestProduct ? kLargestProduct : static_cast<int>(p);
}

// Product and diagonal changes reach the candidate trees in one batch before the next
// pivot search, so a row that gains many fill-ins in one step costs one tree update.
void MarkDirty(SparseMatrix* m, int i) {
  if (m->positionDirty[i]) return;
  m->positionDirty[i] = 1;
  m->dirtyPositions.push_back(i);
}

void SetProduct(SparseMatrix* m, int i, int product) {
  m->markowitzProduct[i] = product;
  MarkDirty(m, i);
}

void SetDiagonal(SparseMatrix* m, int i, SparseElement* e) {
  m->diagonal[i] = e;
  MarkDirty(m, i);
}

void UpdateCandidateTrees(SparseMatrix* m) {
  for (int i : m->dirtyPositions) {
    int product = m->markowitzProduct[i];
    m->allPositions->Set(i, product);
    m->diagonalPositions->Set(i, m->diagonal[i] ? product : MarkowitzIndex::kAbsent);
    m->positionDirty[i] = 0;
  }
  m->dirtyPositions.clear();
}

// Recomputes the product of i and keeps the singleton count in step with its zero-ness.
void RecomputeProduct(SparseMatrix* m, int i, int oldProduct) {
  int product = ProductOf(m, i);
  SetProduct(m, i, product);
  if ((product == 0) != (oldProduct == 0)) m->singletonCount += oldProduct == 0 ? -1 : 1;
}

int RowPosition(const SparseMatrix* m, const SparseElement* e) { return m->rowPositionOf[e->row]; }
int ColumnPosition(const SparseMatrix* m, const SparseElement* e) { return m->columnPositionOf[e->column]; }

// Largest magnitude among the active elements of e's column, e excluded. Remembered per
// column until an elimination step changes the column.
double LargestOtherInColumn(SparseMatrix* m, const SparseElement* e) {
  if (m->largestOtherFor[e->column] == e && !g_literalPivotScan) return m->largestOther[e->column];
  double largest = 0.0;
  for (const SparseElement* q = m->firstInColumn[e->column]; q; q = q->nextInColumn)
    if (q != e) largest = std::max(largest, Magnitude(q));
  m->largestOtherFor[e->column] = e;
  m->largestOther[e->column] = largest;
  return largest;
}

// The active element at (position row, position column), or null.
SparseElement* FindActive(const SparseMatrix* m, int row, int column) {
  int rowSlot = m->rowSlotAt[row];
  for (SparseElement* q = m->firstInColumn[m->columnSlotAt[column]]; q; q = q->nextInColumn)
    if (q->row == rowSlot) return q;
  return nullptr;
}

// Visits position k, then the positions size, size - 1, ..., k + 1 whose product (only
// positions with a diagonal when diagonalOnly is set) does not exceed `limit`, re-read
// after every visit. visit returns true to stop.
template <class Visit>
void VisitPositions(const SparseMatrix* m, bool diagonalOnly, int k, const int& limit, Visit visit) {
  if (g_literalPivotScan) {
    auto value = [&](int p) {
      return diagonalOnly && !m->diagonal[p] ? MarkowitzIndex::kAbsent : m->markowitzProduct[p];
    };
    if (value(k) <= limit && visit(k)) return;
    for (int p = m->size; p > k; --p)
      if (value(p) <= limit && visit(p)) return;
    return;
  }
  const MarkowitzIndex& index = diagonalOnly ? *m->diagonalPositions : *m->allPositions;
  if (index.Get(k) <= limit && visit(k)) return;
  int cursor = m->size;
  for (;;) {
    int p = index.HighestAtMost(k + 1, cursor, limit);
    if (p < 0) return;
    if (visit(p)) return;
    cursor = p - 1;
  }
}

SparseElement* SearchForSingleton(SparseMatrix* m, int k) {
  const int available = m->singletonCount--;
  int examined = 0;
  SparseElement* chosen = nullptr;
  const int zero = 0;
  VisitPositions(m, false, k, zero, [&](int p) {
    if (examined == available) return true;
    ++examined;
    SparseElement* d = m->diagonal[p];
    if (!d) return true;  // a singleton off the diagonal ends the search
    double magnitude = Magnitude(d);
    if (magnitude > m->absoluteThreshold && magnitude > m->relativeThreshold * LargestOtherInColumn(m, d)) {
      chosen = d;
      return true;
    }
    return false;
  });
  if (!chosen) ++m->singletonCount;
  return chosen;
}

// A diagonal at position p of product 1 (one other active element in its row and one in
// its column) is taken at once when those partners lie symmetrically and are not larger.
// The partners count only when both lie beyond p (the diagonal's next elements in the
// sorted lists) or both before it (found by the search from position k).
bool IsSymmetricLoneDiagonal(SparseMatrix* m, const SparseElement* d, int p, double magnitude) {
  const SparseElement* rowPartner = nullptr;
  const SparseElement* columnPartner = nullptr;
  for (const SparseElement* q = m->firstInRow[d->row]; q && !rowPartner; q = q->nextInRow)
    if (q != d) rowPartner = q;
  for (const SparseElement* q = m->firstInColumn[d->column]; q && !columnPartner; q = q->nextInColumn)
    if (q != d) columnPartner = q;
  if (!rowPartner || !columnPartner) return false;
  int partnerColumn = ColumnPosition(m, rowPartner);
  int partnerRow = RowPosition(m, columnPartner);
  if ((partnerColumn > p) != (partnerRow > p)) return false;
  if (partnerColumn != partnerRow) return false;
  return magnitude >= std::max(Magnitude(rowPartner), Magnitude(columnPartner));
}

SparseElement* QuicklySearchDiagonal(SparseMatrix* m, int k) {
  SparseElement* ties[kMaxTies + 1];
  int minProduct = kLargestProduct;
  int tieCount = -1;
  SparseElement* accepted = nullptr;
  // Once the tie list is full, a position of the tied product changes nothing (unless
  // that product is 1, which may still be taken at once), so only smaller products are
  // visited from then on.
  int limit = minProduct;
  VisitPositions(m, true, k, g_literalPivotScan ? minProduct : limit, [&](int p) {
    SparseElement* d = m->diagonal[p];
    int product = m->markowitzProduct[p];
    double magnitude = Magnitude(d);
    if (magnitude <= m->absoluteThreshold) return false;
    if (product == 1 && IsSymmetricLoneDiagonal(m, d, p, magnitude)) {
      accepted = d;
      return true;
    }
    if (product < minProduct) {
      ties[0] = d;
      minProduct = product;
      tieCount = 0;
    } else if (tieCount < kMaxTies) {
      ties[++tieCount] = d;
      if (tieCount >= kTiesMultiplier * minProduct) return true;
    }
    limit = tieCount >= kMaxTies && minProduct > 1 ? minProduct - 1 : minProduct;
    return false;
  });
  if (accepted) return accepted;
  SparseElement* chosen = nullptr;
  double maxRatio = 1.0 / m->relativeThreshold;
  for (int i = 0; i <= tieCount; ++i) {
    double ratio = LargestOtherInColumn(m, ties[i]) / Magnitude(ties[i]);
    if (ratio < maxRatio) {
      chosen = ties[i];
      maxRatio = ratio;
    }
  }
  return chosen;
}

SparseElement* SearchDiagonal(SparseMatrix* m, int k) {
  int minProduct = kLargestProduct;
  SparseElement* chosen = nullptr;
  double bestRatio = 0.0;
  long long ties = 0;
  VisitPositions(m, true, k, minProduct, [&](int p) {
    SparseElement* d = m->diagonal[p];
    int product = m->markowitzProduct[p];
    double magnitude = Magnitude(d);
    if (magnitude <= m->absoluteThreshold) return false;
    double largest = LargestOtherInColumn(m, d);
    if (magnitude <= m->relativeThreshold * largest) return false;
    double ratio = largest / magnitude;
    if (product < minProduct) {
      chosen = d;
      minProduct = product;
      bestRatio = ratio;
      ties = 0;
      return false;
    }
    ++ties;
    if (ratio < bestRatio) {
      chosen = d;
      bestRatio = ratio;
    }
    return ties >= kTiesMultiplier * minProduct;
  });
  return chosen;
}

// Every active element, column by column from position k and down each column in row
// order. Used only when no diagonal will do, so sorting each column here is affordable.
SparseElement* SearchEntireMatrix(SparseMatrix* m, int k) {
  int minProduct = kLargestProduct;
  SparseElement* chosen = nullptr;
  SparseElement* largestElement = nullptr;
  double largestSeen = 0.0, bestRatio = 0.0;
  long long ties = 0;
  std::vector<SparseElement*> column;
  for (int c = k; c <= m->size; ++c) {
    column.clear();
    double largest = 0.0;
    for (SparseElement* q = m->firstInColumn[m->columnSlotAt[c]]; q; q = q->nextInColumn) {
      column.push_back(q);
      largest = std::max(largest, Magnitude(q));
    }
    if (column.empty() || largest == 0.0) continue;
    std::sort(column.begin(), column.end(), [m](const SparseElement* a, const SparseElement* b) {
      return RowPosition(m, a) < RowPosition(m, b);
    });
    for (SparseElement* e : column) {
      double magnitude = Magnitude(e);
      if (magnitude > largestSeen) {
        largestSeen = magnitude;
        largestElement = e;
      }
      long long p = static_cast<long long>(m->rowCount[RowPosition(m, e)]) * m->columnCount[c];
      int product = p > kLargestProduct ? kLargestProduct : static_cast<int>(p);
      if (product > minProduct || magnitude <= m->relativeThreshold * largest ||
          magnitude <= m->absoluteThreshold)
        continue;
      double ratio = largest / magnitude;
      if (product < minProduct) {
        chosen = e;
        minProduct = product;
        bestRatio = ratio;
        ties = 0;
      } else {
        ++ties;
        if (ratio < bestRatio) {
          chosen = e;
          bestRatio = ratio;
        }
        if (ties >= kTiesMultiplier * minProduct) return chosen;
      }
    }
  }
  if (chosen) return chosen;
  if (largestSeen == 0.0) {
    m->error = kMsgMatrixSingular;
    return nullptr;
  }
  m->error = 0;
  return largestElement;
}

SparseElement* SearchForPivot(SparseMatrix* m, int k, bool diagonalPreference) {
  // The searches only compare magnitudes and ratios; a ratio that overflows for a tiny
  // candidate is no fault of the solution, so their floating-point flags are dropped.
  std::fenv_t saved;
  std::feholdexcept(&saved);
  SparseElement* pivot = nullptr;
  UpdateCandidateTrees(m);
  try {
    if (m->singletonCount > 0) pivot = SearchForSingleton(m, k);
    if (!pivot && diagonalPreference) pivot = QuicklySearchDiagonal(m, k);
    if (!pivot && diagonalPreference) pivot = SearchDiagonal(m, k);
    if (!pivot) pivot = SearchEntireMatrix(m, k);
  } catch (const std::bad_alloc&) {
    m->error = kMsgOutOfMemory;
    pivot = nullptr;
  }
  std::fesetenv(&saved);
  return pivot;
}

void ExchangeRowPositions(SparseMatrix* m, int i, int j) {
  std::swap(m->rowSlotAt[i], m->rowSlotAt[j]);
  m->rowPositionOf[m->rowSlotAt[i]] = i;
  m->rowPositionOf[m->rowSlotAt[j]] = j;
  std::swap(m->rowCount[i], m->rowCount[j]);
  std::swap(m->internalToExternalRow[i], m->internalToExternalRow[j]);
  m->externalToInternalRow[m->internalToExternalRow[i]] = i;
  m->externalToInternalRow[m->internalToExternalRow[j]] = j;
}

void ExchangeColumnPositions(SparseMatrix* m, int i, int j) {
  std::swap(m->columnSlotAt[i], m->columnSlotAt[j]);
  m->columnPositionOf[m->columnSlotAt[i]] = i;
  m->columnPositionOf[m->columnSlotAt[j]] = j;
  std::swap(m->columnCount[i], m->columnCount[j]);
  std::swap(m->internalToExternalColumn[i], m->internalToExternalColumn[j]);
  m->externalToInternalColumn[m->internalToExternalColumn[i]] = i;
  m->externalToInternalColumn[m->internalToExternalColumn[j]] = j;
}

void MovePivotToStep(SparseMatrix* m, SparseElement* pivot, int k) {
  int r = RowPosition(m, pivot), c = ColumnPosition(m, pivot);
  if (r == k && c == k) return;
  if (r == c) {
    ExchangeRowPositions(m, k, r);
    ExchangeColumnPositions(m, k, r);
    int productK = m->markowitzProduct[k], productR = m->markowitzProduct[r];
    std::swap(m->diagonal[k], m->diagonal[r]);
    SetProduct(m, k, productR);
    SetProduct(m, r, productK);
    return;
  }
  int oldK = m->markowitzProduct[k], oldR = m->markowitzProduct[r], oldC = m->markowitzProduct[c];
  if (r != k) {
    ExchangeRowPositions(m, k, r);
    RecomputeProduct(m, r, oldR);
  }
  if (c != k) {
    ExchangeColumnPositions(m, k, c);
    RecomputeProduct(m, c, oldC);
    SetDiagonal(m, c, FindActive(m, c, c));
  }
  if (r != k) SetDiagonal(m, r, FindActive(m, r, r));
  SetDiagonal(m, k, FindActive(m, k, k));
  RecomputeProduct(m, k, oldK);
}

// Fill-in at (row slot, column slot), linked into the active lists of both.
SparseElement* CreateFillin(SparseMatrix* m, int rowSlot, int columnSlot) {
  SparseElement* e = NewElement(m, true);
  if (!e) return nullptr;
  e->row = rowSlot;
  e->column = columnSlot;
  InsertAfter<ColumnLinks>(m, columnSlot, e, m->lastInColumn[columnSlot]);
  InsertAfter<RowLinks>(m, rowSlot, e, m->lastInRow[rowSlot]);
  ++m->elementCount;
  ++m->fillinCount;
  int row = m->rowPositionOf[rowSlot], column = m->columnPositionOf[columnSlot];
  if (row == column) SetDiagonal(m, row, e);
  ++m->rowCount[row];
  SetProduct(m, row, ProductOf(m, row));
  if (m->rowCount[row] == 1 && m->columnCount[row] != 0) --m->singletonCount;
  ++m->columnCount[column];
  SetProduct(m, column, ProductOf(m, column));
  if (m->rowCount[column] != 0 && m->columnCount[column] == 1) --m->singletonCount;
  return e;
}

// Eliminates below the pivot: every element U right of it in its row scales by the
// pivot's reciprocal, then every element S at (row of L, column of U) loses L x U, L
// running down the pivot's column. The pivot column is gathered once per step and its
// rows marked, so for each U one walk down U's column finds every S that exists; the
// entries of L not met on that walk get their fill-ins.
template <bool kComplex>
void Eliminate(SparseMatrix* m, SparseElement* pivot) {
  if (kComplex ? Magnitude(pivot) == 0.0 : pivot->real == 0.0) {
    m->error = kMsgMatrixSingular;
    return;
  }
  if (kComplex) ComplexReciprocal(pivot->real, pivot->imaginary);
  else pivot->real = 1.0 / pivot->real;
  const double pr = pivot->real, pi = pivot->imaginary;

  int* markIndex = m->markIndex.data();
  int count = 0;
  for (SparseElement* l = m->firstInColumn[pivot->column]; l; l = l->nextInColumn) {
    if (l == pivot) continue;
    markIndex[l->row] = count;
    m->pivotRows[count] = l->row;
    // A real L of magnitude 1e-100 or less takes no part: kept as 0 and skipped below.
    m->pivotReal[count] = kComplex || std::fabs(l->real) > 1e-100 ? l->real : 0.0;
    if (kComplex) m->pivotImaginary[count] = l->imaginary;
    ++count;
  }
  if (count == 0) {
    for (SparseElement* u = m->firstInRow[pivot->row]; u; u = u->nextInRow) {
      if (u == pivot) continue;
      m->largestOtherFor[u->column] = nullptr;  // u leaves this column's active part
      if (kComplex) {
        double ur = u->real * pr - u->imaginary * pi;
        u->imaginary = u->real * pi + u->imaginary * pr;
        u->real = ur;
      } else {
        u->real *= pr;
      }
    }
    return;
  }
  const int* rows = m->pivotRows.data();
  const double* lr = m->pivotReal.data();
  const double* li = m->pivotImaginary.data();
  int* hits = m->hitStamp.data();
  for (SparseElement* u = m->firstInRow[pivot->row]; u; u = u->nextInRow) {
    if (u == pivot) continue;
    double ur, ui = 0.0;
    if (kComplex) {
      ur = u->real * pr - u->imaginary * pi;
      ui = u->real * pi + u->imaginary * pr;
      u->imaginary = ui;
    } else {
      ur = u->real * pr;
    }
    u->real = ur;
    m->largestOtherFor[u->column] = nullptr;  // this column changes now
    const bool uSmall = !kComplex && std::fabs(ur) <= 1e-100;
    const int stamp = ++m->hitCounter;
    int found = 0;
    SparseElement* s = m->firstInColumn[u->column];
    if (kComplex) {
      for (; s; s = s->nextInColumn) {
        const int i = markIndex[s->row];
        if (i < 0) continue;
        hits[i] = stamp;
        ++found;
        s->real -= lr[i] * ur - li[i] * ui;
        s->imaginary -= lr[i] * ui + li[i] * ur;
      }
    } else if (uSmall) {
      for (; s; s = s->nextInColumn) {
        const int i = markIndex[s->row];
        if (i < 0) continue;
        hits[i] = stamp;
        ++found;
      }
    } else {
      for (; s; s = s->nextInColumn) {
        const int i = markIndex[s->row];
        if (i < 0) continue;
        hits[i] = stamp;
        ++found;
        if (lr[i] != 0.0) s->real -= lr[i] * ur;
      }
    }
    if (found == count) continue;
    for (int i = 0; i < count; ++i) {
      if (hits[i] == stamp) continue;
      SparseElement* target = CreateFillin(m, rows[i], u->column);
      if (!target) {
        m->error = kMsgOutOfMemory;
        break;
      }
      if (kComplex) {
        target->real -= lr[i] * ur - li[i] * ui;
        target->imaginary -= lr[i] * ui + li[i] * ur;
      } else if (!uSmall && lr[i] != 0.0) {
        target->real -= lr[i] * ur;
      }
    }
    if (m->error != 0) break;
  }
  for (int i = 0; i < count; ++i) markIndex[rows[i]] = -1;
}

// Markowitz counts after the elimination, then the pivot's row and column leave the
// active lists.
void UpdateMarkowitzNumbers(SparseMatrix* m, SparseElement* pivot) {
  for (SparseElement* l = m->firstInColumn[pivot->column]; l; l = l->nextInColumn) {
    if (l == pivot) continue;
    int r = RowPosition(m, l);
    --m->rowCount[r];
    SetProduct(m, r, ProductOf(m, r));
    if (m->rowCount[r] == 0) ++m->singletonCount;
  }
  for (SparseElement* u = m->firstInRow[pivot->row]; u; u = u->nextInRow) {
    if (u == pivot) continue;
    int c = ColumnPosition(m, u);
    --m->columnCount[c];
    SetProduct(m, c, ProductOf(m, c));
    if (m->columnCount[c] == 0 && m->rowCount[c] != 0) ++m->singletonCount;
  }
  for (SparseElement* l = m->firstInColumn[pivot->column]; l;) {
    SparseElement* next = l->nextInColumn;
    Unlink<RowLinks>(m, l->row, l);
    l = next;
  }
  for (SparseElement* u = m->firstInRow[pivot->row]; u;) {
    SparseElement* next = u->nextInRow;
    if (u != pivot) Unlink<ColumnLinks>(m, u->column, u);
    u = next;
  }
  m->firstInColumn[pivot->column] = m->lastInColumn[pivot->column] = nullptr;
  m->firstInRow[pivot->row] = m->lastInRow[pivot->row] = nullptr;
}

void BeginOrdering(SparseMatrix* m) {
  const int n = m->size;
  for (int i = 0; i <= n; ++i) {
    m->rowSlotAt[i] = m->rowPositionOf[i] = m->columnSlotAt[i] = m->columnPositionOf[i] = i;
    m->markIndex[i] = -1;  // row slot not in the pivot column
  }
  m->singletonCount = 0;
  std::fill(m->largestOtherFor.begin(), m->largestOtherFor.end(), nullptr);
  for (int k = 1; k <= n; ++k) {
    int rows = 0, columns = 0;
    for (SparseElement* e = m->firstInRow[k]; e; e = e->nextInRow) ++rows;
    for (SparseElement* e = m->firstInColumn[k]; e; e = e->nextInColumn) ++columns;
    m->rowCount[k] = rows - 1;
    m->columnCount[k] = columns - 1;
  }
  for (int k = 1; k <= n; ++k) {
    int product = ProductOf(m, k);
    SetProduct(m, k, product);
    if (product == 0) ++m->singletonCount;
  }
}

// Every element takes its final row and column; the lists are linked again, sorted.
MessageId EndOrdering(SparseMatrix* m) {
  auto renumber = [m](SparseMatrix::ElementBlock& block) {
    for (int i = 0; i < block.used; ++i) {
      SparseElement& e = block.elements[i];
      e.row = m->rowPositionOf[e.row];
      e.column = m->columnPositionOf[e.column];
    }
  };
  for (auto& block : m->elementBlocks) renumber(block);
  renumber(m->fillinReserve);
  return RebuildSortedLists(m);
}

}  // namespace

MessageId SparseOrderAndFactor(SparseMatrix* m, double relativeThreshold, double absoluteThreshold,
                               bool diagonalPreference) {
  m->error = 0;
  if (relativeThreshold <= 0.0 || relativeThreshold > 1.0) relativeThreshold = m->relativeThreshold;
  m->relativeThreshold = relativeThreshold;
  if (absoluteThreshold < 0.0) absoluteThreshold = m->absoluteThreshold;
  m->absoluteThreshold = absoluteThreshold;

  if (!m->rowsLinked) LinkRows(m);
  if (!m->workVectorsMade || static_cast<int>(m->rowCount.size()) != m->size + 1 ||
      (m->isComplex && m->complexDirect.empty()))
    MakeWorkVectors(m);
  if (m->error >= 101) return m->error;

  m->compact.built = m->compact.valuesCurrent = false;  // the order and the fill change
  BeginOrdering(m);
  for (int k = 1; k <= m->size && m->error == 0; ++k) {
    SparseElement* pivot = SearchForPivot(m, k, diagonalPreference);
    if (!pivot) {
      if (m->error == 0) m->error = kMsgMatrixSingular;
      break;
    }
    MovePivotToStep(m, pivot, k);
    if (m->isComplex) Eliminate<true>(m, pivot);
    else Eliminate<false>(m, pivot);
    if (m->error >= 101) break;
    UpdateMarkowitzNumbers(m, pivot);
  }
  if (EndOrdering(m) != 0 && m->error == 0) m->error = kMsgOutOfMemory;
  if (m->error == 0) m->error = SolverReportMathError();
  if (m->error != 0) {
    m->needsOrdering = 1;
    m->factored = 0;
    return m->error;
  }
  m->needsOrdering = 0;
  m->factored = 1;
  // The compact copy serves the solves from now on, this first one included.
  if (!m->isComplex && BuildCompactFactor(m)) {
    for (std::size_t p = 0; p < m->compact.elements.size(); ++p) m->compact.values[p] = m->compact.elements[p]->real;
    m->compact.valuesCurrent = true;
  }
  return 0;
}

}  // namespace qv
