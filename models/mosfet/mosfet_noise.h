#pragma once
// The noise sources of the MOSFETs of levels 1 to 3 (the NLEV noise equations) and of
// BSIM3.
namespace qv {

struct Mosfet;

// The NLEV flicker power K P / f^e of one device (NLEV 0 to 3): the area Leff^2 or
// Weff Leff, the numerator |id|^AF or gm^2, the exponent 1 or AF; 0 without KF, Cox or
// area.
double NlevFlickerNoise(int nlev, double kf, double af, double cox, double weff, double leff, double id, double gm,
                        double f);

// The sources of one BSIM3 instance (bsim3_noise.cpp).
void AddBsim3NoiseSources(const Mosfet& d, double f);

// Registers the MOSFET noise routine with the solver's noise list (program start).
void InstallMosfetNoise();

}  // namespace qv
