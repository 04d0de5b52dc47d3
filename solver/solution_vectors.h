#pragma once
// Whole-vector operations on the solution-sized vectors. Each holds room for an AC run's
// complex pairs (2 (N + 1) doubles), but operating points, DC sweeps and transients use
// only the real entries at the front: their copies move those alone, and zeroing hands
// whole zero pages back to the system, so a large circuit's real run never holds memory
// for the complex halves (six vectors of a 100 000-node circuit: 4.8 MB).
#include <cstddef>
#include <vector>

namespace qv {

// The entries a real solve uses: ground, the equations and the spare slots after them
// (the larger of the compile's N + 3 and the solver's own sizing), at most the vector.
std::size_t RealSolutionLength(const std::vector<double>& vector);
// Copies the real entries of `from` over those of `to` (the rest of `to` is left); a
// vector of another size becomes a copy of `from`.
void CopyRealSolution(const std::vector<double>& from, std::vector<double>& to);
// Sets every entry to zero, complex halves included.
void ZeroSolutionVector(std::vector<double>& vector);

}  // namespace qv
