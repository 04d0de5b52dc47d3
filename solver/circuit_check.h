#pragma once
// A check of the compiled circuit that files of run data carry (the state-variables file,
// the saved analysis data), so a file only loads into the circuit that wrote it: an FNV-1a
// hash of the equation, vector and charge-state counts, the node names and the device
// count of every kind.
#include <cstdint>

namespace qv {

std::uint64_t CircuitIdentityHash();

// The four bytes before the hash in a file.
inline constexpr char kCircuitCheckTag[4] = {'Q', 'V', 'C', 'K'};

}  // namespace qv
