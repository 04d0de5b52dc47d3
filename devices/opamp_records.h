#pragma once
// Instance record of the opamp (DeviceKind 11, electrical type Opamp, model type OPA), the
// slots of the OPA model and the positions of the Boyle macro model's element values. A
// plain header: the compiler's builder fills the record, the device model loads it.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

struct Capacitor;
struct Diode;
struct PolySource;
struct Resistor;
struct SpiceSource;

// ---- OPA model ----
enum OpampModelSlot : int {
  kOpaLevel = 0, kOpaType = 1, kOpaC = 2, kOpaA = 3, kOpaRoutAc = 4, kOpaRoutDc = 5, kOpaVoff = 6,
  kOpaIoff = 7, kOpaSrp = 8, kOpaSrn = 9, kOpaIbias = 10, kOpaVee = 11, kOpaVcc = 12, kOpaVps = 13,
  kOpaVns = 14, kOpaCmrr = 15, kOpaGbw = 16, kOpaPm = 17, kOpaPd = 18, kOpaIosc = 19,
  kOpaTMeasured = 20, kOpaTAbs = 21, kOpaTRelGlobal = 22, kOpaTRelLocal = 23,
};

// Input stages of TYPE: 1 NPN, 2 PNP; any other type has (P-channel) JFET inputs.
inline constexpr int kOpampNpnInputs = 1, kOpampPnpInputs = 2, kOpampJfetInputs = 3;

// The Boyle element values SetUpOpampModel computes, by position in its result record.
enum BoyleValue : int {
  kBoyleRo2 = 0, kBoyleIs2 = 1, kBoyleIee = 2, kBoyleVc = 3, kBoyleVe = 4, kBoyleLimitCurrent1 = 5,
  kBoyleLimitCurrent2 = 6, kBoyleGb = 7, kBoyleMinusGb = 8, kBoyleGbAgain = 9, kBoyleGcm = 10, kBoyleGa = 11,
  kBoyleExcessPhaseCap = 12, kBoyleC2 = 13, kBoyleEmitterCap = 14, kBoyleRc1 = 15, kBoyleRc2 = 16,
  kBoyleRe1 = 17, kBoyleRe2 = 18, kBoyleRee = 19, kBoyleRp = 20, kBoyleRFixed = 21, kBoyleRo1 = 22,
  kBoyleBeta1 = 23, kBoyleBeta2 = 24, kBoyleValueCount = 25,
};

// The devices of a level-3 opamp that its per-run set-up rewrites, in the order of that
// set-up.
struct BoyleDevices {
  SpiceSource* emitterSource;       // the tail current source (iee)
  SpiceSource* clampSources[4];     // vc, ve and the two current-limit sources
  PolySource* gainStage;            // the current-controlled gain stage (gb)
  PolySource* commonModeStage;      // gcm
  PolySource* firstStage;           // ga
  Capacitor* excessPhaseCapacitor;  // between the collectors
  Capacitor* emitterCapacitor;
  Capacitor* compensationCapacitor; // c2
  Resistor* resistors[7];           // rc1, rc2, re1, re2, ree, rp, rFixed
  Resistor* ro2;
  Resistor* ro1;
  Diode* outputDiodes[2];           // the output clamps to the two supplies
  DeviceInstance* inputDevices[2];  // the first and second input transistors (Bjt or JunctionFet)
};

struct Opamp {
  DeviceInstance header;            // header.model: the OPA model
  std::int32_t inPlus, inMinus;     // pin 0, pin 1
  std::int32_t positiveSupply, negativeSupply;  // pin 4, pin 2
  std::int32_t out;                 // pin 3
  std::int32_t x, y;                // level 2: the nodes of the second and third stages
  double stageTransconductance;     // g of the level-1 and level-2 stages
  std::int32_t level;               // LEVEL truncated when built
  // Level 2: the compensation capacitors of the first two stages and the three stage
  // resistors (to ground from x, y and out).
  Capacitor* compensation[2];
  Resistor* stageResistors[3];
  // Level 3: the macro model's devices.
  BoyleDevices boyle;
};

}  // namespace qv
