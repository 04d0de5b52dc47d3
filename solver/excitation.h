#pragma once
// Right-hand sides of the small-signal calculations: the unit excitation of a source or a
// test current, as (equation, value) entries.
#include <vector>

namespace qv {

// One entry of a right-hand side: an equation (node or branch number) and its value.
struct Excitation {
  int equation = 0;
  double value = 0.0;
};

// A voltage source's branch equation; a current source's two nodes (its current leaves
// the plus node through the source); a test current pushed into node a, drawn out of b.
inline std::vector<Excitation> VoltageSourceExcitation(int branch) { return {{branch, 1.0}}; }
inline std::vector<Excitation> CurrentSourceExcitation(int plus, int minus) { return {{plus, -1.0}, {minus, 1.0}}; }
inline std::vector<Excitation> CurrentInjection(int a, int b) { return {{a, 1.0}, {b, -1.0}}; }

}  // namespace qv
