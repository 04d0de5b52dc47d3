// Column segments and row lists of the active part of a matrix being ordered.
#include "solver/sparse_active.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace qv {

namespace {

constexpr int kSpareRoom = 4;  // room a list gets beyond its entries when it moves

bool IsNegativeZero(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == std::uint64_t{1} << 63;
}

int PoolCapacity(long long entries) {
  if (entries > INT_MAX / 2) throw std::bad_alloc();
  return static_cast<int>(std::max(2 * entries, 1024LL));
}

template <class T>
void MoveWithin(T* array, int from, int to, int count) {
  if (count > 0 && from != to) std::memmove(array + to, array + from, sizeof(T) * count);
}

}  // namespace

void SegmentTable::Reset(int lists) {
  start_.assign(lists + 1, 0);
  size_.assign(lists + 1, 0);
  room_.assign(lists + 1, 0);
  dropped_.assign(lists + 1, 0);
  dropped_[0] = 1;
  order_.clear();
  order_.reserve(lists);
  used = capacity = 0;
}

long long SegmentTable::LayOut(int spare) {
  long long at = 0;
  for (std::size_t i = 1; i < start_.size(); ++i) {
    start_[i] = static_cast<int>(at);
    room_[i] = size_[i] + spare;
    at += room_[i];
  }
  return at;
}

template <class Pool>
void SegmentTable::Enlarge(int list, Pool& pool) {
  const int room = 2 * room_[list] + kSpareRoom;
  if (static_cast<long long>(used) + room > capacity) {
    // Slide the live lists together in pool order.
    order_.clear();
    for (std::size_t i = 1; i < start_.size(); ++i)
      if (!dropped_[i]) order_.push_back(static_cast<int>(i));
    std::sort(order_.begin(), order_.end(), [this](int a, int b) { return start_[a] < start_[b]; });
    int to = 0;
    for (int i : order_) {
      pool.Move(start_[i], to, size_[i]);
      start_[i] = to;
      to += room_[i];
    }
    used = to;
    // A pool left more than three quarters full would soon slide again: grow it.
    const long long needed = static_cast<long long>(used) + room;
    if (needed > capacity - capacity / 4) {
      const int grown = PoolCapacity(needed);
      pool.Grow(grown, used);
      capacity = grown;
    }
  }
  // The list lies below `used`, so this move never overlaps.
  pool.Move(start_[list], used, size_[list]);
  start_[list] = used;
  room_[list] = room;
  used += room;
}

void ActiveSubmatrix::Entries::Allocate(int capacity) {
  row.Resize(capacity);
  real.Resize(capacity);
  if (complex) imaginary.Resize(capacity);
  else imaginary.Release();
}

void ActiveSubmatrix::Entries::Move(int from, int to, int count) {
  MoveWithin(row.get(), from, to, count);
  MoveWithin(real.get(), from, to, count);
  if (complex) MoveWithin(imaginary.get(), from, to, count);
}

void ActiveSubmatrix::Entries::Grow(int capacity, int keep) {
  row.Resize(capacity, keep);
  real.Resize(capacity, keep);
  if (complex) imaginary.Resize(capacity, keep);
}

void ActiveSubmatrix::RowPool::Move(int from, int to, int count) { MoveWithin(column.get(), from, to, count); }

void ActiveSubmatrix::RowPool::Grow(int capacity, int keep) { column.Resize(capacity, keep); }

void ActiveSubmatrix::Load(SparseMatrix* m) {
  const int n = m->size;
  size_ = n;
  complex = m->isComplex != 0;
  entry.complex = complex;
  columns_.Reset(n);
  rows_.Reset(n);
  columnEliminated.assign(n + 1, 0);
  diagonalOffset.assign(n + 1, -1);
  negativeZero = false;
  originalStart_.assign(n + 2, 0);
  for (int c = 1; c <= n; ++c)
    for (const SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn) {
      ++columns_.SizeOf(c);
      ++rows_.SizeOf(e->row);
    }
  for (int c = 1; c <= n; ++c) originalStart_[c + 1] = originalStart_[c] + columns_.Size(c);
  originals_.resize(static_cast<std::size_t>(originalStart_[n + 1]));
  originalRows_.resize(originals_.size());
  // No spare room at first: a list that grows moves to the pool's end with room to spare,
  // and many never grow (a ladder has no fill; spare room there doubled the pools' pages).
  // The pools are made as large as with spare room: pages not yet written cost nothing,
  // and a matrix with fill grows its pools less often.
  const long long columnRoom = columns_.LayOut(0), rowRoom = rows_.LayOut(0);
  const long long spare = static_cast<long long>(kSpareRoom) * n;
  columns_.capacity = PoolCapacity(columnRoom + spare);
  columns_.used = static_cast<int>(columnRoom);
  rows_.capacity = PoolCapacity(rowRoom + spare);
  rows_.used = static_cast<int>(rowRoom);
  entry.Allocate(columns_.capacity);
  rowPool_.column.Resize(rows_.capacity);

  for (int i = 1; i <= n; ++i) rows_.SizeOf(i) = 0;
  for (int c = 1; c <= n; ++c) {
    int q = columns_.Start(c), o = originalStart_[c];
    for (SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn, ++q) {
      originalRows_[o] = e->row;
      originals_[o++] = e;
      if (e->row == c) diagonalOffset[c] = q - columns_.Start(c);
      negativeZero |= IsNegativeZero(e->real) || (complex && IsNegativeZero(e->imaginary));
      entry.row[q] = e->row;
      entry.real[q] = e->real;
      if (complex) entry.imaginary[q] = e->imaginary;
      rowPool_.column[rows_.Start(e->row) + rows_.SizeOf(e->row)++] = c;
    }
  }
}

SparseElement* ActiveSubmatrix::Original(int rowSlot, int columnSlot) const {
  const int* begin = originalRows_.data() + originalStart_[columnSlot];
  const int* end = originalRows_.data() + originalStart_[columnSlot + 1];
  const int* at = std::lower_bound(begin, end, rowSlot);
  return at != end && *at == rowSlot ? originals_[static_cast<std::size_t>(at - originalRows_.data())] : nullptr;
}

void ActiveSubmatrix::EnlargeColumn(int j) { columns_.Enlarge(j, entry); }

void ActiveSubmatrix::EnlargeRow(int i) { rows_.Enlarge(i, rowPool_); }

void ActiveSubmatrix::RemoveFromColumn(int j, int q) {
  const int last = ColumnEnd(j) - 1;
  if (q != last) {
    entry.row[q] = entry.row[last];
    entry.real[q] = entry.real[last];
    if (complex) entry.imaginary[q] = entry.imaginary[last];
    const int start = columns_.Start(j);
    if (diagonalOffset[j] == last - start) diagonalOffset[j] = q - start;
  }
  --columns_.SizeOf(j);
}

void ActiveSubmatrix::CompactRow(int i) {
  int* columns = rowPool_.column.get() + rows_.Start(i);
  int kept = 0;
  for (int p = 0, count = rows_.Size(i); p < count; ++p)
    if (!columnEliminated[columns[p]]) columns[kept++] = columns[p];
  rows_.SizeOf(i) = kept;
}

const int* ActiveSubmatrix::RowColumns(int i, int* count) {
  CompactRow(i);
  *count = rows_.Size(i);
  return rowPool_.column.get() + rows_.Start(i);
}

}  // namespace qv
