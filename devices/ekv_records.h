#pragma once
// The EKV MOSFET (DeviceKind 9, model types 41 NMOS and 42 PMOS): the slots of its model
// value array and its instance record. Plain data: the builder fills the instance values,
// the model set-up their defaults and sizes, the instance set-up the temperature values,
// and the load the operating point.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

enum EkvSlot : int {
  kEkvLevel = 0, kEkvTnom = 1, kEkvVto = 2, kEkvKp = 3, kEkvGamma = 4, kEkvPhi = 5, kEkvCox = 6, kEkvXj = 7,
  kEkvTheta = 8, kEkvUcrit = 9, kEkvDw = 10, kEkvDl = 11, kEkvLambda = 12, kEkvWeta = 13, kEkvLeta = 14,
  kEkvIba = 15, kEkvIbb = 16, kEkvIbn = 17, kEkvTcv = 18, kEkvBex = 19, kEkvUcex = 20, kEkvIbbt = 21,
  kEkvSatlim = 22, kEkvKf = 23, kEkvAf = 24, kEkvIs = 25, kEkvJs = 26, kEkvJsw = 27, kEkvN = 28, kEkvCbd = 29,
  kEkvCbs = 30, kEkvCj = 31, kEkvCjsw = 32, kEkvMj = 33, kEkvMjsw = 34, kEkvFc = 35, kEkvPb = 36,
  kEkvPbsw = 37, kEkvTt = 38, kEkvCgso = 39, kEkvCgdo = 40, kEkvCgbo = 41, kEkvRd = 42, kEkvRs = 43,
  kEkvRsh = 44, kEkvRsc = 45, kEkvRdc = 46, kEkvXti = 47, kEkvTr1 = 48, kEkvTr2 = 49, kEkvNlevel = 50,
  kEkvEkvint = 51, kEkvQ0 = 52, kEkvLk = 53, kEkvE0 = 54, kEkvTMeasured = 55, kEkvTAbs = 56,
  kEkvTRelGlobal = 57, kEkvTRelLocal = 58, kEkvScalm = 59, kEkvXqc = 60, kEkvTox = 61, kEkvNsub = 62,
  kEkvUo = 63, kEkvVfb = 64, kEkvAvto = 65, kEkvAgamma = 66, kEkvAkp = 67, kEkvEkvdyn = 68, kEkvVmax = 69,
  kEkvHdif = 70, kEkvLdif = 71, kEkvRg = 72, kEkvRgsh = 73, kEkvRb = 74, kEkvRbsh = 75, kEkvNlev = 76,
  kEkvGdsnoi = 77, kEkvLd = 78, kEkvAcm = 79, kEkvUpdate = 80, kEkvWmlt = 81, kEkvCjgate = 82, kEkvL = 83,
  kEkvW = 84,
  // Derived: polarity, device temperature of the model's instances (degrees C).
  kEkvPolarity = 85, kEkvDeviceTemperature = 86,
};
inline constexpr int kEkvParameterCount = 85;

// An instance value with the mark that the VALUE text gave it.
struct EkvValue {
  double value;
  std::int32_t given;
};

// The model values an instance uses after the model set-up: those that depend on the
// instance (matching, the smoothed surface potential at its temperature) or whose
// preparation would not repeat the same way on the model's own values.
struct EkvParams {
  double scalm, cox, gamma, phi, vto, kp, ucrit, e0, xj, theta, tcv, lk, q0, lambda, iba, ibb, ibn;
  double bex, ucex, ibbt, satlim;
  std::int32_t ekvint;  // 1 the simple interpolation, 0 the charge-based one
  double xqc;           // 1 the long-channel capacitances, else the charge-based ones
  double ekvdyn;        // 0: no intrinsic capacitances
};

struct EkvMosfet {
  DeviceInstance header;
  std::int32_t drainNode, gateNode, sourceNode, bulkNode;
  std::int32_t drainNodePrime, gateNodePrime, sourceNodePrime, bulkNodePrime;
  std::int32_t sequence;
  std::int32_t off;
  std::int32_t mode;  // +1 normal, -1 source and drain swapped
  std::int32_t junctionLimited;
  // The VALUE text's values (NP and M fill one, NS and N another; TEMP in kelvin).
  EkvValue length, width, drainArea, sourceArea, drainPerimeter, sourcePerimeter;
  EkvValue drainSquares, sourceSquares, bulkSquares, gateSquares, parallelCount, seriesCount, scale, geometry;
  EkvValue temperature, icVds, icVgs, icVbs;
  // The DEFW, DEFL, DEFAD and DEFAS options and TNOM (degrees C) when the part was built.
  double defaultWidth, defaultLength, defaultDrainArea, defaultSourceArea, nominalTemperature;
  // Sizes (SetUpEkvModel).
  double effectiveWidth, effectiveLength, mismatchFactor, narrowChannelFactor, shortChannelFactor;
  double deviceTemperature;  // kelvin
  EkvParams p;
  // Temperature values (SetUpEkvInstances).
  double tvto, tkp, tucrit, tphi, tibb, tis, tjs, tjsw, tpb, tpbsw, tcbd, tcbs, tcj, tcjsw;
  double trs, trd, trsh, trsc, trdc, trg, trb, trgsh, trbsh, taf;
  double depCapThreshold, vcritSource, vcritDrain;
  double effectiveDrainArea, effectiveSourceArea, effectiveDrainPerimeter, effectiveSourcePerimeter;
  double czbd, czbdsw, czbs, czbssw;
  double f2d, f3d, f4d, f2s, f3s, f4s;
  double drainConductance, sourceConductance, gateConductance, bulkConductance;
  double sourceSatCurrent, drainSatCurrent;
  double vt0;
  // Operating point of the last load.
  double vbs, vbd, vgs, vds, vbs1, vgs1, vds1, vbs2, vgs2, vds2;
  double cd, cbs, cbd, substrateCurrent;
  double gm, gmbs, gms, gds, gbd, gbs;
  double von, vdsat;
  double cgs, cgd, cgb, cgs1, cgd1, cgb1;  // half intrinsic capacitances
  double capgs, capgd, capgb, capbd, capbs;
  double ig, id, is, ib;
  // Pinch-off quantities of the last computation (noise and output).
  double vp, slope, beta, forwardCurrent, reverseCurrent;
  double reverseUnsaturatedCurrent, vgPrime, vgEff;  // ir before velocity saturation, VG', VG''
};

}  // namespace qv
