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
template <class Visit>
void ForEachElement(SparseMatrix* m, Visit visit) {
  for (auto& block : m->elementBlocks)
    for (int i = 0; i < block.used; ++i) visit(&block.elements[i]);
  for (int i = 0; i < m->fillinReserve.used; ++i) visit(&m->fillinReserve.elements[i]);
}
}  // namespace

void CaptureFactorInput(SparseMatrix* m) {
  SparseMatrix::KeptFactors& k = m->kept;
  k.valid = false;
  k.elements.clear();
  k.inputs.clear();
  try {
    // Sized once: grown by doubling, the two lists of a large matrix would hold up to
    // twice the room they use for the rest of the run.
    std::size_t count = static_cast<std::size_t>(m->fillinReserve.used);
    for (const auto& block : m->elementBlocks) count += static_cast<std::size_t>(block.used);
    k.elements.reserve(count);
    k.inputs.reserve(count);
    ForEachElement(m, [&](SparseElement* e) {
      k.elements.push_back(e);
      k.inputs.push_back(e->real);
    });
  } catch (const std::bad_alloc&) {
    k.elements.clear();
    k.inputs.clear();
    return;
  }
  k.gmin = k.pendingGmin;
}

bool FactorInputUnchanged(SparseMatrix* m) {
  SparseMatrix::KeptFactors& k = m->kept;
  if (k.elements.empty()) return false;
  // One pass compares and keeps the present values for the next call. Bits, not
  // numbers: -0 and 0 factor alike but are not the same input.
  std::uint64_t differs = std::bit_cast<std::uint64_t>(k.gmin) ^ std::bit_cast<std::uint64_t>(k.pendingGmin);
  k.gmin = k.pendingGmin;
  SparseElement* const* elements = k.elements.data();
  double* inputs = k.inputs.data();
  const std::size_t n = k.elements.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double value = elements[i]->real;
    differs |= std::bit_cast<std::uint64_t>(value) ^ std::bit_cast<std::uint64_t>(inputs[i]);
    inputs[i] = value;
  }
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
