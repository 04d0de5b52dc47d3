#pragma once
// [Model Spec]: input thresholds, hysteresis, overshoot and pulse immunity limits of a
// model, each a typ/min/max range.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

// Slots in table order.
enum ModelSpecSlot : int {
  kSpecVinh, kSpecVinl, kSpecVinhPlus, kSpecVinhMinus, kSpecVinlPlus, kSpecVinlMinus,
  kSpecSOvershootLow, kSpecSOvershootHigh, kSpecDOvershootLow, kSpecDOvershootHigh,
  kSpecDOvershootTime, kSpecPulseHigh, kSpecPulseLow, kSpecPulseTime, kSpecVmeas,
};

void MSPEC_Begin(std::string_view line, std::unique_ptr<MSPEC>& holder);
void MSPEC_ParseLine(MSPEC& spec, std::string_view line, const MDL& model);
void MSPEC_Check(MDL& model);

}  // namespace qv::ibis
