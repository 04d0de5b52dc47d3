#pragma once
// Internal to the sparse matrix package (users include solver/sparse_matrix.h).
// The active (not yet eliminated) part of a matrix while it is being ordered.
//
// Each column's active entries lie in one contiguous segment of a shared pool: the row
// slot and the value (the imaginary part in a parallel array, filled only for a complex
// matrix). Which element an entry belongs to is looked up when the ordering ends
// (`Original`): the elements the ordering started with are kept by column slot, sorted by
// row slot, and a fill-in is an entry that none of them holds. The elimination
// walks these segments instead of linked elements, so it reads a few bytes per entry from
// memory that is already in cache. Segments are unordered: removing an entry moves the segment's last entry into
// its place, and a full segment moves to the end of the pool with twice the room (the
// pool slides its live segments together, or grows, when its end is reached).
//
// Each row keeps only the column slots of its entries, in a second pool of the same kind.
// A row's list may still name columns that have been eliminated; they are dropped
// whenever the row is read.
//
// Slots: rows and columns keep the numbers they had when the ordering began; exchanging
// two positions only swaps the ordering's slot maps.
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "solver/sparse_internal.h"
#include "solver/sparse_memory.h"

namespace qv {

// Array of plain values in a block of the matrices' kept memory (sparse_memory.h), so
// the next ordering finds its pages already touched.
template <class T>
class PoolArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PoolArray() = default;
  PoolArray(const PoolArray&) = delete;
  PoolArray& operator=(const PoolArray&) = delete;
  ~PoolArray() { Release(); }
  // Keeps the first `keep` entries; throws std::bad_alloc (the array is then unchanged).
  void Resize(int capacity, int keep = 0) {
    T* grown = static_cast<T*>(sparse_memory::Acquire(Bytes(capacity)));
    if (data_ && keep > 0) std::memcpy(grown, data_, Bytes(std::min({keep, capacity, capacity_})));
    Drop();
    data_ = grown;
    capacity_ = capacity;
    dropped_ = 0;
  }
  void Release() {
    sparse_memory::Release(data_, Bytes(capacity_));
    data_ = nullptr;
    capacity_ = dropped_ = 0;
  }
  // The same for contents nobody reads again: the pages leave the process now.
  void Drop() {
    sparse_memory::ReleaseDropped(data_, Bytes(capacity_));
    data_ = nullptr;
    capacity_ = dropped_ = 0;
  }
  // Drops the pages of entries [0, count) (see sparse_memory::DropPages), for an array
  // read once from its start; entries beyond keep their values.
  void DropBefore(int count) {
    if (count <= dropped_) return;
    sparse_memory::DropPages(data_ + dropped_, Bytes(count - dropped_), Bytes(capacity_));
    dropped_ = count;
  }
  T* get() const { return data_; }
  T& operator[](int i) const { return data_[i]; }

 private:
  static std::size_t Bytes(int count) { return sizeof(T) * static_cast<std::size_t>(count); }
  T* data_ = nullptr;
  int capacity_ = 0;
  int dropped_ = 0;  // entries whose pages DropBefore gave back
};

// Where each list of a pool lies: start, entries and room, in one pool of entries.
class SegmentTable {
 public:
  void Reset(int lists);
  // Lays the lists out one after the other with `spare` extra room each; returns the
  // room they take.
  long long LayOut(int spare);
  int Start(int list) const { return start_[list]; }
  int Size(int list) const { return size_[list]; }
  int& SizeOf(int list) { return size_[list]; }
  bool Full(int list) const { return size_[list] == room_[list]; }
  int Room(int list) const { return room_[list]; }
  void Drop(int list) {
    size_[list] = room_[list] = 0;
    dropped_[list] = 1;
  }
  // Gives `list` twice its room at the end of the pool. Pool provides Move(from, to,
  // count) (ranges may overlap, to <= from) and Grow(capacity, keep), which keeps the
  // first `keep` entries (the live lists lie there when it is called).
  template <class Pool>
  void Enlarge(int list, Pool& pool);
  int capacity = 0;  // entries the pool holds
  int used = 0;      // entries before the pool's free end

 private:
  sparse_memory::Vector<int> start_, size_, room_;
  sparse_memory::Vector<char> dropped_;
  sparse_memory::Vector<int> order_;
};

class ActiveSubmatrix {
 public:
  // Takes the elements of the matrix's column lists (sorted lists of internal numbers,
  // which become the slots). Throws std::bad_alloc.
  void Load(SparseMatrix* m);

  // The element the ordering started with at (row slot, column slot), or null (a
  // fill-in).
  SparseElement* Original(int rowSlot, int columnSlot) const;
  // The elements the ordering started with in column slot j and their row slots,
  // ascending.
  SparseElement* const* OriginalsOf(int j, const int** rowSlots, int* count) const {
    *count = originalStart_[j + 1] - originalStart_[j];
    *rowSlots = originalRows_.data() + originalStart_[j];
    return originals_.data() + originalStart_[j];
  }

  int ColumnBegin(int j) const { return columns_.Start(j); }
  int ColumnEnd(int j) const { return columns_.Start(j) + columns_.Size(j); }
  int ColumnSize(int j) const { return columns_.Size(j); }
  // Appends an entry and returns its index; may move any segment. Throws std::bad_alloc.
  int AppendToColumn(int j, int rowSlot, double re, double im) {
    if (columns_.Full(j)) EnlargeColumn(j);
    const int q = columns_.Start(j) + columns_.SizeOf(j)++;
    entry.row[q] = rowSlot;
    entry.real[q] = re;
    if (complex) entry.imaginary[q] = im;
    return q;
  }
  // Makes room for `count` more entries in column j at once. Throws std::bad_alloc.
  void ReserveInColumn(int j, int count) {
    while (columns_.Room(j) - columns_.Size(j) < count) EnlargeColumn(j);
  }
  // Removes entry q of column j (the last entry takes its place).
  void RemoveFromColumn(int j, int q);
  void DropColumn(int j) {
    columns_.Drop(j);
    columnEliminated[j] = 1;
  }

  // The column slots of row i's active entries.
  const int* RowColumns(int i, int* count);
  // Entries in row i's list, eliminated columns included.
  int RowSize(int i) const { return rows_.Size(i); }
  void AppendToRow(int i, int columnSlot) {  // throws std::bad_alloc
    if (rows_.Full(i)) EnlargeRow(i);
    rowPool_.column[rows_.Start(i) + rows_.SizeOf(i)++] = columnSlot;
  }
  void DropRow(int i) { rows_.Drop(i); }

  // Entry of row slot `rowSlot` in column j, or -1.
  int Find(int j, int rowSlot) const {
    for (int q = ColumnBegin(j), end = ColumnEnd(j); q < end; ++q)
      if (entry.row[q] == rowSlot) return q;
    return -1;
  }

  // Gives the pools back once every column is eliminated (a complete ordering reads no
  // entry again), so what the ordering lays down next can take their blocks. Their pages
  // go to the system: the fill-in elements, sorting arrays and compact copy laid down
  // next are of other sizes, and kept touched pages would add to the process's peak.
  void ReleasePools() {
    auto giveBack = [](auto& pool) { pool.Drop(); };
    giveBack(entry.row);
    giveBack(entry.real);
    giveBack(entry.imaginary);
    giveBack(rowPool_.column);
  }

  // Column pool arrays, indexed by entry.
  struct Entries {
    PoolArray<int> row;
    PoolArray<double> real, imaginary;  // imaginary only for a complex matrix
    bool complex = false;
    void Allocate(int capacity);
    void Move(int from, int to, int count);
    void Grow(int capacity, int keep);
  } entry;
  bool complex = false;
  // Some loaded value is -0. Otherwise no active value ever is (x - y is -0 only for x = -0),
  // and subtracting a zero product leaves a value's bits unchanged.
  bool negativeZero = false;
  sparse_memory::Vector<char> columnEliminated;
  // Offset of each column's diagonal entry within its segment, -1 when it has none; kept
  // by the ordering, moved here when an entry of the segment moves.
  sparse_memory::Vector<int> diagonalOffset;

 private:
  struct RowPool {
    PoolArray<int> column;
    void Move(int from, int to, int count);
    void Grow(int capacity, int keep);
  };
  void CompactRow(int i);
  void EnlargeColumn(int j);
  void EnlargeRow(int i);

  int size_ = 0;
  // Row slots beside the elements: a look-up reads one array, not scattered elements.
  sparse_memory::Vector<int> originalStart_, originalRows_;
  sparse_memory::Vector<SparseElement*> originals_;
  SegmentTable columns_, rows_;
  RowPool rowPool_;
};

}  // namespace qv
