// Real refactorisation and solve over the compact column copy of an ordered matrix. The
// operations, their order and the 1e-100 skips are those of the element-based code; only
// the storage differs.
#include <cmath>
#include <new>

#include "solver/sparse_matrix.h"

namespace qv::sparse_detail {

bool BuildCompactFactor(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  c.built = false;
  c.valuesCurrent = false;
  const int n = m->size;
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
      if (c.diagonalAt[k] < 0) return false;
    }
    c.columnStart[n + 1] = static_cast<int>(c.rows.size());
    c.values.assign(c.rows.size(), 0.0);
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
    c.rowStart.assign(n + 2, 0);
    for (int k = 1; k <= n; ++k)
      for (int p = c.columnStart[k]; p < c.diagonalAt[k]; ++p) ++c.rowStart[c.rows[p] + 1];
    for (int r = 1; r <= n + 1; ++r) c.rowStart[r] += c.rowStart[r - 1];
    c.rowColumns.assign(c.rowStart[n + 1], 0);
    c.rowPositions.assign(c.rowStart[n + 1], 0);
    std::vector<int> fill(c.rowStart.begin(), c.rowStart.end());
    for (int k = 1; k <= n; ++k)
      for (int p = c.columnStart[k]; p < c.diagonalAt[k]; ++p) {
        int r = c.rows[p];
        c.rowColumns[fill[r]] = k;
        c.rowPositions[fill[r]++] = p;
      }
    c.table.assign(n + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  c.built = true;
  return true;
}

MessageId FactorRealCompact(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  const int n = m->size;
  double* v = c.values.data();
  const int* rows = c.rows.data();
  const int* start = c.columnStart.data();
  const int* diag = c.diagonalAt.data();
  const std::size_t count = c.elements.size();
  for (std::size_t p = 0; p < count; ++p) v[p] = c.elements[p]->real;
  double* w = m->workVector.data();
  int* table = c.table.data();
  MessageId result = 0;
  if (v[diag[1]] == 0.0) {
    result = kMsgMatrixSingular;
  } else {
    v[diag[1]] = 1.0 / v[diag[1]];
    for (int k = 2; k <= n && result == 0; ++k) {
      const int d = diag[k], end = start[k + 1];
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
  for (std::size_t p = 0; p < count; ++p) c.elements[p]->real = v[p];
  c.valuesCurrent = result == 0;
  m->error = result;
  if (result == 0) m->factored = 1;
  return result;
}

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

}  // namespace qv::sparse_detail
