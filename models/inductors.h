#pragma once
// Inductors (DeviceKind 2), their couplings (5) and magnetic cores (22). Every inductor
// owns a branch-current equation (node count + its ordinal) and a flux state that follows
// the capacitors' states; couplings add mutual fluxes M I with M = K sqrt(L1 L2); windings
// of a core take flux and inductance from a Jiles-Atherton hysteresis model.
#include <cstdint>

#include "core/message_id.h"
#include "models/passive_devices.h"
#include "solver/device_list.h"

namespace qv {

struct MagneticCore;

struct Inductor {
  DeviceInstance header;
  std::int32_t p, m;
  std::int32_t ordinal;        // 1-based position in the list
  PassiveValue v;              // effectiveValue: the inductance of the current pass
  double lastValue;            // the value last used (display)
  std::int32_t linear;         // no model, or IL1 = IL2 = 0
  double fluxCopy;             // flux written by the last pass
  double initialCurrent;
  std::int32_t initialCurrentGiven;
  double turns;                // winding on a core
  std::int32_t fieldAdded;     // pass flags of a core winding
  std::int32_t fluxDone;
  MagneticCore* core;
};

struct InductorCoupling {
  DeviceInstance header;
  Inductor* first;
  Inductor* second;
  double k;
  DeviceExpression kExpression;
  std::int32_t reported;       // 10836 was shown for this coupling
};

struct MagneticCore {
  DeviceInstance header;       // header.model: the CORE model
  // Constants set by the temperature update.
  double reversibleFraction;   // C / (C + 1)
  double pinning;              // K (C + 1)
  double mu0AreaPerPath;
  double pathMetres;
  double areaSquareMetres;
  double mu0Area;
  // State (names as the expression functions read them).
  double MAN, MANL, M, ML, HI, HIL, H, HL, DMDH;
  double magnetisingSlope, savedDmdh, savedMagnetisingSlope;
  double previousM, previousHI;
  std::int32_t solved;
};

inline constexpr double kMu0 = 1.2566370614359173e-6;
inline constexpr int kIndL = 0, kIndIl1 = 1, kIndIl2 = 2, kIndTc1 = 3, kIndTc2 = 4;
inline constexpr int kCoreArea = 0, kCorePath = 1, kCoreGap = 2, kCoreMs = 3, kCoreA = 4, kCoreC = 5,
                     kCoreK = 6;

// Branch equation and flux state of an inductor.
int InductorBranch(const Inductor* inductor);
int InductorState(const Inductor* inductor);

MessageId SetUpInductors();
MessageId LoadInductors();
MessageId LoadInductorCouplings();
MessageId CouplingValue(InductorCoupling* coupling, double* k);
void UpdateMagneticCores(int mode);
int SaveInductorCouplingStates(double* block, int mode);
MessageId LoadAcInductors(int powerPass);
MessageId LoadAcCouplings();

// The core's part of a load pass (exposed for tests).
void SolveCoreMagnetization(MagneticCore* core);

}  // namespace qv
