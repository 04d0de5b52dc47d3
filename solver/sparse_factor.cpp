// Refactorisation in the existing order: column by column (left-looking), choosing per
// column between a dense work vector (direct addressing) and a table of element pointers
// (indirect addressing) by the operation counts decided once per matrix.
#include <cmath>

#include "solver/sparse_internal.h"

namespace qv::sparse_detail {

// Refactors a sparse matrix whose elimination order is already fixed. DecidePartition first marks
// each column for a dense work vector or a table of element pointers, and the real and complex
// factor routines read those marks from realDirect and complexDirect. Both routines go to the
// compact copy when it is ready and otherwise walk the element lists, finishing columns from left
// to right because column k subtracts multiples of earlier ones. Pivots are stored as reciprocals,
// so ComplexReciprocal and the real divisions run once per column and the updates only multiply.
void ComplexReciprocal(double& re, double& im) {
  double r, i;
  // True when the real part dominates, so the ratio t never exceeds 1 in magnitude. For 3 + 4i the
  // other branch runs: t = 0.75, i = -1 / 6.25 = -0.16, r = 0.12. Zero input would divide 0 by 0,
  // so callers test the pivot first.
  if ((re >= im && re > -im) || (re < im && re <= -im)) {
    double t = im / re;
    r = 1.0 / (re + t * im);
    i = -t * r;
  } else {
    double t = re / im;
    i = -1.0 / (im + t * re);
    r = -t * i;
  }
  re = r;
  im = i;
}

void DecidePartition(SparseMatrix* m) {
  const int n = m->size;
  if (static_cast<int>(m->rowCount.size()) < n + 1) return;
  // The count arrays serve as scratch: below-diagonal counts per column first.
  std::vector<int>& below = m->rowCount;
  // Overwrites rowCount, so its earlier contents are lost after this call.
  const SparseMatrix::CompactFactor& c = m->compact;
  bool complex = !m->complexDirect.empty();
  if (c.fillinsDetached) {
    // The compact copy holds every entry in the lists' order, the detached fill-ins too.
    for (int j = 1; j <= n; ++j) below[j] = c.columnStart[j + 1] - c.diagonalAt[j] - 1;
    for (int k = 1; k <= n; ++k) {
      const long long nc = c.columnStart[k + 1] - c.columnStart[k], nm = c.diagonalAt[k] - c.columnStart[k];
      long long no = 0;
      for (int p = c.columnStart[k]; p < c.diagonalAt[k]; ++p) no += below[c.rows[p]];
      // nc counts the column's entries, nm those above the diagonal, and no the updates they
      // cause. With nc = 5, nm = 3, no = 10, the real test is 13 > 9 (direct) and the complex one
      // 13 > 23 (indirect).
      m->realDirect[k] = (nm + no > 3 * nc - 2 * nm) ? 1 : 0;
      if (complex) m->complexDirect[k] = (nm + no > 7 * nc - 4 * nm) ? 1 : 0;
    }
    m->partitioned = 1;
    return;
  }
  for (int j = 1; j <= n; ++j) {
    int count = 0;
    if (m->diagonal[j])
      for (SparseElement* e = m->diagonal[j]->nextInColumn; e; e = e->nextInColumn) ++count;
    below[j] = count;
  }
  for (int k = 1; k <= n; ++k) {
    long long nc = 0, nm = 0, no = 0;
    for (SparseElement* e = m->firstInColumn[k]; e; e = e->nextInColumn) {
      ++nc;
      if (e->row < k) {
        ++nm;
        no += below[e->row];
      }
    }
    m->realDirect[k] = (nm + no > 3 * nc - 2 * nm) ? 1 : 0;
    if (complex) m->complexDirect[k] = (nm + no > 7 * nc - 4 * nm) ? 1 : 0;
  }
  m->partitioned = 1;
}

namespace {

// Leaves factored untouched; columns already processed keep their new values.
MessageId Singular(SparseMatrix* m) {
  m->error = kMsgMatrixSingular;
  return m->error;
}

}  // namespace

MessageId FactorRealInOrder(SparseMatrix* m) {
  const int n = m->size;
  if (n == 0) {
    m->factored = 1;
    m->error = 0;
    return 0;
  }
  if (CompactReady(m)) return FactorRealCompact(m);
  // Updates land on fill-in positions too, so the lists must hold them before the walk starts.
  if (!FillinsAttached(m)) return m->error;
  if (!m->diagonal[1] || m->diagonal[1]->real == 0.0) return Singular(m);
  m->diagonal[1]->real = 1.0 / m->diagonal[1]->real;
  double* w = m->workVector.data();
  SparseElement** table = m->workPointers.data();
  // For rows (2, 4) and (3, 10), the first pivot becomes 0.5, the upper entry 4 * 0.5 = 2, and the
  // second pivot 1 / (10 - 2 * 3) = 0.25. The upper factor is thus scaled by the pivot, while the
  // lower one is not.
  for (int k = 2; k <= n; ++k) {
    SparseElement* d = m->diagonal[k];
    if (!d) return Singular(m);
    if (m->realDirect[k]) {
      // The vector is not cleared between columns: loading this column's entries overwrites each
      // position it will read.
      for (SparseElement* e = m->firstInColumn[k]; e; e = e->nextInColumn) w[e->row] = e->real;
      for (SparseElement* e = m->firstInColumn[k]; e != d; e = e->nextInColumn) {
        int j = e->row;
        // Reads w[j] rather than the element, because earlier rows of this column may have updated
        // it. This relies on the list being in ascending row order.
        e->real = w[j] * m->diagonal[j]->real;
        if (std::fabs(e->real) <= 1e-100) continue;
        for (SparseElement* l = m->diagonal[j]->nextInColumn; l; l = l->nextInColumn)
          if (std::fabs(l->real) > 1e-100) w[l->row] -= e->real * l->real;
      }
      for (SparseElement* e = d->nextInColumn; e; e = e->nextInColumn) e->real = w[e->row];
      if (w[k] == 0.0) return Singular(m);
      d->real = 1.0 / w[k];
    } else {
      for (SparseElement* e = m->firstInColumn[k]; e; e = e->nextInColumn) table[e->row] = e;
      for (SparseElement* e = m->firstInColumn[k]; e != d; e = e->nextInColumn) {
        int j = e->row;
        double pivot = m->diagonal[j]->real;
        // Here a negligible entry is stored as exact zero and its updates are skipped.
        if (std::fabs(pivot) <= 1e-100 || std::fabs(e->real) <= 1e-100) {
          e->real = 0.0;
          continue;
        }
        e->real *= pivot;
        double multiplier = e->real;
        // The updates go straight into the elements, so nothing has to be copied back afterwards.
        for (SparseElement* l = m->diagonal[j]->nextInColumn; l; l = l->nextInColumn)
          table[l->row]->real -= multiplier * l->real;
      }
      if (d->real == 0.0) return Singular(m);
      d->real = 1.0 / d->real;
    }
  }
  m->factored = 1;
  m->error = 0;
  return 0;
}

MessageId FactorComplexInOrder(SparseMatrix* m) {
  const int n = m->size;
  if (n == 0) {
    m->factored = 1;
    m->error = 0;
    return 0;
  }
  if (CompactReady(m)) return FactorComplexCompact(m);
  if (!FillinsAttached(m)) return m->error;
  if (!m->diagonal[1] || Magnitude(m->diagonal[1]) == 0.0) return Singular(m);
  ComplexReciprocal(m->diagonal[1]->real, m->diagonal[1]->imaginary);
  double* w = m->workVector.data();
  SparseElement** table = m->workPointers.data();
  // Flags are indexed from 1 to n; without a full set every column takes the pointer table.
  const bool haveFlags = static_cast<int>(m->complexDirect.size()) > n;
  for (int k = 2; k <= n; ++k) {
    SparseElement* d = m->diagonal[k];
    if (!d) return Singular(m);
    if (haveFlags && m->complexDirect[k]) {
      for (SparseElement* e = m->firstInColumn[k]; e; e = e->nextInColumn) {
        // Row r occupies the pair w[2r], w[2r + 1], real part first.
        w[2 * e->row] = e->real;
        w[2 * e->row + 1] = e->imaginary;
      }
      for (SparseElement* e = m->firstInColumn[k]; e != d; e = e->nextInColumn) {
        int j = e->row;
        const SparseElement* p = m->diagonal[j];
        // Complex product with the stored reciprocal pivot; unlike the real routine, small results
        // are not skipped.
        double er = w[2 * j] * p->real - w[2 * j + 1] * p->imaginary;
        double ei = w[2 * j] * p->imaginary + w[2 * j + 1] * p->real;
        e->real = er;
        e->imaginary = ei;
        for (SparseElement* l = p->nextInColumn; l; l = l->nextInColumn) {
          w[2 * l->row] -= er * l->real - ei * l->imaginary;
          w[2 * l->row + 1] -= er * l->imaginary + ei * l->real;
        }
      }
      for (SparseElement* e = d->nextInColumn; e; e = e->nextInColumn) {
        e->real = w[2 * e->row];
        e->imaginary = w[2 * e->row + 1];
      }
      double pr = w[2 * k], pi = w[2 * k + 1];
      // The zero test must precede the reciprocal, which has no guard of its own.
      if (std::fabs(pr) + std::fabs(pi) == 0.0) return Singular(m);
      ComplexReciprocal(pr, pi);
      d->real = pr;
      d->imaginary = pi;
    } else {
      for (SparseElement* e = m->firstInColumn[k]; e; e = e->nextInColumn) table[e->row] = e;
      for (SparseElement* e = m->firstInColumn[k]; e != d; e = e->nextInColumn) {
        const SparseElement* p = m->diagonal[e->row];
        double er = e->real * p->real - e->imaginary * p->imaginary;
        double ei = e->real * p->imaginary + e->imaginary * p->real;
        e->real = er;
        e->imaginary = ei;
        for (SparseElement* l = p->nextInColumn; l; l = l->nextInColumn) {
          SparseElement* t = table[l->row];
          t->real -= er * l->real - ei * l->imaginary;
          t->imaginary -= er * l->imaginary + ei * l->real;
        }
      }
      if (Magnitude(d) == 0.0) return Singular(m);
      ComplexReciprocal(d->real, d->imaginary);
    }
  }
  m->factored = 1;
  m->error = 0;
  return 0;
}

}  // namespace qv::sparse_detail
