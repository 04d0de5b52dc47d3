#pragma once
// Instance records of resistors (DeviceKind 0), capacitors (1), inductors (2), inductor
// couplings (5) and magnetic cores (22), with their model parameter indexes. A plain
// header: the compiler's builders fill these records, the device models load them; their
// release routines free compiled expressions and live in models/device_release.h.
#include <cstdint>

#include "devices/device_expression.h"
#include "devices/device_list.h"

namespace qv {

// What a passive part without a value expression or AC value reads as one: no text, no
// tokens.
inline constexpr DeviceExpression kNoDeviceExpression{nullptr, 0, nullptr};

// Fields common to the value of a resistor, capacitor or inductor.
struct PassiveValue {
  double value;                 // as given on the part (ohms, farads, henries)
  // The value's expression and the AC value (FREQ), each in a block of its own made only
  // for a part that gives one (the parts of a large netlist give plain numbers): 8 bytes
  // a part each instead of 24. Null: none.
  DeviceExpression* valueRecord;
  DeviceExpression* freqRecord;
  double workingValue;          // the value in use; stepping binds here
  double nominalValue;          // the value as built (stepping and Monte Carlo restore it)
  double effectiveValue;        // value of the current pass
  double previousEffective;     // value of the previous pass (change test)
  double temperatureFactor;     // 1 + tc1 dT + tc2 dT^2 (temperature update)
  double tc1, tc2;
  std::int32_t tc1Given, tc2Given;

  const DeviceExpression& ValueExpression() const { return valueRecord ? *valueRecord : kNoDeviceExpression; }
  // The AC value; used only when the part gives one.
  bool HasFreq() const { return freqRecord != nullptr; }
  const DeviceExpression& FreqExpression() const { return freqRecord ? *freqRecord : kNoDeviceExpression; }
};

struct Resistor {
  DeviceInstance header;
  std::int32_t p, m;
  PassiveValue v;
  std::int32_t noise;  // the resistor makes noise: 1 for the resistor of a Resistor part
};

struct Capacitor {
  DeviceInstance header;
  std::int32_t p, m;
  PassiveValue v;
  double initialVoltage;       // IC, used while g_loadFromSolution is 0
  std::int32_t initialVoltageGiven;
  std::int32_t stateNumber;    // 1-based charge state
  std::int32_t linear;         // no model, or VC1 = VC2 = 0
  double acceptedCurrent;      // current at the last accepted point (follows deviceCurrent)
};

// Model parameter indexes.
inline constexpr int kResR = 0, kResTc1 = 1, kResTc2 = 2, kResTce = 3;
inline constexpr int kCapC = 0, kCapVc1 = 1, kCapVc2 = 2, kCapTc1 = 3, kCapTc2 = 4;

struct MagneticCore;
struct InductorCoupling;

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
  InductorCoupling* coupling;  // the transformer coupling the inductor belongs to, if any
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
  DeviceExpression couplingExpression;  // the K part's COUPLING text, copied to its couplings
};

inline constexpr double kMu0 = 1.2566370614359173e-6;
inline constexpr int kIndL = 0, kIndIl1 = 1, kIndIl2 = 2, kIndTc1 = 3, kIndTc2 = 4;
inline constexpr int kCoreArea = 0, kCorePath = 1, kCoreGap = 2, kCoreMs = 3, kCoreA = 4, kCoreC = 5,
                     kCoreK = 6;

}  // namespace qv
