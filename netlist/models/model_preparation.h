#pragma once
// Model-level preparation before a run for the MOSFET levels 1 to 3, the bipolar and the
// JFET models: missing parameters get their defaults, process values are derived, and the
// parameters are turned in place into the units and forms the device loads expect
// (resistances into conductances, Early voltages into reciprocals, per-cm^3 into per-m^3).
//
// The conversions change the working values in place, so they must happen exactly once per
// update. BeginModelUpdate keeps the values in user units the first time and restores them
// on every later update; PrepareOtherModelTypes runs it first. Code that changes a working
// value of a prepared instance between updates (stepping, the optimizer) goes through
// SetModelWorkingValue (devices/model_records.h) so the change survives the next restore.
#include "core/message_id.h"
#include "models/junction_temperature.h"
#include "netlist/models/model_document.h"

namespace qv {

// Slots of the MOSFET level 1-3 list used here, and its derived values.
enum MosfetSlot : int {
  kMosLevel = 0, kMosVto = 1, kMosKp = 2, kMosGamma = 5, kMosPhi = 6, kMosLambda = 7,
  kMosRd = 8, kMosRs = 9, kMosCbs = 11, kMosIs = 12, kMosPb = 13, kMosRsh = 17, kMosCj = 18,
  kMosTox = 23, kMosNsub = 24, kMosNss = 25, kMosNfs = 26, kMosTpg = 27, kMosUo = 31,
  kMosUcrit = 32, kMosUexp = 33, kMosUtra = 34, kMosNeff = 36, kMosXqc = 37, kMosAf = 39,
  kMosFc = 40, kMosDelta = 41, kMosTheta = 42, kMosEta = 43, kMosKappa = 44, kMosRg = 45,
  kMosRb = 46, kMosRds = 47, kMosTMeasured = 54,
  kMosPolarity = 60, kMosFlatBand = 61, kMosDepletionCoefficient = 62,
};

// Slots of the bipolar list and its derived values.
enum BjtSlot : int {
  kBjtIs = 0, kBjtVaf = 3, kBjtIkf = 4, kBjtIse = 5, kBjtVar = 9, kBjtIkr = 10, kBjtIsc = 11,
  kBjtRe = 16, kBjtRb = 17, kBjtRbm = 18, kBjtRc = 20, kBjtVje = 22, kBjtMje = 23, kBjtVjc = 25,
  kBjtMjc = 26, kBjtXcjc = 27, kBjtMjs = 30, kBjtFc = 31, kBjtTf = 32, kBjtVtf = 34, kBjtPtf = 36,
  kBjtAf = 50, kBjtTMeasured = 51, kBjtDerivedItf = 57,
};

// Slots of the JFET list.
enum JfetSlot : int {
  kJfetRd = 4, kJfetRs = 5, kJfetPb = 9, kJfetFc = 10, kJfetAf = 15, kJfetTMeasured = 16,
};

// Keeps the user-unit values of the instances of the type (first update) or restores them
// (every later update), so that the conversions below start from the user's values.
void BeginModelUpdate(ModelDocument& doc, int type);

MessageId PrepareMosfetModelTemperature(ModelDocument& doc, int type, double runTemperature);
void PrepareMosfetModels(ModelDocument& doc, int type);
void PrepareMosfetResistances(ModelDocument& doc, int type);
void PrepareBjtModels(ModelDocument& doc, int type);
void PrepareBjtModelScaling(ModelDocument& doc, int type);
void PrepareBjtResistances(ModelDocument& doc, int type);
void PrepareJfetModels(ModelDocument& doc, int type);
void PrepareJfetResistances(ModelDocument& doc, int type);

// The model-level update of these types in the order the unit changes rely on: the MOSFET
// temperature step, the BJT and JFET models, the MOSFET models, the BJT scaling and the
// resistances. Returns 0 or 15055 when a MOSFET model was reported.
MessageId PrepareOtherModelTypes(ModelDocument& doc, double runTemperature);

}  // namespace qv
