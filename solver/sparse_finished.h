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
// value) and, once the ordering ends, counting sorts give each row and column its final
// sorted sequence, and each element is written once, in column order, with its value,
// numbers and both links; the matrix's compact copy is laid down in that pass.
//
// Fill-ins get no element while the ordering runs (their entries carry a null element):
// they are made at the end, in column order, so that the pass over the columns writes
// them one after the other, as later column walks read them.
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
    missing_ += e == nullptr;
    upper_.stepStart[k] = upper_.size;
    lower_.stepStart[k] = lower_.size;
    pivot_[k] = e;
    pivotReal_[k] = re;
    if (complex_) pivotImaginary_[k] = im;
    pivots_ = k;
  }
  // An entry of row k of U at column slot `columnSlot`, and one of column k of L at row
  // slot `rowSlot` (k being the last pivot's step).
  void AddUpper(SparseElement* e, int columnSlot, double re, double im) {
    missing_ += e == nullptr;
    upper_.Add(e, columnSlot, re, im);
  }
  void AddLower(SparseElement* e, int rowSlot, double re, double im) {
    missing_ += e == nullptr;
    lower_.Add(e, rowSlot, re, im);
  }
  // Entries logged without an element (fill-ins).
  long long Missing() const { return missing_; }

  // After a complete ordering (slots given by the position maps): every element takes its
  // value, final numbers and sorted links, diagonal[] its pivots, and the compact copy its
  // columns. Throws std::bad_alloc before any element has changed (WriteBack can follow
  // then); once it returns, the logs are spent.
  void Finish(SparseMatrix* m, const int* rowPositionOf, const int* columnPositionOf);
  // After a failed ordering: values and numbers of the present order go to the elements;
  // the caller links the lists again. Fill-ins get their elements when `makeFillins` is set
  // (ReserveFillins made room for them) and are dropped otherwise.
  void WriteBack(SparseMatrix* m, bool makeFillins, const int* rowPositionOf, const int* columnPositionOf);

 private:
  // The entries of one direction: per entry its element, the slot of its other number and
  // its value; the entries of step k start at stepStart[k].
  // Plain arrays: Reserve makes the room, so adding is a few stores.
  struct Log {
    PoolArray<SparseElement*> element;
    PoolArray<int> slot;
    PoolArray<double> real, imaginary;  // imaginary only for a complex matrix
    int size = 0, capacity = 0;
    sparse_memory::Vector<int> stepStart;
    sparse_memory::Vector<int> perSlot;  // entries logged for each slot
    bool complex = false;
    void Begin(int n, bool complexValues, std::size_t expected);
    void Reserve(int more);
    void Add(SparseElement* e, int slotNumber, double re, double im) {
      element[size] = e;
      slot[size] = slotNumber;
      real[size] = re;
      if (complex) imaginary[size] = im;
      ++size;
      ++perSlot[slotNumber];
    }
    // Writes entry i's value into its element.
    void Store(int i) const {
      SparseElement* e = element[i];
      e->real = real[i];
      if (complex) e->imaginary = imaginary[i];
    }
  };
  // An entry of a log with the number of the direction it is sorted by; its element
  // travels with it, so the passes over the sorted order read elements in sequence.
  struct Sorted {
    SparseElement* element;
    int entry;
    int number;
  };
  // The same with its value, for U by column: U's log is in row order, so reading values
  // from it in column order would wait on memory at every entry. (L by column reads its
  // values from the log's own segment of that column.)
  struct SortedWithValue {
    SparseElement* element;
    double real;
    int entry;
    int number;
  };

  int n_ = 0;
  bool complex_ = false;
  int pivots_ = 0;  // steps that have their pivot
  long long missing_ = 0;
  Log upper_, lower_;
  sparse_memory::Vector<SparseElement*> pivot_;
  sparse_memory::Vector<double> pivotReal_, pivotImaginary_;
};

}  // namespace qv
