#pragma once
// The BSIM1 (level 4) and BSIM2 (level 5) MOSFETs of the Mosfet kind: the instance
// set-up before each run, the intrinsic device routines, the matrix set-up and load, the
// accepted-point history and the AC stamps. The intrinsic routines are the published
// Berkeley models in their SPICE 3 form; their conductances and capacitances are the exact
// derivatives of the current and charges they compute (Dual numbers).
#include "core/message_id.h"
#include "devices/bsim12_records.h"

namespace qv {

struct Mosfet;

inline bool IsBsim12(int level) { return level == 4 || level == 5; }

// What one intrinsic computation returns (n-channel sense, vds at or above 0). The
// routine writes every field (the charges 0 when they are not asked for), so the record
// has no initializers to clear on every call.
struct Bsim12Output {
  double cdrain, gm, gds, gmbs;
  double qgate, qbulk, qdrain;
  Bsim12Capacitances caps;
  double von, vdsat;
  int region;
};

// Inputs that do not come from the size parameters.
struct Bsim1Inputs {
  double vdd = 0.0;    // VDD of the mobility interpolation
  double xpart = 0.0;  // charge partition: 0/100 at or above 1, 40/60 below
  double vtm = 0.0;    // thermal voltage of the subthreshold current
  double wlCox = 0.0;  // gate capacitance Cox W L, F
  double leffMicron = 1.0;
};
// bulk: the terms of the bulk voltage kept between computations (null: computed afresh;
// the results are the same to the last bit either way).
Bsim12Output ComputeBsim1(double vds, double vbs, double vgs, const Bsim1SizeParams& p, const Bsim1Inputs& in,
                          bool chargesNeeded, Bsim1BulkTerms* bulk = nullptr);

// Inputs of the BSIM2 routine that do not come from the size parameters.
struct Bsim2Inputs {
  double vtm = 0.0;    // thermal voltage of the model (8.625e-5 T)
  double vdd = 0.0;    // VDD of the drain-dependent mobility
  double vdsMax = 0.0, vgsMax = 0.0, vbsMin = 0.0;  // 2 VDD, 2 VGG, 2 VBB: the bias range
  double xpart = 0.0;  // partition flag: 2 or more no charges; -2 to -24 a value in place of the current
};
// bulk: the terms of the bulk voltage kept between computations (null: computed afresh;
// the results are the same to the last bit either way).
Bsim12Output ComputeBsim2(double vds, double vbs, double vgs, const Bsim2SizeParams& p, const Bsim2Inputs& in,
                          bool chargesNeeded, Bsim2BulkTerms* bulk = nullptr);
// What the BSIM2 routine returns in place of the drain current for a partition flag of
// -2 to -24 (a conductance, or a charge or capacitance in pico units); `current` otherwise.
double Bsim2ReturnedValue(int flag, double current, const Bsim12Output& out);

// Instance set-up of each level at the run temperature (registered temperature steps).
MessageId SetUpBsim12Instances(double runTemperature);
MessageId SetUpBsim12Devices();
MessageId LoadBsim12Devices();
// The accepted point of a BSIM1/BSIM2 instance becomes its history.
void AcceptBsim12Point(Mosfet& d, bool timeLoop);
// The stamp pass of one instance's AC load.
MessageId StampBsim12Ac(const Mosfet& d, double omega);
// The power pass of one instance: its four AC terminal currents and its AC powers.
void ComputeBsim12AcPowers(Mosfet& d, double omega);
// The drain-source shunt conductance of the model's RDS (0 without).
double Bsim12ShuntConductance(const double* modelValues);

}  // namespace qv
