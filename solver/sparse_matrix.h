#pragma once
// The sparse LU matrix under every analog analysis: the modified-nodal-analysis matrix of
// a run, real (operating point, transient, DC sweep) or complex (AC).
//
// Use:
//   SparseMatrix* m = nullptr;
//   SparseCreate(&m, SparseThresholds{relative, absolute}, faultCheck);
//   double* g12 = SparseGetElement(m, 1, 2);  // set-up pass: one pointer per stamp
//   SparsePreorder(m);                        // once, after the set-up pass
//   // every pass: clear, stamp through the pointers, factor, solve
//   SparseClear(m);
//   *g12 += -g;                               // AC: g12[1] is the imaginary part
//   SparseFactorWithGmin(m, 0.0);             // real; SparseFactor(m) for complex
//   SparseSolve(m, rhs, solution);
//   SparseDestroy(m);
// The first factorisation orders the matrix (Markowitz, with the thresholds) and factors
// it; later ones refactor in the kept order. A new element or a failed ordering makes the
// next factorisation order again.
//
// Equations are numbered 1..N (0 is ground: its stamps land in a discarded element).
// Elements never move, so the pointers stay good for the matrix's life.
#include <cstddef>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct SparseMatrix;  // what it holds is the package's own (sparse_internal.h)

inline constexpr MessageId kMsgMatrixSingular = 15051;  // "%EMatrix is singular."

// Pivot thresholds of a matrix, given when it is created (SparseSetThresholds changes
// them). The defaults are those of .OPTIONS PIVREL and PIVTOL.
struct SparseThresholds {
  // A pivot must be larger than this fraction of the largest other magnitude in its
  // column. A value outside (0, 1] would make that test meaningless and becomes 1e-3.
  double relative = 1e-3;
  // Kept with the matrix, but the orderings that the factor calls start test no absolute
  // threshold, as the classic factor call does: any nonzero magnitude will do there.
  double absolute = 1e-13;
};

// Called when an ordering has ended without error: the pending floating-point fault as a
// MessageId (after reporting it), 0 when none. The ordering then fails with it.
using SparseFaultCheck = MessageId (*)();

// The holder's pointer gets a new empty matrix (real or complex as it is factored) with
// these thresholds and fault check (null: none); 0 or 15002.
MessageId SparseCreate(SparseMatrix** holder, const SparseThresholds& thresholds, SparseFaultCheck faultCheck);
void SparseDestroy(SparseMatrix* matrix);
// Thresholds of the next ordering.
void SparseSetThresholds(SparseMatrix* matrix, const SparseThresholds& thresholds);
// Error of the last failing look-up or factorisation (SparseClear resets it): 0, 15051
// (singular), 15002 (out of memory) or the fault check's.
MessageId SparseError(const SparseMatrix* matrix);

// Pointer to the real value of element (row, column), created when missing; the
// imaginary value follows it. Row or column 0 give the ground element. Null (error
// 15002) when memory fails.
double* SparseGetElement(SparseMatrix* matrix, int row, int column);
// Where a diagonal is missing, exchanges columns so that a pair of +-1 entries (a
// voltage source's branch) lies on the diagonal.
MessageId SparsePreorder(SparseMatrix* matrix);
// Zeroes every value for the next pass (imaginary parts while the matrix is, or just
// was, complex).
void SparseClear(SparseMatrix* matrix);

// Real factorisation after adding gmin to every diagonal element (0: nothing added).
MessageId SparseFactorWithGmin(SparseMatrix* matrix, double gmin);
// Complex factorisation.
MessageId SparseFactor(SparseMatrix* matrix);
// Real: rhs and solution are doubles indexed by equation number. Complex: (re, im)
// pairs. solution[0] is not written; rhs and solution may be one array. Does nothing
// while the matrix is not factored.
void SparseSolve(SparseMatrix* matrix, const double* rhs, double* solution);
// The matrix is factored (real) and its factors sit in the compact copy the solve reads,
// so SparseSolve may run again on a new right-hand side without a factorisation.
bool SparseFactorsCurrent(const SparseMatrix* matrix);
// Factorisations this matrix saved by finding its loaded values unchanged (for benchmarks).
long long SparseFactorReuses(const SparseMatrix* matrix);

// Whether some element lies in the row or column of equation `number`: an equation
// that nothing stamps is not part of the matrix.
bool SparseHasEquation(const SparseMatrix* matrix, int number);
// Whether equations 1..count all have a row and column (remembered until the matrix gets
// another element).
bool SparseHasEquations(SparseMatrix* matrix, int count);
// Test seams: elements of the matrix, fill-ins included, and the fill-ins alone.
int SparseElementCount(const SparseMatrix* matrix);
int SparseFillinCount(const SparseMatrix* matrix);
// One element by equation numbers, with the address SparseGetElement gives for it.
struct SparseEntry {
  int row;
  int column;
  const double* value;
};
// Test seam: every element, fill-ins included, column by column (for tests and diagnostics).
std::vector<SparseEntry> SparseEntries(const SparseMatrix* matrix);

// The matrices of a thread keep the large blocks they give back, for the next matrix of
// about the same size (the runs of a stepped analysis).
namespace sparse_memory {
// Frees every kept block of this thread (the end of a run).
void ReleaseKept() noexcept;
// Test seam: bytes this thread keeps for reuse.
std::size_t KeptBytes() noexcept;
}  // namespace sparse_memory

}  // namespace qv
