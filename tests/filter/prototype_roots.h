#pragma once
// The poles and zeros the prototype table holds after a prototype of order n, read the
// way the stage writers read it: slots 1..n/2 one pole of each pair (with its zero pair),
// slot n/2 + 1 the real pole of an odd order.
#include <complex>
#include <vector>

#include "filter/prototype_table.h"

namespace qv::test {

struct PrototypeRoots {
  std::vector<std::complex<double>> poles, zeros;
};

inline PrototypeRoots ReadPrototypeRoots(int n) {
  const PrototypeTable& t = Prototype();
  PrototypeRoots roots;
  const int m = n / 2;
  for (int k = 1; k <= m; ++k) {
    roots.poles.emplace_back(-t.poleRe[k], t.poleIm[k]);
    roots.poles.emplace_back(-t.poleRe[k], -t.poleIm[k]);
    if (t.zeroSq[k] != 0) {
      roots.zeros.emplace_back(0, std::sqrt(t.zeroSq[k]));
      roots.zeros.emplace_back(0, -std::sqrt(t.zeroSq[k]));
    }
  }
  if (n % 2 == 1) roots.poles.emplace_back(-t.poleRe[m + 1], 0);
  return roots;
}

// The largest relative distance between the roots of `reference` and their nearest
// unmatched counterparts in `computed`; infinity when the counts differ.
inline double LargestRelativeDistance(const std::vector<std::complex<double>>& reference,
                                      std::vector<std::complex<double>> computed) {
  if (reference.size() != computed.size()) return HUGE_VAL;
  double worst = 0;
  for (const std::complex<double>& r : reference) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < computed.size(); ++i)
      if (std::abs(computed[i] - r) < std::abs(computed[best] - r)) best = i;
    worst = std::max(worst, std::abs(computed[best] - r) / std::abs(r));
    computed.erase(computed.begin() + static_cast<long>(best));
  }
  return worst;
}

}  // namespace qv::test
