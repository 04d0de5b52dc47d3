#pragma once
// Internal to the sparse matrix package (users include solver/sparse_matrix.h).
// Entries that have left the active part of a matrix being ordered, kept in step order
// until the ordering ends.
//
// At step k the pivot, the entries right of it (row k of U) and those below it (column k
// of L) are final. Writing each into its element and linking it into sorted lists as it
// leaves would touch every element several times in no useful order; the elements are
// scattered over megabytes, so the ordering would wait on memory for most of its time.
// Instead the entries are appended here (element, slot of the still-unknown direction,
// value) and, once the ordering ends, the matrix's compact copy is laid down from them
// column by column (U's log scattered by column, each column of L sorted by row), and the
// elements take their values, numbers and sorted links in one pass over that copy.
//
// Fill-ins get no element while the ordering runs (their entries carry a null element).
// A real matrix's fill-ins keep none afterwards either, but for pivots: they live in the
// compact copy alone (SparseMatrix::CompactFactor::fillinsDetached) until something needs
// the whole element lists. A complex matrix's fill-ins get theirs at the end, in column
// order, so that later column walks read them one after the other.
#include "solver/sparse_active.h"
#include "solver/sparse_internal.h"
#include "solver/sparse_memory.h"

namespace qv {

class FinishedEntries {
 public:
  // For a matrix of order n; `expected` entries are reserved. Throws std::bad_alloc.
  void Begin(int n, bool complex, std::size_t expected);
  // Room for the entries of one more step, so that adding them cannot fail. Throws.
  void Reserve(int upper, int lower);
  // Starts step k with its pivot (values are the final ones: the pivot's reciprocal).
  void AddPivot(int k, SparseElement* e, double re, double im) {
    upper_.stepStart[k] = upper_.size;
    lower_.stepStart[k] = lower_.size;
    pivot_[k] = e;
    pivotReal_[k] = re;
    if (complex_) pivotImaginary_[k] = im;
    pivots_ = k;
  }
  // An entry of row k of U at column slot `columnSlot`, and one of column k of L at row
  // slot `rowSlot` (k being the last pivot's step).
  void AddUpper(int columnSlot, double re, double im) { upper_.Add(columnSlot, re, im); }
  void AddLower(int rowSlot, double re, double im) { lower_.Add(rowSlot, re, im); }

  // After a complete ordering (slots given by the position maps; `active` knows the
  // elements the ordering started with, `fillins` is the number it made): the compact copy
  // takes its columns, every element its value, final numbers and sorted links,
  // diagonal[] its pivots. Throws std::bad_alloc before any element has changed
  // (WriteBack can follow then); once it returns, the logs are spent.
  void Finish(SparseMatrix* m, const ActiveSubmatrix& active, long long fillins, const int* rowPositionOf,
              const int* columnPositionOf);
  // After a failed ordering: the values of the logged entries go to their elements, whose
  // numbers stay the slots (the caller numbers every element and links the lists again).
  // Fill-ins get their elements, numbered by slot, when `makeFillins` is set
  // (ReserveFillins made room for them) and are dropped otherwise.
  void WriteBack(SparseMatrix* m, const ActiveSubmatrix& active, bool makeFillins, const int* rowSlotAt,
                 const int* columnSlotAt);
  // After a failed ordering: the element of the entry at (row slot, column slot); a
  // fill-in's is made now, numbered by slot, or, without `makeFillins`, is dropped (null:
  // it never existed).
  static SparseElement* EntryElement(SparseMatrix* m, const ActiveSubmatrix& active, bool makeFillins,
                                     int rowSlot, int columnSlot);

 private:
  // The entries of one direction: per entry the slot of its other number and its value;
  // the entries of step k start at stepStart[k].
  // Plain arrays: Reserve makes the room, so adding is a few stores.
  struct Log {
    PoolArray<int> slot;
    PoolArray<double> real, imaginary;  // imaginary only for a complex matrix
    int size = 0, capacity = 0;
    sparse_memory::Vector<int> stepStart;
    sparse_memory::Vector<int> perSlot;  // entries logged for each slot
    bool complex = false;
    void Begin(int n, bool complexValues, std::size_t expected);
    void Reserve(int more);
    void Add(int slotNumber, double re, double im) {
      slot[size] = slotNumber;
      real[size] = re;
      if (complex) imaginary[size] = im;
      ++size;
      ++perSlot[slotNumber];
    }
    // The pages of entries [0, count) go back (read once from the start, see
    // PoolArray::DropBefore), and all of them.
    void DropBefore(int count) {
      slot.DropBefore(count);
      real.DropBefore(count);
      if (complex) imaginary.DropBefore(count);
    }
    void Drop() {
      slot.Drop();
      real.Drop();
      imaginary.Drop();
    }
    // Writes entry i's value into element e.
    void Store(int i, SparseElement* e) const {
      e->real = real[i];
      if (complex) e->imaginary = imaginary[i];
    }
  };
  int n_ = 0;
  bool complex_ = false;
  int pivots_ = 0;  // steps that have their pivot
  Log upper_, lower_;
  sparse_memory::Vector<SparseElement*> pivot_;
  sparse_memory::Vector<double> pivotReal_, pivotImaginary_;
};

}  // namespace qv
