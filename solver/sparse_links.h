#pragma once
// Sorted doubly-linked row and column lists of the sparse matrix. One template serves
// both directions: a column list is keyed by row, a row list by column.
#include <utility>

#include "solver/sparse_matrix.h"

namespace qv::sparse_detail {

struct ColumnLinks {
  static SparseElement*& Next(SparseElement* e) { return e->nextInColumn; }
  static SparseElement*& Previous(SparseElement* e) { return e->previousInColumn; }
  static int& Key(SparseElement* e) { return e->row; }
  static SparseElement*& First(SparseMatrix* m, int i) { return m->firstInColumn[i]; }
  static SparseElement*& Last(SparseMatrix* m, int i) { return m->lastInColumn[i]; }
};

struct RowLinks {
  static SparseElement*& Next(SparseElement* e) { return e->nextInRow; }
  static SparseElement*& Previous(SparseElement* e) { return e->previousInRow; }
  static int& Key(SparseElement* e) { return e->column; }
  static SparseElement*& First(SparseMatrix* m, int i) { return m->firstInRow[i]; }
  static SparseElement*& Last(SparseMatrix* m, int i) { return m->lastInRow[i]; }
};

template <class L>
void Unlink(SparseMatrix* m, int list, SparseElement* e) {
  SparseElement* p = L::Previous(e);
  SparseElement* n = L::Next(e);
  if (p) L::Next(p) = n; else L::First(m, list) = n;
  if (n) L::Previous(n) = p; else L::Last(m, list) = p;
  L::Next(e) = L::Previous(e) = nullptr;
}

// Links e after `after` (at the head when after is null).
template <class L>
void InsertAfter(SparseMatrix* m, int list, SparseElement* e, SparseElement* after) {
  SparseElement* n = after ? L::Next(after) : L::First(m, list);
  L::Previous(e) = after;
  L::Next(e) = n;
  if (after) L::Next(after) = e; else L::First(m, list) = e;
  if (n) L::Previous(n) = e; else L::Last(m, list) = e;
}

}  // namespace qv::sparse_detail
