#pragma once
// The noise sources of the MOSFETs of levels 1 to 3 (the NLEV noise equations), of BSIM3
// and of BSIM4.
namespace qv {

struct Mosfet;

// What the NLEV noise reads of an instance of any family.
struct NlevInputs {
  double nlev, gdsnoi, kf, af, cox;  // cox per square metre
  double kelvin;
  double gm, id, vds, vdsat, vgs, von, beta;
  double leff, weff;
  bool drainVoltageForm;  // NLEV 3 follows the drain voltage (not for BSIM1/BSIM2)
};
// NLEV outside 0..3 (or not given) keeps the default law 2.
int NlevNoiseLevel(double value);
// The channel's thermal noise power of the NLEV laws.
double NlevChannelThermal(const NlevInputs& in, int nlev);

// The NLEV flicker power K P / f^e of one device (NLEV 0 to 3): the area Leff^2 or
// Weff Leff, the numerator |id|^AF or gm^2, the exponent 1 or AF; 0 without KF, Cox or
// area.
double NlevFlickerNoise(int nlev, double kf, double af, double cox, double weff, double leff, double id, double gm,
                        double f);

// The sources of one BSIM3 instance (bsim3_noise.cpp).
void AddBsim3NoiseSources(const Mosfet& d, double f);

// The sources of one BSIM4 instance at frequency f (bsim4_noise.cpp).
struct Bsim4Mosfet;
void AddBsim4NoiseSources(const Bsim4Mosfet& d, double f);

// Registers the MOSFET noise routine with the solver's noise list (program start).
void InstallMosfetNoise();

}  // namespace qv
