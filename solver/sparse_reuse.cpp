// Factor reuse: a real matrix loaded with exactly the values of its last factorisation
// keeps that factorisation (a linear circuit at a repeated time step and order, or the
// Newton iterations of a linear operating point). The values compared are those of every
// element the matrix had when it was last ordered; the fill-ins made by that ordering
// start every load at zero (no device stamps into them: their positions were not asked
// for when the devices were set up, and asking for any element drops the reuse) except
// for the gmin on their diagonal, which is compared as a number.
#include <bit>
#include <cstdint>
#include <new>

#include "solver/sparse_internal.h"

namespace qv::sparse_detail {

namespace {
// Calls visit(value) for each kept element's value, in block order.
template <class Visit>
void ForEachKeptValue(SparseMatrix* m, Visit visit) {
  const SparseMatrix::KeptFactors& k = m->kept;
  for (std::size_t b = 0; b < k.blockUsed.size(); ++b) {
    SparseElement* elements = m->elementBlocks[b].elements;
    for (int i = 0, n = k.blockUsed[b]; i < n; ++i) visit(elements[i].real);
  }
  for (int i = 0; i < k.reserveUsed; ++i) visit(m->fillinReserve.elements[i].real);
}
}  // namespace

void CaptureFactorInput(SparseMatrix* m) {
  SparseMatrix::KeptFactors& k = m->kept;
  k.valid = false;
  k.Forget();
  try {
    std::size_t count = static_cast<std::size_t>(m->fillinReserve.used);
    k.blockUsed.reserve(m->elementBlocks.size());
    for (const auto& block : m->elementBlocks) {
      k.blockUsed.push_back(block.used);
      count += static_cast<std::size_t>(block.used);
    }
    k.reserveUsed = m->fillinReserve.used;
    k.inputs.reserve(count);
  } catch (const std::bad_alloc&) {
    k.Forget();
    return;
  }
  ForEachKeptValue(m, [&](double value) { k.inputs.push_back(value); });
  k.gmin = k.pendingGmin;
}

bool FactorInputUnchanged(SparseMatrix* m) {
  SparseMatrix::KeptFactors& k = m->kept;
  if (!k.Captured()) return false;
  // One pass compares and keeps the present values for the next call. Bits, not
  // numbers: -0 and 0 factor alike but are not the same input.
  std::uint64_t differs = std::bit_cast<std::uint64_t>(k.gmin) ^ std::bit_cast<std::uint64_t>(k.pendingGmin);
  k.gmin = k.pendingGmin;
  double* input = k.inputs.data();
  ForEachKeptValue(m, [&](double value) {
    differs |= std::bit_cast<std::uint64_t>(value) ^ std::bit_cast<std::uint64_t>(*input);
    *input++ = value;
  });
  return differs == 0;
}

bool ReuseKeptFactors(SparseMatrix* m) {
  SparseMatrix::CompactFactor& c = m->compact;
  const bool usable = m->kept.valid && c.built && !c.complex && !g_factorOnElements;
  // The comparison runs on every real refactorisation, so the next call knows these values.
  if (!FactorInputUnchanged(m) || !usable) return false;
  // The solve reads the compact copy; the elements take the factors only when something
  // reads them as factors (most time points clear them first).
  c.elementsHoldInputs = true;
  c.valuesCurrent = true;
  m->factored = 1;
  m->error = 0;
  ++m->kept.reuses;
  return true;
}

void WriteBackKeptFactors(const SparseMatrix* m) {
  const SparseMatrix::CompactFactor& c = m->compact;
  if (!c.elementsHoldInputs) return;
  c.elementsHoldInputs = false;
  const std::size_t count = c.elements.size();
  for (std::size_t p = 0; p < count; ++p)
    if (c.elements[p]) c.elements[p]->real = c.values[p];
  c.detachedZero = false;
}

}  // namespace qv::sparse_detail
