#pragma once
// The sparse matrix package's own records and operations, shared by its sources
// (solver/sparse_*.cpp) and read by the tests of its internals. Users of the matrix
// include solver/sparse_matrix.h only.
//
// Numbering: the interface's equation numbers are external numbers; the matrix keeps its
// own internal numbering, which the preorder and the ordering permute.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "solver/sparse_matrix.h"
#include "solver/sparse_memory.h"

namespace qv {

inline constexpr MessageId kMsgNegativeMatrixSize = 101;

struct SparseElement {
  double real;       // first field: device loads add through a double* to the element
  double imaginary;  // directly after real (AC loads add at pointer + 1)
  std::int32_t row;
  std::int32_t column;
  SparseElement* nextInRow;
  SparseElement* nextInColumn;
};

struct SparseMatrix {
  SparseMatrix();
  ~SparseMatrix();
  SparseMatrix(const SparseMatrix&) = delete;
  SparseMatrix& operator=(const SparseMatrix&) = delete;

  double absoluteThreshold = 0.0;
  int allocatedSize = 0;
  int allocatedExternalSize = 0;
  int isComplex = 0;
  int currentSize = 0;
  std::vector<SparseElement*> diagonal;
  std::vector<int> complexDirect;
  std::vector<int> realDirect;
  int elementCount = 0;
  MessageId error = 0;
  SparseFaultCheck faultCheck = nullptr;  // none: faults are left to the caller
  int externalSize = 0;
  std::vector<int> externalToInternalColumn;
  std::vector<int> externalToInternalRow;
  int factored = 0;
  int fillinCount = 0;
  std::vector<SparseElement*> firstInColumn;
  std::vector<SparseElement*> firstInRow;
  // Before the rows are linked (the set-up's stamps): the last element made in each
  // column, where a column's next element usually goes (a supply node's column grows to
  // thousands of elements, made in row order).
  std::vector<SparseElement*> columnTail;
  std::vector<double> workVector;               // two doubles per internal number
  std::vector<SparseElement*> workPointers;     // element table of indirect factorisation
  int workVectorsMade = 0;
  std::vector<int> internalToExternalColumn;
  std::vector<int> internalToExternalRow;
  std::vector<int> rowCount;
  std::vector<int> columnCount;
  std::vector<int> markowitzProduct;
  int needsOrdering = 1;
  int partitioned = 0;
  int previousWasComplex = 0;
  double relativeThreshold = 1e-3;
  int rowsLinked = 0;
  int singletonCount = 0;
  int size = 0;
  SparseElement groundElement{};
  // SparseHasEquations: equations 1..equationsPresent all had numbers when the matrix had
  // equationsPresentElements elements.
  int equationsPresent = 0;
  int equationsPresentElements = -1;

  // Element memory: an initial block of 6 x n, a fill-in reserve of 4 x n, then blocks of
  // 2040. Blocks are only ever released with the matrix.
  struct ElementBlock {
    ElementBlock() = default;
    explicit ElementBlock(int count);  // throws std::bad_alloc
    ElementBlock(ElementBlock&& other) noexcept { *this = std::move(other); }
    ElementBlock& operator=(ElementBlock&& other) noexcept;
    ~ElementBlock();
    SparseElement* elements = nullptr;  // not initialised: each element is zeroed on use
    int used = 0;
    int capacity = 0;
  };
  std::vector<ElementBlock> elementBlocks;
  std::size_t currentBlock = 0;  // the first element block that may still have room
  ElementBlock fillinReserve;

  // Compact copy of the ordered matrix, column by column in list order, for
  // refactorisation and solve: the element values are gathered into arrays, factored there
  // in the same order of operations, and written back, so the work runs over contiguous
  // memory instead of chasing element pointers. Laid down at the end of an ordering or
  // built from the lists; dropped by the next ordering.
  struct CompactFactor {
    bool built = false;
    bool complex = false;        // made for a complex matrix: imaginaries are in use
    bool valuesCurrent = false;  // values hold the factors of the last refactorisation
    // A reused factorisation leaves the elements holding the values loaded into them, not
    // the factors in values; WriteBackKeptFactors writes them before anything reads the
    // elements as factors. The next clear zeroes the elements and ends it.
    mutable bool elementsHoldInputs = false;
    // The fill-ins of a real ordering have no element: they live here alone (a null in
    // elements), and no device can reach them. Each reads 0 after a clear and its entry of
    // values once the factors went to the elements (a factorisation, WriteBackKeptFactors),
    // as an element would. AttachFillins gives them elements when the lists must be whole.
    bool fillinsDetached = false;
    mutable bool detachedZero = false;
    sparse_memory::Vector<int> columnStart, diagonalAt, rowStart, rowColumns, rowPositions;
    // Written whole at the end of an ordering (see FinishedEntries::Finish).
    sparse_memory::UnwrittenVector<int> rows;
    sparse_memory::UnwrittenVector<SparseElement*> elements;
    sparse_memory::UnwrittenVector<double> values, imaginaries;
    sparse_memory::Vector<int> table;
  } compact;

  // Factor reuse (sparse_reuse.cpp): every element the matrix had when it was last ordered
  // and the values the last real factorisation started from. The elements are those the
  // element blocks then held (blocks only ever grow at their end and any new element asked
  // for forgets them), so their counts name them: no list of addresses.
  struct KeptFactors {
    std::vector<int> blockUsed;  // per element block, its elements then
    int reserveUsed = 0;         // the fill-in reserve's elements then
    std::vector<double> inputs;  // their values, in block order
    bool Captured() const { return !inputs.empty(); }
    void Forget() {
      inputs.clear();
      blockUsed.clear();
      reserveUsed = 0;
    }
    double gmin = 0.0;         // the gmin of the last factorisation
    double pendingGmin = 0.0;  // the gmin of the factorisation asked for now
    bool valid = false;        // the compact values hold the factors of these inputs
    long long reuses = 0;      // factorisations saved (for tests and benchmarks)
  } kept;
};

inline constexpr int kLargestProduct = 2147483646;
inline constexpr int kElementBlockSize = 2040;

// Underlying create, with the default thresholds and no fault check: refuses a negative
// size with 101 (matrix null).
SparseMatrix* SparseCreateMatrix(int size, int complex, MessageId* error);
void SparseAddGmin(SparseMatrix* matrix, double value);
// Orders when the matrix needs it, otherwise refactors in the kept order.
MessageId SparseLUFactor(SparseMatrix* matrix);
// Orders and factors now. A relative threshold outside (0, 1] or a negative absolute one
// means the matrix's own; the thresholds used become the matrix's.
MessageId SparseOrderAndFactor(SparseMatrix* matrix, double relativeThreshold,
                               double absoluteThreshold, bool diagonalPreference);

namespace sparse_detail {
SparseElement* NewElement(SparseMatrix* m, bool fillin);
// The same without zeroing the element, for a caller that writes every field.
SparseElement* TakeElement(SparseMatrix* m, bool fillin);
// Makes the blocks that `count` more fill-ins need, so that as many NewElement(m, true)
// or TakeElement(m, true) calls cannot fail. Throws std::bad_alloc and then leaves the matrix as it was.
void ReserveFillins(SparseMatrix* m, long long count);
// Element (row, column), internal numbers; created at its place when create is set.
SparseElement* FindOrCreate(SparseMatrix* m, int row, int column, bool create, bool fillin);
void LinkRows(SparseMatrix* m);
MessageId MakeWorkVectors(SparseMatrix* m);
// std::fabs is branch-free; it differs from a sign test only on -0.0, and every use
// compares magnitudes (where -0.0 == 0.0) or divides by one that passed a threshold test.
inline double Magnitude(const SparseElement* e) { return std::fabs(e->real) + std::fabs(e->imaginary); }
// Links every row and column list again in sorted order (after an ordering).
MessageId RebuildSortedLists(SparseMatrix* m);
void DecidePartition(SparseMatrix* m);
MessageId FactorRealInOrder(SparseMatrix* m);
MessageId FactorComplexInOrder(SparseMatrix* m);
// 1 / (re + i im), in the ratio form that keeps intermediate values in range.
void ComplexReciprocal(double& re, double& im);
bool BuildCompactFactor(SparseMatrix* m);
// Factor reuse: the elements and their values before an ordering; whether the values now
// equal those of the last factorisation (keeping the present ones for the next call); and
// the kept factors restored when they are and the compact copy holds them.
void CaptureFactorInput(SparseMatrix* m);
bool FactorInputUnchanged(SparseMatrix* m);
bool ReuseKeptFactors(SparseMatrix* m);
// The factors of a reused factorisation into the elements, when they still hold their
// loaded values (see CompactFactor::elementsHoldInputs).
void WriteBackKeptFactors(const SparseMatrix* m);
bool IndexCompactRows(SparseMatrix* m);
// Gives the detached fill-ins (CompactFactor::fillinsDetached) their elements, with the
// values they stand for, and links every list again, sorted: the element lists are whole
// afterwards. Throws std::bad_alloc and then leaves the matrix as it was.
void AttachFillins(SparseMatrix* m);
// The same for callers that report failure: false, with kMsgOutOfMemory as the matrix's
// error, when there was no memory for the elements.
bool FillinsAttached(SparseMatrix* m);
// Links the column and row lists of every element of the compact copy, sorted (the copy
// is in column order with ascending rows), numbers them and sets the diagonal; with
// `values` each element also takes its value from the copy.
void LinkFromCompact(SparseMatrix* m, bool values);
// The compact copy, built when missing or made for the other kind of matrix; false when
// it cannot be had (the element lists serve then).
bool CompactReady(SparseMatrix* m);
MessageId FactorRealCompact(SparseMatrix* m);
void SolveRealCompact(SparseMatrix* m, const double* rhs, double* solution);
MessageId FactorComplexCompact(SparseMatrix* m);
void SolveComplexCompact(SparseMatrix* m, const double* rhs, double* solution);
// For tests: refactorisations and solves use the element lists, as a reference for the
// compact copy.
extern bool g_factorOnElements;
// For tests: the pivot searches scan the product array position by position and compute
// every column maximum afresh, as a reference for the indexed search.
extern bool g_literalPivotScan;
}  // namespace sparse_detail

}  // namespace qv
