// Refactorisation and solve over the compact column copy of an ordered matrix, real and
// complex. The operations, their order and the 1e-100 skips (real only) are those of the
// element-based code; only the storage differs.
#include <cmath>
#include <new>

#include "solver/sparse_internal.h"

namespace qv::sparse_detail {

// While set, CompactReady reports false even when a matching copy is already built.
bool g_factorOnElements = false;

namespace {

// The state a compact factorisation leaves, its values already written back.
MessageId EndCompactFactor(SparseMatrix* m, MessageId result) {
  // Only a complete factorisation makes the copy's values current; a singular matrix leaves them
  // marked stale and its message in m->error.
  m->compact.valuesCurrent = result == 0;
  m->error = result;
  if (result == 0) m->factored = 1;
  return result;
}

}  // namespace

// Rebuilds the row lists, column lists and diagonal pointers from the compact arrays. Positions
// without an element (detached fill-ins) are left out of the lists. With `values` set, the numbers
// are copied into the elements too; otherwise the elements keep their own.
void LinkFromCompact(SparseMatrix* m, bool values) {
  const SparseMatrix::CompactFactor& c = m->compact;
  const int n = m->size;
  for (int r = 1; r <= n; ++r) m->firstInRow[r] = nullptr;
  // Backwards, pushing onto the front: every list comes out ascending.
  for (int k = n; k >= 1; --k) {
    SparseElement* next = nullptr;
    for (int p = c.columnStart[k + 1] - 1; p >= c.columnStart[k]; --p) {
      SparseElement* e = c.elements[p];
      if (!e) continue;
      const int row = c.rows[p];
      if (values) {
        e->real = c.values[p];
        e->imaginary = c.complex ? c.imaginaries[p] : 0.0;
      }
      e->row = row;
      e->column = k;
      e->nextInColumn = next;
      next = e;
      e->nextInRow = m->firstInRow[row];
      m->firstInRow[row] = e;
    }
    m->firstInColumn[k] = next;
    m->diagonal[k] = c.elements[c.diagonalAt[k]];
  }
}

// Gives every fill-in that exists only in the compact arrays an element of its own, then links all
// elements again. The missing ones are counted first, so the whole number is reserved before the
// first is taken. If an allocation throws, fillinsDetached stays set, and a repeated call takes
// elements only for the positions still null.
void AttachFillins(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  if (!c.fillinsDetached) return;
  const std::size_t count = c.elements.size();
  long long missing = 0;
  for (std::size_t p = 0; p < count; ++p) missing += c.elements[p] == nullptr;
  ReserveFillins(m, missing);
  for (std::size_t p = 0; p < count; ++p) {
    if (c.elements[p]) continue;
    SparseElement* e = TakeElement(m, true);
    // With detachedZero set, the fill-in values in the copy are out of date and stand for zero.
    e->real = c.detachedZero ? 0.0 : c.values[p];
    e->imaginary = 0.0;  // detached only in a real matrix, whose clears and factors leave it 0
    c.elements[p] = e;
  }
  c.fillinsDetached = false;
  // Comes last because it links from c.elements, which must have no gaps by now. Values are not
  // copied: the older elements hold their own, and the new ones were just filled.
  LinkFromCompact(m, false);
}

bool FillinsAttached(SparseMatrix* m) {
  try {
    AttachFillins(m);
  } catch (const std::bad_alloc&) {
    m->error = kMsgOutOfMemory;
    return false;
  }
  return true;
}

// A copy of the other kind, real against complex, cannot be reused, because the imaginary array is
// sized for the kind it was built for.
bool CompactReady(SparseMatrix* m) {
  if (g_factorOnElements) return false;
  if (m->compact.built && m->compact.complex == (m->isComplex != 0)) return true;
  return BuildCompactFactor(m);
}

// Lays the linked columns out one after the other: rows, elements and values share one position
// index, and column k covers columnStart[k] up to columnStart[k + 1]. The column lists must be
// ascending by row, since the factor and solve loops take the entries before diagonalAt[k] as the
// upper part and those after it as the lower part. Values stay zero until a factorisation loads
// them.
bool BuildCompactFactor(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  c.built = false;
  c.valuesCurrent = false;
  c.complex = m->isComplex != 0;
  const int n = m->size;
  // Must precede the clears below: detached fill-ins have their row and value only in the arrays
  // about to be emptied.
  if (!FillinsAttached(m)) return false;
  try {
    c.columnStart.assign(n + 2, 0);
    c.diagonalAt.assign(n + 1, -1);
    c.rows.clear();
    c.elements.clear();
    c.rows.reserve(m->elementCount);
    c.elements.reserve(m->elementCount);
    for (int k = 1; k <= n; ++k) {
      c.columnStart[k] = static_cast<int>(c.rows.size());
      for (SparseElement* e = m->firstInColumn[k]; e; e = e->nextInColumn) {
        if (e->row == k) c.diagonalAt[k] = static_cast<int>(c.rows.size());
        c.rows.push_back(e->row);
        c.elements.push_back(e);
      }
      // Every column needs a stored diagonal, as the pivots are read through diagonalAt; without
      // one the copy stays unbuilt.
      if (c.diagonalAt[k] < 0) return false;
    }
    c.columnStart[n + 1] = static_cast<int>(c.rows.size());
    c.values.assign(c.rows.size(), 0.0);
    c.imaginaries.assign(c.complex ? c.rows.size() : 0, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return IndexCompactRows(m);
}

// The entries right of each diagonal, row by row in ascending column, for the backward
// substitution (columns are walked in ascending order, so each row's list comes out
// sorted). Needs the column layout; marks the copy built.
bool IndexCompactRows(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  const int n = m->size;
  try {
    // Counts go one place up so that the running sum turns them into starts: two entries in row 1
    // and one in row 2 give rowStart[1] = 0, rowStart[2] = 2 and rowStart[3] = 3.
    c.rowStart.assign(n + 2, 0);
    for (int k = 1; k <= n; ++k)
      for (int p = c.columnStart[k]; p < c.diagonalAt[k]; ++p) ++c.rowStart[c.rows[p] + 1];
    for (int r = 1; r <= n + 1; ++r) c.rowStart[r] += c.rowStart[r - 1];
    c.rowColumns.assign(c.rowStart[n + 1], 0);
    c.rowPositions.assign(c.rowStart[n + 1], 0);
    // A separate cursor for each row, so rowStart itself keeps the starts.
    std::vector<int> fill(c.rowStart.begin(), c.rowStart.end());
    for (int k = 1; k <= n; ++k)
      for (int p = c.columnStart[k]; p < c.diagonalAt[k]; ++p) {
        int r = c.rows[p];
        c.rowColumns[fill[r]] = k;
        // Storing the position, not the value, keeps this index valid when a new factorisation
        // changes the numbers.
        c.rowPositions[fill[r]++] = p;
      }
    c.table.assign(n + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  c.built = true;
  return true;
}

// Factors column by column: column k is loaded, then each earlier column j with an entry above the
// diagonal is subtracted from it. Pivots are stored as reciprocals, upper entries are scaled by
// their row's pivot, and lower entries are not. For rows (2, 4) and (1, 5), the first pivot
// becomes 0.5, the upper entry 4 * 0.5 = 2, and the second pivot 1 / (5 - 2 * 1) = 1/3. The matrix
// must have at least one column.
MessageId FactorRealCompact(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  const int n = m->size;
  double* v = c.values.data();
  const int* rows = c.rows.data();
  const int* start = c.columnStart.data();
  const int* diag = c.diagonalAt.data();
  const std::size_t count = c.elements.size();
  SparseElement* const* elements = c.elements.data();
  // A detached fill-in has no element to load from, so its value stays in the copy unless
  // detachedZero asks for zero.
  if (c.fillinsDetached) {
    const bool zero = c.detachedZero;
    for (std::size_t p = 0; p < count; ++p) {
      if (elements[p]) v[p] = elements[p]->real;
      else if (zero) v[p] = 0.0;
    }
  } else {
    for (std::size_t p = 0; p < count; ++p) v[p] = elements[p]->real;
  }
  double* w = m->workVector.data();
  int* table = c.table.data();
  MessageId result = 0;
  if (v[diag[1]] == 0.0) {
    result = kMsgMatrixSingular;
  } else {
    v[diag[1]] = 1.0 / v[diag[1]];
    for (int k = 2; k <= n && result == 0; ++k) {
      const int d = diag[k], end = start[k + 1];
      // Direct columns are spread over the work vector by row number and gathered again; the
      // others are updated in place through a table from row to position. Neither array is cleared
      // between columns, so every row an update reaches must already be an entry of column k,
      // fill-ins included.
      if (m->realDirect[k]) {
        for (int p = start[k]; p < end; ++p) w[rows[p]] = v[p];
        for (int p = start[k]; p < d; ++p) {
          int j = rows[p];
          double e = w[j] * v[diag[j]];
          v[p] = e;
          if (std::fabs(e) <= 1e-100) continue;
          for (int q = diag[j] + 1; q < start[j + 1]; ++q)
            if (std::fabs(v[q]) > 1e-100) w[rows[q]] -= e * v[q];
        }
        for (int p = d + 1; p < end; ++p) v[p] = w[rows[p]];
        if (w[k] == 0.0) result = kMsgMatrixSingular;
        else v[d] = 1.0 / w[k];
      } else {
        for (int p = start[k]; p < end; ++p) table[rows[p]] = p;
        for (int p = start[k]; p < d; ++p) {
          int j = rows[p];
          double pivot = v[diag[j]];
          // Unlike the direct branch, which keeps a tiny product as it is, this one stores an
          // exact zero.
          if (std::fabs(pivot) <= 1e-100 || std::fabs(v[p]) <= 1e-100) {
            v[p] = 0.0;
            continue;
          }
          v[p] *= pivot;
          const double multiplier = v[p];
          for (int q = diag[j] + 1; q < start[j + 1]; ++q) v[table[rows[q]]] -= multiplier * v[q];
        }
        if (v[d] == 0.0) result = kMsgMatrixSingular;
        else v[d] = 1.0 / v[d];
      }
    }
  }
  // Values go back to the elements even after a singular pivot. Detached fill-ins keep theirs in
  // the copy, which now holds real numbers for them, so detachedZero is cleared.
  if (c.fillinsDetached) {
    for (std::size_t p = 0; p < count; ++p)
      if (elements[p]) elements[p]->real = v[p];
    c.detachedZero = false;
  } else {
    for (std::size_t p = 0; p < count; ++p) elements[p]->real = v[p];
  }
  return EndCompactFactor(m, result);
}

// Solves in the internal order, using the work vector the factorisation also uses, and expects a
// successful factorisation in the copy. The forward pass applies the stored reciprocal pivots and
// pushes each result down its column; the backward pass needs no division, as the upper factor has
// a unit diagonal. With the factors of rows (2, 4) and (1, 5) and right side (6, 6), the forward
// pass gives 3 and 1, the backward pass 3 - 1 * 2 = 1 and 1.
void SolveRealCompact(SparseMatrix* m, const double* rhs, double* solution) {
  const SparseMatrix::CompactFactor& c = m->compact;
  const int n = m->size;
  const double* v = c.values.data();
  const int* rows = c.rows.data();
  const int* start = c.columnStart.data();
  const int* diag = c.diagonalAt.data();
  double* w = m->workVector.data();
  for (int k = 1; k <= n; ++k) w[k] = rhs[m->internalToExternalRow[k]];
  for (int k = 1; k <= n; ++k) {
    double t = w[k];
    if (std::fabs(t) <= 1e-100) continue;
    double d = v[diag[k]];
    t = std::fabs(d) > 1e-100 ? t * d : 0.0;
    w[k] = t;
    if (std::fabs(t) <= 1e-100) continue;
    for (int q = diag[k] + 1; q < start[k + 1]; ++q)
      if (std::fabs(v[q]) > 1e-100) w[rows[q]] -= t * v[q];
  }
  for (int k = n; k >= 1; --k) {
    double t = w[k];
    for (int r = c.rowStart[k]; r < c.rowStart[k + 1]; ++r) {
      double x = w[c.rowColumns[r]];
      double u = v[c.rowPositions[r]];
      if (std::fabs(x) > 1e-100 && std::fabs(u) > 1e-100) t -= x * u;
    }
    w[k] = t;
  }
  for (int k = 1; k <= n; ++k) solution[m->internalToExternalColumn[k]] = w[k];
}

// Same scheme as FactorRealCompact, without the small-value skips. The work vector holds pairs,
// real part at 2 * row and imaginary part at 2 * row + 1, so it needs room for 2 * n + 2 numbers.
// Each position must have an element, since fill-ins are detached only in a real matrix.
MessageId FactorComplexCompact(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  const int n = m->size;
  double* v = c.values.data();
  double* vi = c.imaginaries.data();
  const int* rows = c.rows.data();
  const int* start = c.columnStart.data();
  const int* diag = c.diagonalAt.data();
  const std::size_t count = c.elements.size();
  for (std::size_t p = 0; p < count; ++p) {
    v[p] = c.elements[p]->real;
    vi[p] = c.elements[p]->imaginary;
  }
  double* w = m->workVector.data();
  int* table = c.table.data();
  // Without a full set of flags, every column takes the table branch.
  const bool haveFlags = static_cast<int>(m->complexDirect.size()) > n;
  MessageId result = 0;
  if (std::fabs(v[diag[1]]) + std::fabs(vi[diag[1]]) == 0.0) {
    result = kMsgMatrixSingular;
  } else {
    ComplexReciprocal(v[diag[1]], vi[diag[1]]);
    for (int k = 2; k <= n && result == 0; ++k) {
      const int d = diag[k], end = start[k + 1];
      if (haveFlags && m->complexDirect[k]) {
        for (int p = start[k]; p < end; ++p) {
          w[2 * rows[p]] = v[p];
          w[2 * rows[p] + 1] = vi[p];
        }
        for (int p = start[k]; p < d; ++p) {
          const int j = rows[p], pivot = diag[j];
          const double er = w[2 * j] * v[pivot] - w[2 * j + 1] * vi[pivot];
          const double ei = w[2 * j] * vi[pivot] + w[2 * j + 1] * v[pivot];
          v[p] = er;
          vi[p] = ei;
          for (int q = pivot + 1; q < start[j + 1]; ++q) {
            w[2 * rows[q]] -= er * v[q] - ei * vi[q];
            w[2 * rows[q] + 1] -= er * vi[q] + ei * v[q];
          }
        }
        for (int p = d + 1; p < end; ++p) {
          v[p] = w[2 * rows[p]];
          vi[p] = w[2 * rows[p] + 1];
        }
        // The updates went to the work vector, so the pivot is read there; v[d] still holds the
        // loaded value until the reciprocal is stored.
        double pr = w[2 * k], pi = w[2 * k + 1];
        if (std::fabs(pr) + std::fabs(pi) == 0.0) {
          result = kMsgMatrixSingular;
        } else {
          ComplexReciprocal(pr, pi);
          v[d] = pr;
          vi[d] = pi;
        }
      } else {
        for (int p = start[k]; p < end; ++p) table[rows[p]] = p;
        for (int p = start[k]; p < d; ++p) {
          const int pivot = diag[rows[p]];
          const double er = v[p] * v[pivot] - vi[p] * vi[pivot];
          const double ei = v[p] * vi[pivot] + vi[p] * v[pivot];
          v[p] = er;
          vi[p] = ei;
          for (int q = pivot + 1; q < start[rows[p] + 1]; ++q) {
            const int t = table[rows[q]];
            v[t] -= er * v[q] - ei * vi[q];
            vi[t] -= er * vi[q] + ei * v[q];
          }
        }
        if (std::fabs(v[d]) + std::fabs(vi[d]) == 0.0) result = kMsgMatrixSingular;
        else ComplexReciprocal(v[d], vi[d]);
      }
    }
  }
  for (std::size_t p = 0; p < count; ++p) {
    c.elements[p]->real = v[p];
    c.elements[p]->imaginary = vi[p];
  }
  return EndCompactFactor(m, result);
}

// The complex counterpart of SolveRealCompact. The right side and solution hold real and imaginary
// parts in pairs indexed by external number; the right side is read completely before the solution
// is written.
void SolveComplexCompact(SparseMatrix* m, const double* rhs, double* solution) {
  const SparseMatrix::CompactFactor& c = m->compact;
  const int n = m->size;
  const double* v = c.values.data();
  const double* vi = c.imaginaries.data();
  const int* rows = c.rows.data();
  const int* start = c.columnStart.data();
  const int* diag = c.diagonalAt.data();
  double* w = m->workVector.data();
  for (int k = 1; k <= n; ++k) {
    const int external = m->internalToExternalRow[k];
    w[2 * k] = rhs[2 * external];
    w[2 * k + 1] = rhs[2 * external + 1];
  }
  for (int k = 1; k <= n; ++k) {
    const double tr = w[2 * k], ti = w[2 * k + 1];
    if (tr == 0.0 && ti == 0.0) continue;
    const int d = diag[k];
    const double nr = tr * v[d] - ti * vi[d];
    const double ni = tr * vi[d] + ti * v[d];
    w[2 * k] = nr;
    w[2 * k + 1] = ni;
    for (int q = d + 1; q < start[k + 1]; ++q) {
      w[2 * rows[q]] -= nr * v[q] - ni * vi[q];
      w[2 * rows[q] + 1] -= nr * vi[q] + ni * v[q];
    }
  }
  // Walks the rows upwards, so each unknown to the right is final before it is used.
  for (int k = n; k >= 1; --k) {
    double tr = w[2 * k], ti = w[2 * k + 1];
    for (int r = c.rowStart[k]; r < c.rowStart[k + 1]; ++r) {
      const int x = c.rowColumns[r], u = c.rowPositions[r];
      const double xr = w[2 * x], xi = w[2 * x + 1];
      tr -= xr * v[u] - xi * vi[u];
      ti -= xr * vi[u] + xi * v[u];
    }
    w[2 * k] = tr;
    w[2 * k + 1] = ti;
  }
  for (int k = 1; k <= n; ++k) {
    const int external = m->internalToExternalColumn[k];
    solution[2 * external] = w[2 * k];
    solution[2 * external + 1] = w[2 * k + 1];
  }
}

}  // namespace qv::sparse_detail
