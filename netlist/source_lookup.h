#pragma once
// The independent source a small-signal calculation names (the transfer function's input,
// the noise input): a part of the current circuit whose electrical type is a source, with
// the unknowns its excitation enters.
#include <string>
#include <vector>

#include "solver/excitation.h"

namespace qv {

struct DeviceInstance;

struct IndependentSource {
  bool found = false;
  bool current = false;     // a current source (ISpice, NFI); otherwise a voltage source
  std::string name;         // the part's name as the circuit writes it
  int electricalType = -1;  // 11 ISpice, 13 pulse, 16 user, 17 sine, 30 VSpice, 35 NFI, 37 NFV
  int branch = 0;           // a voltage source's branch equation
  int plus = 0, minus = 0;  // its nodes
  double level = 0.0;       // the DC level of the operating point
  DeviceInstance* device = nullptr;

  // The unit excitation of the source in the small-signal system.
  std::vector<Excitation> UnitExcitation() const;
};

// The source of that name (top level first, then any scope); found is false when no part
// has the name, when its type is no independent source, or when its device was not built.
IndependentSource FindIndependentSource(const std::string& name);

}  // namespace qv
