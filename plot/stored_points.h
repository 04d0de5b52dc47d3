#pragma once
// Walking a panel's stored points block by block: the run store keeps each column in
// blocks of contiguous values, so a walk takes one look-up per block instead of one
// per point. The pointer of a block stays valid until two other blocks of the same
// column are used, so two columns can be walked side by side.
#include <algorithm>

#include "plot/analysis_doc.h"

namespace qv {

// Calls f(index, x, y) for the points first..last (inclusive) of two columns; a point the
// store cannot give reads 0. Stops early when f returns false.
template <class F>
void ForEachStoredPoint(const CAPDoc& doc, int xColumn, int yColumn, int first, int last, F f) {
  static const double kZero = 0.0;
  int i = std::max(first, 0);
  while (i <= last) {
    const int blockEnd = std::min(last, (i / kRunStoreBlockValues + 1) * kRunStoreBlockValues - 1);
    const double* xs = doc.store.Find(xColumn, i);
    const double* ys = doc.store.Find(yColumn, i);
    for (int k = 0; i <= blockEnd; ++i, ++k) {
      const double x = xs ? xs[k] : kZero;
      const double y = ys ? ys[k] : kZero;
      if (!f(i, x, y)) return;
    }
  }
}

// The same over one column: f(index, value).
template <class F>
void ForEachStoredValue(const CAPDoc& doc, int column, int first, int last, F f) {
  int i = std::max(first, 0);
  while (i <= last) {
    const int blockEnd = std::min(last, (i / kRunStoreBlockValues + 1) * kRunStoreBlockValues - 1);
    const double* values = doc.store.Find(column, i);
    for (int k = 0; i <= blockEnd; ++i, ++k)
      if (!f(i, values ? values[k] : 0.0)) return;
  }
}

}  // namespace qv
