#pragma once
// BSIM4 MOSFETs (DeviceKind Bsim4Mosfet): the model check that fills the model's and the
// instance's defaults and gives the instance its internal nodes, the matrix set-up, and
// the geometry rules of the junctions and of the source and drain diffusion resistances.
#include <string>

#include "core/message_id.h"
#include "devices/bsim4_records.h"

namespace qv {

// What the model check needs from its caller: at build time the circuit's node count (a
// new internal node takes the next number), names for the warning text and the nominal
// temperature (the TNOM option).
struct Bsim4CheckContext {
  int* nodeCount = nullptr;  // build only
  std::string partName;
  std::string modelName;
  double nominalTemperature = 27.0;  // degrees C
  bool acNoise = false;              // an AC noise analysis is set up
};

// The model check of one instance: build 1 from the builder (internal nodes, and one
// warning report for the instance), 0 from the temperature update (unit conversion and
// polarity first; warnings are dropped). Always 0.
MessageId CheckBsim4Model(Bsim4Mosfet& d, int build, const Bsim4CheckContext& context);

// ---- Temperature set-up ----
// Every instance at the run temperature (degrees C): the model check, the temperature,
// size and parasitic values, then the instance checks. 0, or 15055 after the message of
// a size that is not positive or of a fatal check.
MessageId SetUpBsim4Instances(double runTemperature);
MessageId SetUpBsim4Instance(Bsim4Mosfet& d, double runTemperature);
// The checks of an instance's values: one report of its warnings and fatal lines; 15055
// when a fatal line applied. With PARAMCHK 1 some values are corrected.
MessageId CheckBsim4Instance(Bsim4Mosfet& d, const std::string& partName, const std::string& modelName);
// Writes a text into the numeric output when it is open (the model's notes of a run).
void WriteBsim4NumericOutputText(const std::string& text);

// The instance's MIN as the integer the geometry rules read (the VALUE's or a stepped
// value, truncated).
inline int MinFlag(const Bsim4Mosfet& d) { return static_cast<int>(d.min); }

// ---- Junctions ----
// One junction's saturation current and limits (the temperature set-up's values).
struct Bsim4JunctionSide {
  double satCurrent, nvtm, bv, xjbv, xExpBV, vjmFwd, ivjmFwd, slpFwd, vjmRev, ivjmRev, slpRev;
};
struct Bsim4JunctionCurrent {
  double current, conductance;
};
Bsim4JunctionCurrent Bsim4Junction(const Bsim4JunctionSide& side, int diomod, double v, double gmin);
// The trap-assisted tunnelling and recombination current of one junction in reverse bias
// (bottom, sidewall and gate-edge parts), from the bulk into the source or drain: each
// part's reverse saturation current at temperature, its emission voltage (the thermal
// voltage at TNOM times its NJTS at temperature) and its VTS voltage.
struct Bsim4TrapAssistedSide {
  double revSatCurrent[3], nvtm[3], vts[3];
};
Bsim4JunctionCurrent Bsim4TrapAssistedCurrent(const Bsim4TrapAssistedSide& side, double v);

// ---- Load ----
// The load routine of the kind: currents (with the gate tunnelling currents), the charges
// of every CAPMOD and their conductances, the gate, body and source/drain resistance
// networks, and the NQS channel of TRNQSMOD and ACNQSMOD.
MessageId LoadBsim4Devices();
// True when the present solution ends the time point without another load: no instance
// limited its voltages in the last load, and each one's drain, bulk and tunnelling
// currents predicted at the solution from its last linearization agree with those it
// computed. RDSMOD and TRNQSMOD instances always ask for the load.
bool Bsim4SolvedPointConverged();
// An accepted time point: the earlier voltages take the previous ones, the previous the
// present ones.
void AcceptBsim4Point();
// Which of the states past the first three take part in the time-step control: the
// junction charges (5, 6) of the body network and the mid gate's charge (7, RGATEMOD 3).
unsigned Bsim4TestedStates(const DeviceInstance* instance);
// The AC load: the small-signal conductances and capacitances of the operating point
// (powerPass 0), or the terminal currents and powers after the solve (powerPass 1).
MessageId LoadBsim4AcDevices(int powerPass);

// ---- Matrix set-up ----
// The elements of one instance in the load's stamping order, by its modes: the gate block
// by rgateMod, the external resistance block (RDSMOD not 0), the 34 main elements, the
// body block (rbodyMod not 0) and the charge-node block (trnqsMod 1).
enum Bsim4Terminal : int { kB4G, kB4D, kB4S, kB4B, kB4Gp, kB4Dp, kB4Sp, kB4Bp, kB4Gm, kB4Db, kB4Sb, kB4Q };
struct Bsim4Element {
  Bsim4Terminal row, column;
};
inline constexpr int kBsim4MaxElements = 82;
// Fills elements (room for kBsim4MaxElements) and returns their number.
int Bsim4ElementList(int rgateMod, bool rdsMod, bool rbodyMod, bool trnqsMod, Bsim4Element* elements);
int Bsim4Node(const Bsim4Mosfet& d, Bsim4Terminal terminal);
// The set-up routine of the kind: every instance's elements; 0 or the first failure.
MessageId SetUpBsim4Devices();

// ---- Geometry ----
struct Bsim4FingerCount {
  double drainInterior, drainEnd, sourceInterior, sourceEnd;
};
Bsim4FingerCount Bsim4FingerCounts(double nf, int min);
// Perimeters and areas of the source and drain junctions; an unknown GEO is reported and
// leaves the outputs as they were.
void Bsim4JunctionGeometry(int min, double nf, int geo, double weffCJ, double dmcg, double dmci, double dmdg,
                           double* ps, double* pd, double* as, double* ad);
// The diffusion resistance of one side (side 1 source, 0 drain); part is the subject of
// its warnings.
double Bsim4RdseffGeo(const void* part, double nf, int geo, int rgeo, int min, double weffCJ, double rsh,
                      double dmcg, double dmci, double dmdg, int side);
double Bsim4EndResistanceIsolated(const void* part, double weffCJ, double rsh, double dmcg, double dmci,
                                  double nuEnd, int rgeo, int side, double previous);
double Bsim4EndResistanceShared(const void* part, double weffCJ, double rsh, double dmcg, double nuEnd, int rgeo,
                                int side, double previous);
// The junction voltage at which the diode current reaches ijth.
double Bsim4DiodeLimitVoltage(double nvtm, double ijth, double isb, double xExpBV);

}  // namespace qv
