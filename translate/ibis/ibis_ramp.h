#pragma once
// [Ramp]: the dV/dt_r and dV/dt_f slopes with their typ/min/max values, and R_load.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void RAMP_Begin(std::string_view line, std::unique_ptr<RAMP>& holder);
void RAMP_ParseLine(std::string_view line, RAMP& ramp, const char* owner);
void RAMP_Check(const RAMP& ramp);

}  // namespace qv::ibis
