#pragma once
// The physical constants and numerical limits of the BSIM3 version 3.2 equations, as the
// published model writes them (the oxide permittivity kOxidePermittivity is the noise
// list's, the same 3.453133e-11 F/m).
#include "solver/noise_sources.h"

namespace qv {

inline constexpr double kSiliconPermittivity3 = 1.03594e-10;     // F/m
inline constexpr double kBsim3Charge = 1.60219e-19;              // C
// The noise model's q is the simulator's own elementary charge (the device models'), not
// the equations' rounded one.
inline constexpr double kBsim3NoiseCharge = 1.6021918e-19;  // C
inline constexpr double kBsim3BoltzmannOverCharge = 8.617087e-5;  // V/K, thermal voltages of the equations
inline constexpr double kJunctionBoltzmannOverCharge = 8.617086918058125e-5;  // V/K, junction limiting
inline constexpr double kPi = 3.141592654;
inline constexpr double kMaxExp = 5.834617425e14;
inline constexpr double kMinExp = 1.713908431e-15;
inline constexpr double kExpThreshold = 34.0;
inline constexpr double kNqsScaling = 1e-9;  // the charge deficit is solved scaled by 1e9

}  // namespace qv
