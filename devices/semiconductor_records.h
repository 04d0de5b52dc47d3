#pragma once
// Instance records of the junction semiconductors: diodes (DeviceKind 3) and bipolar
// transistors (6), with the slots of their model value arrays (parameters by list
// position, then the derived values the model preparation and temperature update fill).
// Plain data: the builders fill the records, the device models load them.
#include <cstdint>
#include <new>

#include "devices/bsim12_records.h"
#include "devices/bsim3_records.h"
#include "devices/device_list.h"

namespace qv {

struct Bsim12Record;

// ---- Diode model (type D) ----
enum DiodeSlot : int {
  kDioLevel = 0, kDioIs = 1, kDioN = 2, kDioIsr = 3, kDioNr = 4, kDioIkf = 5, kDioBv = 6,
  kDioIbv = 7, kDioNbv = 8, kDioIbvl = 9, kDioNbvl = 10, kDioRs = 11, kDioTt = 12, kDioCjo = 13,
  kDioVj = 14, kDioM = 15, kDioFc = 16, kDioEg = 17, kDioXti = 18, kDioTikf = 19, kDioTbv1 = 20,
  kDioTbv2 = 21, kDioTrs1 = 22, kDioTrs2 = 23, kDioKf = 24, kDioAf = 25, kDioRl = 26,
  kDioTMeasured = 27,
  // Derived: device temperature, thermal voltage there, depletion coefficients (slot 16
  // then holds FC x VJ), critical voltage.
  kDioDeviceTemperature = 31, kDioVt = 32, kDioF2 = 33, kDioF3 = 34, kDioF4 = 35, kDioVcrit = 36,
};

struct Diode {
  DeviceInstance header;
  std::int32_t anode;          // A
  std::int32_t cathode;        // K
  std::int32_t internalAnode;  // A' (the anode itself without series resistance)
  std::int32_t sequence;       // position in the list when built
  std::int32_t off;
  std::int32_t icGiven;        // the VALUE text gives IC
  double area;
  double initialVoltage;       // vd(IC)
  double vd;                   // junction voltage of the last load
  ComplexValue id;             // junction current (imaginary: the AC current)
  double idCopy;
  double gd;
  double capacitance;
};

// ---- Bipolar model (types NPN, PNP, LPNP) ----
enum BjtModelSlot : int {
  kQIs = 0, kQBf = 1, kQNf = 2, kQVaf = 3, kQIkf = 4, kQIse = 5, kQNe = 6, kQBr = 7, kQNr = 8,
  kQVar = 9, kQIkr = 10, kQIsc = 11, kQNc = 12, kQNk = 13, kQIss = 14, kQNs = 15, kQRe = 16,
  kQRb = 17, kQRbm = 18, kQIrb = 19, kQRc = 20, kQCje = 21, kQVje = 22, kQMje = 23, kQCjc = 24,
  kQVjc = 25, kQMjc = 26, kQXcjc = 27, kQCjs = 28, kQVjs = 29, kQMjs = 30, kQFc = 31, kQTf = 32,
  kQXtf = 33, kQVtf = 34, kQItf = 35, kQPtf = 36, kQTr = 37, kQEg = 38, kQXtb = 39, kQXti = 40,
  kQTre1 = 41, kQTre2 = 42, kQTrb1 = 43, kQTrb2 = 44, kQTrm1 = 45, kQTrm2 = 46, kQTrc1 = 47,
  kQTrc2 = 48, kQKf = 49, kQAf = 50, kQTMeasured = 51,
  // Derived: device temperature, Vt, base-emitter depletion coefficients (slot 31 holds
  // FC x VJE), base-collector limit and coefficients, critical voltages.
  kQDeviceTemperature = 55, kQVt = 56, kQBeF2 = 58, kQBeF3 = 59, kQBeF4 = 60, kQBcLimit = 61,
  kQBcF2 = 62, kQBcF3 = 63, kQBcF4 = 64, kQVcritBe = 65, kQVcritBc = 66,
};

struct Bjt {
  DeviceInstance header;
  std::int32_t modelType;      // NPN, PNP or LPNP row of the model type table
  std::int32_t sequence;
  std::int32_t baseInternal;   // B'
  std::int32_t emitterInternal;    // E'
  std::int32_t collectorInternal;  // C'
  std::int32_t collector;      // C
  std::int32_t base;           // B
  std::int32_t emitter;        // E
  std::int32_t substrate;      // S (0 = ground)
  std::int32_t off;
  std::int32_t icGiven;
  double polarity;             // +1 NPN, -1 PNP and LPNP
  double area;
  double icVbe, icVce;
  // Per-instance constants of the run temperature (area applied).
  double is, ise, isc, iss, irb, gRE, gRC, invIkf, invIkr, rbMin, rbRest;
  // Stored state of the last load.
  double vbe, vbc, vcs, vbx;
  double cc, cb, ccs, cbe, cbc;
  double gpi, gmu, gm, go, gx, gcs, gcsub, geqbx, geqcb;
  double qb;
  double capbe, capbc, capcs, capbx;
  ComplexValue terminalCurrents[4];  // collector, base, emitter, substrate
};

// ---- JFET model (types NJF, PJF) ----
enum JfetModelSlot : int {
  kJVto = 0, kJBeta = 1, kJLambda = 2, kJIs = 3, kJRd = 4, kJRs = 5, kJCgd = 6, kJCgs = 7, kJM = 8,
  kJPb = 9, kJFc = 10, kJVtotc = 11, kJBetatce = 12, kJXti = 13, kJTMeasured = 16,
  // Derived: device temperature, Vt, depletion coefficients (slot 10 holds FC x PB), vcrit.
  kJDeviceTemperature = 20, kJVt = 21, kJF2 = 22, kJF3 = 23, kJF4 = 24, kJVcrit = 25,
};

// ---- GaAsFET model (type GASFET) ----
enum GaasModelSlot : int {
  kGLevel = 0, kGVto = 1, kGAlpha = 2, kGBeta = 3, kGB = 4, kGLambda = 5, kGGamma = 6, kGDelta = 7,
  kGQ = 8, kGRg = 10, kGRd = 11, kGRs = 12, kGIs = 13, kGN = 14, kGM = 15, kGVbi = 16, kGCgd = 17,
  kGCgs = 18, kGCds = 19, kGFc = 20, kGVdelta = 21, kGVmax = 22, kGEg = 23, kGXti = 24, kGVtotc = 25,
  kGBetatce = 26, kGTrg1 = 27, kGTrd1 = 28, kGTrs1 = 29, kGAf = 31, kGTMeasured = 32,
  // Derived: device temperature, Vt, depletion coefficients (slot 20 holds FC x VBI), vcrit.
  kGDeviceTemperature = 36, kGVt = 37, kGF2 = 38, kGF3 = 39, kGF4 = 40, kGVcrit = 41,
};

// A JFET (DeviceKind 10) or GaAsFET (23): the same record; a JFET's internal gate is its
// gate.
struct JunctionFet {
  DeviceInstance header;
  std::int32_t gate, drain, source;
  std::int32_t gateInternal, drainInternal, sourceInternal;
  std::int32_t sequence;
  std::int32_t off;
  std::int32_t icGiven;
  double polarity;  // +1 N channel, -1 P channel
  double area;
  double icVds, icVgs;
  double vgs, vgd;
  double cd, cg, cgs, cgd;
  double ggs, ggd, gds, gm;
  double capgs, capgd, capds;
  ComplexValue terminalCurrents[3];  // gate, drain, source
};

// ---- MOSFET model of levels 1 to 3 (types NMOS, PMOS) ----
enum MosModelSlot : int {
  kMLevel = 0, kMVto = 1, kMKp = 2, kML = 3, kMW = 4, kMGamma = 5, kMPhi = 6, kMLambda = 7, kMRd = 8,
  kMRs = 9, kMCbd = 10, kMCbs = 11, kMIs = 12, kMPb = 13, kMCgso = 14, kMCgdo = 15, kMCgbo = 16,
  kMRsh = 17, kMCj = 18, kMMj = 19, kMCjsw = 20, kMMjsw = 21, kMJs = 22, kMCox = 23, kMNsub = 24,
  kMNss = 25, kMNfs = 26, kMTpg = 27, kMXj = 28, kMLd = 29, kMWd = 30, kMUo = 31, kMUcrit = 32,
  kMUexp = 33, kMUtra = 34, kMVmax = 35, kMNeff = 36, kMXqc = 37, kMKf = 38, kMAf = 39, kMFc = 40,
  kMDelta = 41, kMTheta = 42, kMEta = 43, kMKappa = 44, kMRg = 45, kMRb = 46, kMRds = 47, kMJssw = 48,
  kMN = 49, kMPbsw = 50, kMTt = 51, kMTMeasured = 54,
  // Derived by the model preparation: polarity, flat-band voltage, depletion coefficient.
  kMPolarity = 60, kMFlatBand = 61, kMDepletion = 62,
};

// The per-instance values of the level 1-3 load (Meyer halves, junction coefficients,
// temperature values).
struct Level123Params {
  double capgsHalf, capgsHalfPrevious, capgdHalf, capgdHalfPrevious, capgbHalf, capgbHalfPrevious;
  double f2d, f3d, f4d, f2s, f3s, f4s;
  double tDepCap, tVbi, tPhi, oxideCap, beta;
  double tPb, vt, tKp, tUo;
};

// A MOSFET's AC terminal currents of the power pass, each into the device. Only an AC
// analysis and the expressions that read a pin's AC current use them, so they are a record
// of their own, made on first use: the transient and DC runs of a large circuit carry none.
struct MosfetAcCurrents {
  ComplexValue gate, drain, source, bulk;
};

// A MOSFET of levels 1 to 3 or BSIM3 (DeviceKind 7).
struct Mosfet {
  DeviceInstance header;
  std::int32_t gateNode, drainNode, sourceNode, bulkNode;
  std::int32_t gatePrimeNode, drainPrimeNode, sourcePrimeNode, bulkPrimeNode;
  std::int32_t extraNode;  // BSIM3: the charge-deficit node of the non-quasi-static model (0 without)
  std::int32_t level;
  std::int32_t sequence;
  std::int32_t off;
  std::int32_t icGiven;
  std::int32_t reversalCount;
  std::uint32_t elementMask;  // which of the 32 load elements the set-up made (bit i: element i + 1)
  double m, l, w, ad, as, pd, ps, nrd, nrs, nrb, nrg;
  double icVds, icVgs, icVbs;
  double drainConductance, sourceConductance, gateConductance, bulkConductance;
  double effectiveLength, effectiveWidth, tVto;
  double vcritSource, vcritDrain;
  double czbd, czbs, czbdsw, czbssw, junctionNVt, sourceSatCurrent, drainSatCurrent;
  double gateSourceOverlapCap, gateDrainOverlapCap, gateBulkOverlapCap;
  double mode;
  double vbs, vgs, vds, vbd;
  double vgs1, vbs1, vds1, vbs2, vgs2, vds2;
  double von, vdsat;
  double cd, cbs, cbd;
  double gm, gds, gmbs, gbd, gbs;
  double capgs, capgd, capgb, capbd, capbs;
  double gateCurrent, drainCurrent, sourceCurrent, bulkCurrent;
  MosfetAcCurrents* acCurrents;  // null until an AC power pass or an expression needs them (owned)
  Level123Params p;
  // The BSIM levels' own records (their charges between two pins among them): a level 1-3
  // instance carries none of their values.
  Bsim3Record* bsim3;  // BSIM3 instances only (the builder allocates it)
  Bsim12Record* bsim12;  // levels 4 and 5: size parameters and charge history (owned)
};

// The instance's AC currents, made (zero) on first use; null when memory runs out.
inline MosfetAcCurrents* OwnAcCurrents(Mosfet& m) {
  if (!m.acCurrents) m.acCurrents = new (std::nothrow) MosfetAcCurrents{};
  return m.acCurrents;
}
// Where an AC power pass writes an instance's currents: its own record, or, when memory
// runs out, one that nothing reads.
inline MosfetAcCurrents& AcCurrentsToWrite(Mosfet& m) {
  static MosfetAcCurrents unread;
  MosfetAcCurrents* own = OwnAcCurrents(m);
  return own ? *own : unread;
}

// The Mosfet kind's release routine: frees what a BSIM1, BSIM2 or BSIM3 instance owns
// and the AC currents of any instance.
inline void ReleaseMosfet(DeviceInstance* d) {
  Mosfet* m = reinterpret_cast<Mosfet*>(d);
  delete m->bsim3;
  m->bsim3 = nullptr;
  delete m->bsim12;
  m->bsim12 = nullptr;
  delete m->acCurrents;
  m->acCurrents = nullptr;
}

}  // namespace qv
