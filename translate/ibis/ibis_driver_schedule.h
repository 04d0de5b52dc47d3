#pragma once
// [Driver Schedule]: the models a multi-stage buffer switches, each with its delays.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void DRVSH_Begin(std::string_view line, std::unique_ptr<DriverSchedule>& holder);
void DRVSH_ParseLine(std::string_view line, DriverSchedule& schedule, const char* modelName);
void DRVSH_Check(const DriverSchedule* schedule, const char* modelName);
// After the file: every scheduled model exists, has no schedule and is an output model.
void DRVSH_CheckModels(MDL* models);

}  // namespace qv::ibis
