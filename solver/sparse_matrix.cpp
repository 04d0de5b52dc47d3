// Sparse matrix: creation, numbering, element look-up, clearing, gmin and the MNA preorder.
#include "solver/sparse_internal.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qv {

SparseMatrix::SparseMatrix() = default;
SparseMatrix::~SparseMatrix() = default;

// The storage is raw: no SparseElement constructor runs here. NewElement gives an element its
// default values when it is handed out, whereas TakeElement alone leaves the fields unset.
SparseMatrix::ElementBlock::ElementBlock(int count)
    : elements(static_cast<SparseElement*>(sparse_memory::Acquire(sizeof(SparseElement) * static_cast<std::size_t>(count)))),
      capacity(count) {}

// Takes over the storage itself and leaves each element where it is, so pointers to elements of
// the moved block stay good. The other block is emptied so that its destructor does not hand the
// same storage back a second time.
SparseMatrix::ElementBlock& SparseMatrix::ElementBlock::operator=(ElementBlock&& other) noexcept {
  if (this != &other) {
    sparse_memory::Release(elements, sizeof(SparseElement) * static_cast<std::size_t>(capacity));
    elements = other.elements;
    used = other.used;
    capacity = other.capacity;
    other.elements = nullptr;
    other.used = other.capacity = 0;
  }
  return *this;
}

// The size given back is computed from capacity exactly as in the constructor, so capacity must
// keep describing the storage that elements points to.
SparseMatrix::ElementBlock::~ElementBlock() {
  sparse_memory::Release(elements, sizeof(SparseElement) * static_cast<std::size_t>(capacity));
}

namespace sparse_detail {

// Use this where the caller sets only some fields: links, values and numbers start from the
// SparseElement defaults. Returns null when TakeElement does.
SparseElement* NewElement(SparseMatrix* m, bool fillin) {
  SparseElement* e = TakeElement(m, fillin);
  if (e) *e = SparseElement{};
  return e;
}

// Hands out the next free slot. A fill-in draws on the reserve first and falls back to the
// ordinary blocks when that is used up; other elements never touch the reserve. On a failed
// allocation m->error is set and null returned.
SparseElement* TakeElement(SparseMatrix* m, bool fillin) {
  SparseMatrix::ElementBlock* block = nullptr;
  if (fillin && m->fillinReserve.used < m->fillinReserve.capacity) {
    block = &m->fillinReserve;
  } else {
    auto& blocks = m->elementBlocks;
    // currentBlock only moves forward over full blocks, so finding a free slot does not rescan
    // them on every call.
    while (m->currentBlock < blocks.size() && blocks[m->currentBlock].used == blocks[m->currentBlock].capacity)
      ++m->currentBlock;
    if (m->currentBlock == blocks.size()) {
      try {
        blocks.emplace_back(kElementBlockSize);
      } catch (const std::bad_alloc&) {
        m->error = kMsgOutOfMemory;
        return nullptr;
      }
    }
    block = &blocks[m->currentBlock];
  }
  return &block->elements[block->used++];
}

// Makes sure that count fill-ins can be taken without a further allocation. Free slots in the
// reserve and in the blocks from currentBlock on both count, since TakeElement uses both for
// fill-ins. A bad_alloc is not caught here and reaches the caller.
void ReserveFillins(SparseMatrix* m, long long count) {
  long long room = m->fillinReserve.capacity - m->fillinReserve.used;
  for (std::size_t b = m->currentBlock; b < m->elementBlocks.size(); ++b)
    room += m->elementBlocks[b].capacity - m->elementBlocks[b].used;
  if (room >= count) return;
  std::vector<SparseMatrix::ElementBlock> made;
  // Rounds up to whole blocks: with blocks of 100, a count of 250 and room for 30, (220 + 99) /
  // 100 gives 3 blocks.
  made.reserve(static_cast<std::size_t>((count - room + kElementBlockSize - 1) / kElementBlockSize));
  for (; room < count; room += kElementBlockSize) made.emplace_back(kElementBlockSize);
  // The new blocks are built aside and the vector is grown before the first one is moved in, so an
  // allocation that fails leaves the matrix's blocks as they were.
  m->elementBlocks.reserve(m->elementBlocks.size() + made.size());
  for (auto& block : made) m->elementBlocks.push_back(std::move(block));
}

// The last element of a column, when the column's tail record still names it: until the
// rows are linked only this file's insertions and the twin swaps (which relabel every
// element they move) change the column lists, and no element is given back.
SparseElement* KnownColumnTail(const SparseMatrix* m, int column) {
  // columnTail is enlarged lazily by FindOrCreate, so a column may lie beyond its end. With no
  // usable record the caller has to walk the column.
  if (m->rowsLinked || m->compact.fillinsDetached || static_cast<std::size_t>(column) >= m->columnTail.size())
    return nullptr;
  SparseElement* tail = m->columnTail[static_cast<std::size_t>(column)];
  // A twin swap relabels elements but not the tail records. The record of a swapped column then
  // names an element with another column number and is rejected. If a second swap brings it back
  // after something was appended behind it, its nextInColumn gives it away.
  return tail && tail->column == column && !tail->nextInColumn ? tail : nullptr;
}

// Looks up (row, column) in internal numbers and, when create is set, inserts it so that the
// column stays sorted by row. Null means not found without create, or a failure. The diagonal and
// the column tail are tried first, which spares the walk when a column is filled in ascending row
// order.
SparseElement* FindOrCreate(SparseMatrix* m, int row, int column, bool create, bool fillin) {
  if (row == column && m->diagonal[row]) return m->diagonal[row];
  SparseElement* after = nullptr;
  // The column's last element, or below it: not in the column, and it goes last.
  SparseElement* tail = KnownColumnTail(m, column);
  if (tail && tail->row == row) return tail;
  if (tail && tail->row < row) {
    after = tail;
  } else {
    // The walk ends at the first larger row, leaving `after` at the last smaller one, or null when
    // the element belongs at the head. For rows 2, 5, 9 and a wanted row 7, `after` is the element
    // of row 5.
    for (SparseElement* e = m->firstInColumn[column]; e; e = e->nextInColumn) {
      if (e->row == row) return e;
      if (e->row > row) break;
      after = e;
    }
  }
  // A fill-in without an element is still part of the matrix: found, once the lists are whole.
  if (m->compact.fillinsDetached) return FillinsAttached(m) ? FindOrCreate(m, row, column, create, fillin) : nullptr;
  if (!create) return nullptr;
  SparseElement* e = NewElement(m, fillin);
  if (!e) return nullptr;
  e->row = row;
  e->column = column;
  // A reference to the link that must change, be it the list head or the predecessor's next
  // pointer, so both cases share the same two assignments.
  SparseElement*& columnLink = after ? after->nextInColumn : m->firstInColumn[column];
  e->nextInColumn = columnLink;
  columnLink = e;
  if (row == column) m->diagonal[row] = e;
  ++m->elementCount;
  // Only an element that ended up last becomes the tail record; one inserted in the middle leaves
  // the old tail right.
  if (!m->rowsLinked && !e->nextInColumn) {
    try {
      // Sized at once for all columns the matrix has room for, so that filling column after column
      // does not resize each time.
      if (m->columnTail.size() <= static_cast<std::size_t>(column))
        m->columnTail.resize(std::max<std::size_t>(static_cast<std::size_t>(column) + 1, m->firstInColumn.size()), nullptr);
      m->columnTail[static_cast<std::size_t>(column)] = e;
    } catch (const std::bad_alloc&) {
      // Without the record the column is searched: nothing is lost.
    }
  }
  // Before LinkRows has run there are no row lists to keep, and LinkRows will pick the element up
  // from its column. Afterwards it must be inserted here too, sorted by column.
  if (m->rowsLinked) {
    SparseElement* rowAfter = nullptr;
    for (SparseElement* q = m->firstInRow[row]; q && q->column < column; q = q->nextInRow) rowAfter = q;
    SparseElement*& rowLink = rowAfter ? rowAfter->nextInRow : m->firstInRow[row];
    e->nextInRow = rowLink;
    rowLink = e;
    // A new element that is not a fill-in changes the structure the present pivot order was chosen
    // for, so the next factorization has to order again. Fill-ins arise from the elimination and
    // do not ask for that.
    if (!fillin) m->needsOrdering = 1;
  }
  return e;
}

// Builds the row lists from the column lists in one pass, without searching. Columns are visited
// from the highest down and elements pushed at the front, so each row ends up ascending: a row
// with columns 1 and 4 gets 4 first, then 1 before it.
void LinkRows(SparseMatrix* m) {
  for (int r = 1; r <= m->size; ++r) m->firstInRow[r] = nullptr;
  for (int c = m->size; c >= 1; --c) {
    for (SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn) {
      e->column = c;
      e->nextInRow = m->firstInRow[e->row];
      m->firstInRow[e->row] = e;
    }
  }
  m->rowsLinked = 1;
}

// Sizes the ordering's counts and the solver's work vectors for the present size. It returns
// m->error, so an error that was already set is reported even if the allocation succeeds.
MessageId MakeWorkVectors(SparseMatrix* m) {
  try {
    int n = m->size;
    m->rowCount.assign(n + 1, 0);
    m->columnCount.assign(n + 1, 0);
    m->markowitzProduct.assign(n + 3, 0);
    m->realDirect.assign(n + 1, 0);
    if (m->isComplex) m->complexDirect.assign(n + 1, 0);
    // Room for one complex number per position, stored at 2k and 2k + 1; for k = n the last index
    // is 2n + 1. A real solve uses only the first n + 1 entries.
    m->workVector.assign(2 * (n + 1), 0.0);
    m->workPointers.assign(n + 1, nullptr);
    m->workVectorsMade = 1;
  } catch (const std::bad_alloc&) {
    m->error = kMsgOutOfMemory;
  }
  return m->error;
}

}  // namespace sparse_detail

using namespace sparse_detail;

namespace {

// Grows the per-number arrays to hold internal number `size`.
bool EnlargeMatrix(SparseMatrix* m, int newSize) {
  // Capacity and size are separate: the arrays grow by half at a time, so adding numbers one by
  // one seldom reallocates. From a capacity of 6, a size of 7 gives max(7, 9) = 9.
  int old = m->allocatedSize;
  // The detached fill-ins are laid out for the present size.
  if (newSize != m->size && !FillinsAttached(m)) return false;
  if (newSize != m->size) {
    // A new row and column: the factors no longer fit the matrix.
    m->factored = 0;
    m->compact.built = m->compact.valuesCurrent = false;
  }
  m->size = newSize;
  if (newSize <= old) return true;
  int capacity = std::max(newSize, static_cast<int>(1.5 * old));
  try {
    m->internalToExternalRow.resize(capacity + 1);
    m->internalToExternalColumn.resize(capacity + 1);
    // New internal numbers start out mapped to themselves; NumberExternal overwrites the entry
    // when the number is really given out.
    for (int i = old + 1; i <= capacity; ++i) m->internalToExternalRow[i] = m->internalToExternalColumn[i] = i;
    m->diagonal.resize(capacity + 1, nullptr);
    m->firstInColumn.resize(capacity + 1, nullptr);
    m->firstInRow.resize(capacity + 1, nullptr);
  } catch (const std::bad_alloc&) {
    m->error = kMsgOutOfMemory;
    return false;
  }
  m->allocatedSize = capacity;
  // The count arrays and work vectors are made again at the next ordering.
  m->rowCount.clear();
  // Emptying them also makes SparseSolve return early until they have been made for the new size,
  // as it checks the length of workVector.
  m->columnCount.clear();
  m->markowitzProduct.clear();
  m->realDirect.clear();
  m->complexDirect.clear();
  m->workVector.clear();
  m->workPointers.clear();
  m->workVectorsMade = 0;
  return true;
}

// Makes the external maps reach `number`. Added entries are -1, which NumberExternal and
// SparseHasEquation read as not yet numbered.
bool GrowExternalMaps(SparseMatrix* m, int number) {
  if (number > m->allocatedExternalSize) {
    int capacity = std::max(number, static_cast<int>(1.5 * m->allocatedExternalSize));
    try {
      m->externalToInternalRow.resize(capacity + 1, -1);
      m->externalToInternalColumn.resize(capacity + 1, -1);
    } catch (const std::bad_alloc&) {
      m->error = kMsgOutOfMemory;
      return false;
    }
    m->allocatedExternalSize = capacity;
  }
  m->externalSize = std::max(m->externalSize, number);
  return true;
}

// Gives an external number its internal number (both for its row and its column).
bool NumberExternal(SparseMatrix* m, int number, bool asRow) {
  // asRow only selects the map that is read. A fresh number is entered in both maps together, but
  // SwapTwinColumns may later make the row and column numbers differ.
  int internal = asRow ? m->externalToInternalRow[number] : m->externalToInternalColumn[number];
  if (internal != -1) return true;
  // Internal numbers are given in order of first use: external 5 followed by external 2 become 1
  // and 2. A matrix created with a size keeps that size until currentSize passes it, hence the
  // max.
  int next = m->currentSize + 1;
  if (!EnlargeMatrix(m, std::max(next, m->size))) return false;
  m->currentSize = next;
  m->externalToInternalRow[number] = m->externalToInternalColumn[number] = next;
  m->internalToExternalRow[next] = m->internalToExternalColumn[next] = number;
  return true;
}

// Number of twin pairs of column j (capped at 2); the first pair found is kept.
int CountTwins(SparseMatrix* m, int j, SparseElement** twin1, SparseElement** twin2) {
  // A twin pair is (r, j) and (j, r), both of magnitude exactly 1, so the values must already be
  // in the matrix. The callers pass only columns without a diagonal element, so r differs from j.
  // Two is enough to know the choice is not unique, and the count stops there.
  int twins = 0;
  for (SparseElement* e = m->firstInColumn[j]; e; e = e->nextInColumn) {
    if (std::fabs(e->real) != 1.0) continue;
    int r = e->row;
    SparseElement* partner = m->firstInColumn[r];
    while (partner && partner->row != j) partner = partner->nextInColumn;
    if (partner && std::fabs(partner->real) == 1.0) {
      if (++twins >= 2) return twins;
      *twin1 = e;  // (r, j)
      *twin2 = partner;  // (j, r)
    }
  }
  return twins;
}

// Exchanges the columns of a twin pair: (r, j) becomes diagonal[r], (j, r) diagonal[j].
void SwapTwinColumns(SparseMatrix* m, int j, SparseElement* twin1, SparseElement* twin2) {
  // Swapping the list heads moves whole columns; rows stay as they are, so both lists remain
  // sorted. Example with j = 3, r = 1: element (1, 3) becomes (1, 1) and (3, 1) becomes (3, 3),
  // filling both diagonals.
  int r = twin1->row;
  std::swap(m->firstInColumn[j], m->firstInColumn[r]);
  for (SparseElement* e = m->firstInColumn[j]; e; e = e->nextInColumn) e->column = j;
  for (SparseElement* e = m->firstInColumn[r]; e; e = e->nextInColumn) e->column = r;
  std::swap(m->internalToExternalColumn[j], m->internalToExternalColumn[r]);
  // The external maps follow the swap, so a later look-up by external numbers still reaches the
  // same element.
  m->externalToInternalColumn[m->internalToExternalColumn[j]] = j;
  m->externalToInternalColumn[m->internalToExternalColumn[r]] = r;
  m->diagonal[r] = twin1;
  m->diagonal[j] = twin2;
}

}  // namespace

// Creates a matrix with the numbers 1..size reserved but none given out. On failure it returns
// null and sets *error; a partly built matrix is deleted.
SparseMatrix* SparseCreateMatrix(int size, int complex, MessageId* error) {
  *error = 0;
  if (size < 0) {
    *error = kMsgNegativeMatrixSize;
    return nullptr;
  }
  SparseMatrix* m = nullptr;
  try {
    m = new SparseMatrix();
    // Even an empty matrix gets room for 6 numbers, thus 36 elements and 24 reserved fill-ins. The
    // arrays have n + 1 entries because numbering starts at 1.
    int n = std::max(size, 6);
    m->allocatedSize = n;
    m->allocatedExternalSize = n;
    m->isComplex = m->previousWasComplex = complex ? 1 : 0;
    m->size = size;
    m->currentSize = 0;
    m->diagonal.assign(n + 1, nullptr);
    m->firstInColumn.assign(n + 1, nullptr);
    m->firstInRow.assign(n + 1, nullptr);
    m->internalToExternalRow.resize(n + 1);
    m->internalToExternalColumn.resize(n + 1);
    for (int i = 0; i <= n; ++i) m->internalToExternalRow[i] = m->internalToExternalColumn[i] = i;
    m->externalToInternalRow.assign(n + 1, -1);
    m->externalToInternalColumn.assign(n + 1, -1);
    // External 0 is ground and counts as numbered from the start, so it never takes an internal
    // row or column.
    m->externalToInternalRow[0] = m->externalToInternalColumn[0] = 0;
    m->elementBlocks.emplace_back(6 * n);
    m->fillinReserve = SparseMatrix::ElementBlock(4 * n);
  } catch (const std::bad_alloc&) {
    delete m;
    *error = kMsgOutOfMemory;
    return nullptr;
  }
  SparseSetThresholds(m, SparseThresholds{});
  m->needsOrdering = 1;
  return m;
}

// Starts from size 0 and complex; the matrix then grows as SparseGetElement meets new numbers. On
// failure *holder is null and the error is returned.
MessageId SparseCreate(SparseMatrix** holder, const SparseThresholds& thresholds, SparseFaultCheck faultCheck) {
  MessageId error = 0;
  *holder = SparseCreateMatrix(0, 1, &error);
  if (*holder) {
    SparseSetThresholds(*holder, thresholds);
    (*holder)->faultCheck = faultCheck;
  }
  return error;
}

void SparseSetThresholds(SparseMatrix* m, const SparseThresholds& thresholds) {
  // A relative threshold outside (0, 1] would make every ratio test meaningless.
  const double relative = thresholds.relative;
  // The test is written so that a NaN fails it too and gets the default. 1.0 is kept, while 0 and
  // 1.5 become 1e-3. The absolute threshold is taken as given.
  m->relativeThreshold = (relative > 0.0 && relative <= 1.0) ? relative : 1e-3;
  m->absoluteThreshold = thresholds.absolute;
}

void SparseDestroy(SparseMatrix* matrix) { delete matrix; }

// A null matrix, as a failed creation leaves it, reads as out of memory.
MessageId SparseError(const SparseMatrix* matrix) { return matrix ? matrix->error : kMsgOutOfMemory; }

// True for number 0 as well, since ground is mapped at creation. Numbers beyond the map, or still
// at -1, are absent.
bool SparseHasEquation(const SparseMatrix* m, int number) {
  // An external number gets its internal row and column together (NumberExternal).
  return number >= 0 && number < static_cast<int>(m->externalToInternalRow.size()) &&
         m->externalToInternalRow[number] >= 0;
}

bool SparseHasEquations(SparseMatrix* m, int count) {
  // Numbers are only ever given, together with a new element: a count that held stays
  // true until the matrix has more elements.
  if (count <= m->equationsPresent && m->elementCount == m->equationsPresentElements) return true;
  // Only a full success is remembered. If 10 was found present with 40 elements, a later question
  // about 8 is answered at once while the element count is still 40.
  for (int i = 1; i <= count; ++i)
    if (!SparseHasEquation(m, i)) return false;
  m->equationsPresent = count;
  m->equationsPresentElements = m->elementCount;
  return true;
}

int SparseElementCount(const SparseMatrix* m) { return m->elementCount; }
int SparseFillinCount(const SparseMatrix* m) { return m->fillinCount; }

// Lists the elements column by column in internal order but with external numbers. The entries
// point at the values inside the matrix and are no copies, so they must not outlive it.
std::vector<SparseEntry> SparseEntries(const SparseMatrix* m) {
  WriteBackKeptFactors(m);
  // The fill-ins' elements change how the matrix is stored, not what it holds.
  AttachFillins(const_cast<SparseMatrix*>(m));
  std::vector<SparseEntry> entries;
  entries.reserve(static_cast<std::size_t>(m->elementCount));
  for (int c = 1; c <= m->size; ++c)
    for (const SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn)
      entries.push_back({m->internalToExternalRow[e->row], m->internalToExternalColumn[c], &e->real});
  return entries;
}

// Finds or creates the element for a pair of external numbers and returns the address of its real
// part. Elements are linked and relabelled but not moved, so the caller can keep the address and
// stamp through it again after SparseClear.
double* SparseGetElement(SparseMatrix* m, int row, int column) {
  WriteBackKeptFactors(m);
  // Whoever asks for an element may stamp into it: the kept factors no longer tell.
  m->kept.valid = false;
  m->kept.Forget();
  // Stamps into the ground row or column land in one shared element that is in no list, so callers
  // need not test for ground.
  if (row == 0 || column == 0) return &m->groundElement.real;
  if (row < 0 || column < 0) {
    m->error = kMsgOutOfMemory;
    return nullptr;
  }
  // The maps must cover both numbers before NumberExternal indexes them. For a first call with (3,
  // 5), external 3 becomes 1, external 5 becomes 2, and the element is created at internal (1, 2).
  if (!GrowExternalMaps(m, std::max(row, column))) return nullptr;
  if (!NumberExternal(m, row, true) || !NumberExternal(m, column, false)) return nullptr;
  int r = m->externalToInternalRow[row];
  int c = m->externalToInternalColumn[column];
  SparseElement* e = FindOrCreate(m, r, c, true, false);
  return e ? &e->real : nullptr;
}

// Zeroes the values but keeps elements, lists, numbering and pivot order, so the same structure
// can be stamped again. It walks the blocks rather than the lists, which reaches fill-ins as well.
// It also resets the error.
void SparseClear(SparseMatrix* m) {
  // Imaginary parts are also cleared on the first clear after a switch from complex to real;
  // otherwise old ones would remain. previousWasComplex is updated below, so later real clears
  // skip them.
  bool both = m->isComplex || m->previousWasComplex;
  auto clearBlock = [both](SparseMatrix::ElementBlock& block) {
    for (int i = 0; i < block.used; ++i) {
      block.elements[i].real = 0.0;
      if (both) block.elements[i].imaginary = 0.0;
    }
  };
  for (auto& block : m->elementBlocks) clearBlock(block);
  clearBlock(m->fillinReserve);
  m->groundElement.real = m->groundElement.imaginary = 0.0;
  m->error = 0;
  m->factored = 0;
  m->previousWasComplex = m->isComplex;
  m->compact.valuesCurrent = false;
  m->compact.elementsHoldInputs = false;
  m->compact.detachedZero = true;
}

// Gives columns without a diagonal element one by swapping twin columns, as the branch equation of
// a voltage source in MNA needs. Columns with exactly one pair are swapped at once. Those with
// several wait, because other swaps may settle their choice.
MessageId SparsePreorder(SparseMatrix* m) {
  m->kept.valid = false;
  // A swap relabels elements through the column lists only; row lists that already exist would no
  // longer be in column order.
  if (m->rowsLinked) return SparseError(m);
  int start = 1;
  // Every pass either swaps or ends; the bound only guards against a cycle of swaps on a
  // malformed matrix.
  for (int pass = 0; pass <= m->size + 1; ++pass) {
    bool anotherPass = false, swapped = false;
    SparseElement *twin1 = nullptr, *twin2 = nullptr;
    for (int j = start; j <= m->size; ++j) {
      if (m->diagonal[j]) continue;
      int twins = CountTwins(m, j, &twin1, &twin2);
      if (twins == 1) {
        SwapTwinColumns(m, j, twin1, twin2);
        swapped = true;
      } else if (twins > 1 && !anotherPass) {
        anotherPass = true;
        // Columns before the first undecided one are not visited again by the next pass.
        start = j;
      }
    }
    if (!anotherPass) break;
    // Reached without a swap, this pass was stuck on ambiguous columns. One of them is swapped
    // using its first pair, and the next pass counts again with the changed columns.
    for (int j = start; !swapped && j <= m->size; ++j) {
      if (m->diagonal[j]) continue;
      if (CountTwins(m, j, &twin1, &twin2) > 0) {
        SwapTwinColumns(m, j, twin1, twin2);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  return SparseError(m);
}

// Adds to existing diagonal elements only and creates none. The change is made in the stored
// values, so calling it twice adds twice.
void SparseAddGmin(SparseMatrix* m, double value) {
  if (value == 0.0) return;
  for (int i = m->size; i >= 1; --i)
    if (m->diagonal[i]) m->diagonal[i]->real += value;
}

MessageId SparseFactorWithGmin(SparseMatrix* m, double gmin) {
  // The write-back comes before gmin is added, because the addition works on the elements' own
  // values. isComplex must be set before SparseLUFactor, which chooses its path by it.
  WriteBackKeptFactors(m);
  m->isComplex = 0;
  SparseAddGmin(m, gmin);
  m->kept.pendingGmin = gmin;
  return SparseLUFactor(m);
}

MessageId SparseFactor(SparseMatrix* m) {
  WriteBackKeptFactors(m);
  m->isComplex = 1;
  return SparseLUFactor(m);
}

// Factors with the present pivot order, or finds an order first when needsOrdering is set. Only a
// real factorization can leave kept factors for reuse; a complex one invalidates them.
MessageId SparseLUFactor(SparseMatrix* m) {
  WriteBackKeptFactors(m);
  SparseMatrix::KeptFactors& kept = m->kept;
  // An ordering started here keeps the matrix's relative threshold and, as the classic
  // factor call does, tests no absolute one (0).
  if (m->needsOrdering) {
    if (!FillinsAttached(m)) return m->error;
    if (m->isComplex) kept.Forget();
    else CaptureFactorInput(m);
    MessageId r = SparseOrderAndFactor(m, 0.0, 0.0, true);
    // The kept factors count as valid only when the factorization succeeded, its input was
    // captured and the compact values are current. Failing any of these, a later call must not
    // take them for its result.
    kept.valid = r == 0 && !m->isComplex && kept.Captured() && m->compact.valuesCurrent;
    return r;
  }
  if (!m->partitioned) DecidePartition(m);
  if (m->isComplex) {
    kept.valid = false;
    return FactorComplexInOrder(m);
  }
  // When the kept factors can serve again, the elimination is skipped and success returned.
  if (ReuseKeptFactors(m)) return 0;
  MessageId r = FactorRealInOrder(m);
  kept.valid = r == 0 && kept.Captured() && m->compact.valuesCurrent;
  return r;
}

// Tells whether real factors stand in the compact form that SparseSolve would use. False for a
// null matrix, after an error, and for complex factors.
bool SparseFactorsCurrent(const SparseMatrix* m) {
  return m && m->factored && m->error == 0 && !m->isComplex && m->compact.valuesCurrent && !m->compact.complex &&
         !g_factorOnElements;
}

long long SparseFactorReuses(const SparseMatrix* m) { return m ? m->kept.reuses : 0; }

// Solves with the present factors. rhs and solution are indexed by external number, complex ones
// as pairs at 2k and 2k + 1. Without factors or a large enough work vector it returns and leaves
// solution untouched.
void SparseSolve(SparseMatrix* m, const double* rhs, double* solution) {
  const int n = m->size;
  if (!m->factored || static_cast<int>(m->workVector.size()) < 2 * (n + 1)) return;
  double* w = m->workVector.data();
  // The compact solver is used only if the compact values are current and of the matrix's present
  // kind, real or complex. Otherwise the elements' lists are walked, which needs written-back
  // factors and attached fill-ins.
  if (m->compact.valuesCurrent && m->compact.complex == (m->isComplex != 0) && !g_factorOnElements) {
    if (m->isComplex) SolveComplexCompact(m, rhs, solution);
    else SolveRealCompact(m, rhs, solution);
    return;
  }
  WriteBackKeptFactors(m);
  if (!FillinsAttached(m)) return;
  if (!m->isComplex) {
    // The right-hand side is read through the row map and the result written through the column
    // map; after twin swaps the two differ.
    for (int k = 1; k <= n; ++k) w[k] = rhs[m->internalToExternalRow[k]];
    for (int k = 1; k <= n; ++k) {
      double t = w[k];
      if (std::fabs(t) <= 1e-100) continue;
      // The diagonal holds the reciprocal of the pivot, so the step multiplies: a pivot of 4 is
      // stored as 0.25 and turns 8 into 2. An element of 3 below it then takes 6 from its row. A
      // diagonal of at most 1e-100 in magnitude yields 0.
      double d = m->diagonal[k]->real;
      t = std::fabs(d) > 1e-100 ? t * d : 0.0;
      w[k] = t;
      if (std::fabs(t) <= 1e-100) continue;
      for (SparseElement* l = m->diagonal[k]->nextInColumn; l; l = l->nextInColumn)
        if (std::fabs(l->real) > 1e-100) w[l->row] -= t * l->real;
    }
    // Back substitution divides by nothing, as the upper factor has an implied unit diagonal.
    // Going from n down, w[u->column] is already final for the columns right of the diagonal.
    for (int k = n; k >= 1; --k) {
      double t = w[k];
      for (SparseElement* u = m->diagonal[k]->nextInRow; u; u = u->nextInRow) {
        double x = w[u->column];
        if (std::fabs(x) > 1e-100 && std::fabs(u->real) > 1e-100) t -= x * u->real;
      }
      w[k] = t;
    }
    for (int k = 1; k <= n; ++k) solution[m->internalToExternalColumn[k]] = w[k];
    return;
  }
  for (int k = 1; k <= n; ++k) {
    int ext = m->internalToExternalRow[k];
    w[2 * k] = rhs[2 * ext];
    w[2 * k + 1] = rhs[2 * ext + 1];
  }
  for (int k = 1; k <= n; ++k) {
    double tr = w[2 * k], ti = w[2 * k + 1];
    // The complex path skips exact zeros only, without the 1e-100 cut-off of the real one.
    if (tr == 0.0 && ti == 0.0) continue;
    const SparseElement* d = m->diagonal[k];
    // Complex product with the stored reciprocal. A pivot of 2i is stored as -0.5i; with a
    // right-hand side of 4 this gives nr = 0 and ni = -2, that is 4 / 2i.
    double nr = tr * d->real - ti * d->imaginary;
    double ni = tr * d->imaginary + ti * d->real;
    w[2 * k] = nr;
    w[2 * k + 1] = ni;
    for (SparseElement* l = d->nextInColumn; l; l = l->nextInColumn) {
      w[2 * l->row] -= nr * l->real - ni * l->imaginary;
      w[2 * l->row + 1] -= nr * l->imaginary + ni * l->real;
    }
  }
  for (int k = n; k >= 1; --k) {
    double tr = w[2 * k], ti = w[2 * k + 1];
    for (SparseElement* u = m->diagonal[k]->nextInRow; u; u = u->nextInRow) {
      double xr = w[2 * u->column], xi = w[2 * u->column + 1];
      tr -= xr * u->real - xi * u->imaginary;
      ti -= xr * u->imaginary + xi * u->real;
    }
    w[2 * k] = tr;
    w[2 * k + 1] = ti;
  }
  for (int k = 1; k <= n; ++k) {
    int ext = m->internalToExternalColumn[k];
    solution[2 * ext] = w[2 * k];
    solution[2 * ext + 1] = w[2 * k + 1];
  }
}

}  // namespace qv

namespace qv::sparse_detail {

// Counting sorts by row and by column, then one pass per direction to link the lists.
MessageId RebuildSortedLists(SparseMatrix* m) {
  // Every used slot of the blocks counts as an element, so each must carry a row and column in the
  // matrix's range. Time is linear in elements plus size. If the work arrays cannot be allocated,
  // the lists are still untouched.
  const int n = m->size;
  std::vector<SparseElement*> all, byColumn;
  std::vector<int> start;
  try {
    all.reserve(m->elementCount);
    byColumn.resize(m->elementCount);
    start.assign(n + 2, 0);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  auto collect = [&all](SparseMatrix::ElementBlock& block) {
    for (int i = 0; i < block.used; ++i) all.push_back(&block.elements[i]);
  };
  for (auto& block : m->elementBlocks) collect(block);
  collect(m->fillinReserve);
  // elementCount was only the estimate for the allocation; the bucket passes need a target exactly
  // as long as the collected list.
  if (all.size() != byColumn.size()) byColumn.resize(all.size());
  // Sorted by (row, column): bucket by column first, then stably by row.
  auto bucket = [&](std::vector<SparseElement*>& from, std::vector<SparseElement*>& to, bool byRow) {
    std::fill(start.begin(), start.end(), 0);
    for (SparseElement* e : from) ++start[(byRow ? e->row : e->column) + 1];
    // After the sums, start[k] is the number of elements with a smaller key, hence the first slot
    // of k. Keys 1, 3, 1 give start[1] = 0 and start[3] = 2.
    for (int i = 1; i <= n + 1; ++i) start[i] += start[i - 1];
    // Elements are placed in the order they come, which keeps the sort stable; the later passes
    // rely on this to preserve the order of the earlier one.
    for (SparseElement* e : from) to[start[byRow ? e->row : e->column]++] = e;
  };
  bucket(all, byColumn, false);
  bucket(byColumn, all, true);  // all: by row, then column
  // Pushing onto the front from the back leaves every list in ascending order.
  for (int i = 1; i <= n; ++i) m->firstInRow[i] = nullptr;
  for (auto e = all.rbegin(); e != all.rend(); ++e) {
    (*e)->nextInRow = m->firstInRow[(*e)->row];
    m->firstInRow[(*e)->row] = *e;
  }
  // The input is sorted by row and then column, so a stable pass by column leaves each column's
  // elements in row order. byColumn is reused as the target, as its first contents are no longer
  // needed.
  bucket(all, byColumn, false);  // by column, then row
  for (int i = 1; i <= n; ++i) m->firstInColumn[i] = nullptr;
  for (auto e = byColumn.rbegin(); e != byColumn.rend(); ++e) {
    (*e)->nextInColumn = m->firstInColumn[(*e)->column];
    m->firstInColumn[(*e)->column] = *e;
  }
  return 0;
}

}  // namespace qv::sparse_detail
