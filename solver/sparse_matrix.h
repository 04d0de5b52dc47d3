#pragma once
// The sparse LU matrix under every analog analysis: modified-nodal-analysis matrices of one
// run, real (operating point, transient, DC sweep) or complex (AC). Elements are created
// by equation number during the set-up pass and never move afterwards, so device loads
// add into them through recorded pointers (a pointer to an element is a pointer to its
// real part; the imaginary part follows it).
//
// Equation numbers given to the interface are external numbers (1..N, 0 is ground); the
// matrix keeps its own internal numbering, which the ordering permutes.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/message_id.h"
#include "solver/sparse_memory.h"

namespace qv {

inline constexpr MessageId kMsgMatrixSingular = 15051;  // "%EMatrix is singular."
inline constexpr MessageId kMsgNegativeMatrixSize = 101;

struct SparseElement {
  double real;       // first field: device loads add through a double* to the element
  double imaginary;  // directly after real (AC loads add at pointer + 1)
  std::int32_t row;
  std::int32_t column;
  SparseElement* nextInRow;
  SparseElement* nextInColumn;
};

// Pivot thresholds of a matrix, given when it is created (SparseSetThresholds changes
// them). The defaults are those of .OPTIONS PIVREL and PIVTOL.
struct SparseThresholds {
  // A pivot must be larger than this fraction of the largest other magnitude in its
  // column. A value outside (0, 1] would make that test meaningless and becomes 1e-3.
  double relative = 1e-3;
  // Stored with the matrix for SparseOrderAndFactor. The orderings that SparseFactor and
  // SparseFactorWithGmin start use an absolute threshold of 0, as the classic factor call
  // does: there any nonzero magnitude will do.
  double absolute = 1e-13;
};

// Called when an ordering has ended without error: the pending floating-point fault as a
// MessageId (after reporting it), 0 when none. The ordering then fails with it.
using SparseFaultCheck = MessageId (*)();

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
    sparse_memory::Vector<int> columnStart, rows, diagonalAt, rowStart, rowColumns, rowPositions;
    sparse_memory::Vector<SparseElement*> elements;
    sparse_memory::Vector<double> values, imaginaries;
    sparse_memory::Vector<int> table;
  } compact;
};

inline constexpr int kLargestProduct = 2147483646;
inline constexpr int kElementBlockSize = 2040;

// The holder's matrix pointer gets a new empty complex-capable matrix with these
// thresholds and fault check (null: none); 0 or 15002.
MessageId SparseCreate(SparseMatrix** holder, const SparseThresholds& thresholds, SparseFaultCheck faultCheck);
// Underlying create, with the default thresholds: refuses a negative size with 101
// (matrix null).
SparseMatrix* SparseCreateMatrix(int size, int complex, MessageId* error);
// Thresholds of the next ordering.
void SparseSetThresholds(SparseMatrix* matrix, const SparseThresholds& thresholds);
void SparseDestroy(SparseMatrix* matrix);
MessageId SparseError(const SparseMatrix* matrix);

// Pointer to the real value of element (row, column), external numbers, created when
// missing; the ground element for row or column 0; null (error 15002) when memory fails.
double* SparseGetElement(SparseMatrix* matrix, int row, int column);
void SparseClear(SparseMatrix* matrix);
MessageId SparsePreorder(SparseMatrix* matrix);
// Real factorisation after adding gmin to every diagonal element (0: nothing added).
MessageId SparseFactorWithGmin(SparseMatrix* matrix, double gmin);
MessageId SparseFactor(SparseMatrix* matrix);
void SparseAddGmin(SparseMatrix* matrix, double value);
MessageId SparseLUFactor(SparseMatrix* matrix);
// Orders and factors now. A relative threshold outside (0, 1] or a negative absolute one
// means the matrix's own; the thresholds used become the matrix's.
MessageId SparseOrderAndFactor(SparseMatrix* matrix, double relativeThreshold,
                               double absoluteThreshold, bool diagonalPreference);
// Real: rhs and solution are doubles indexed by external number. Complex: (re, im)
// pairs. solution[0] is not written; rhs and solution may be one array.
void SparseSolve(SparseMatrix* matrix, const double* rhs, double* solution);

// ---- Internal operations shared by the matrix sources ----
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
bool BuildCompactFactor(SparseMatrix* m);
bool IndexCompactRows(SparseMatrix* m);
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
MessageId FactorComplexInOrder(SparseMatrix* m);
// For tests: the pivot searches scan the product array position by position and compute
// every column maximum afresh, as a reference for the indexed search.
extern bool g_literalPivotScan;
}  // namespace sparse_detail

}  // namespace qv
