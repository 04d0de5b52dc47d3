#pragma once
// The constants the noise expectations are computed with: the simulator's Boltzmann
// constant and its default temperature (27 C) in kelvin.

namespace qv {

inline constexpr double kBoltzmann = 1.3806226e-23;
inline constexpr double kKelvin = 300.15;

}  // namespace qv
