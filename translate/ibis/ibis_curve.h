#pragma once
// I-V tables ([Pulldown], [Pullup], [GND Clamp], [POWER Clamp], a series set's
// [Series Current] and [Series MOSFET] tables, a submodel's tables): begin, rows with
// their monotonic tracking, and the checks when the table ends.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

// Which table is read (decides the expected direction of its current).
enum IbisCurveKind : int {
  kCurvePulldown,
  kCurvePullup,
  kCurveGndClamp,
  kCurvePowerClamp,
  kCurveSeriesCurrent,
  kCurveSeriesMosfet,
};

void CRV_Begin(std::string_view line, const char* name, std::unique_ptr<IbisTable>& holder);
void CRV_AddRow(std::string_view line, IbisTable& table, const char* name);
// ownerKind is "Model" or "Submodel"; submodel tables pass the type Output.
void CRV_Check(const char* ownerName, int ownerType, int kind, IbisTable* table, const char* name,
               const char* ownerKind);

}  // namespace qv::ibis
