#pragma once
// The series pin tables of a component (IBIS 3.x): [Series Pin Mapping] rows that join two
// pins through a series model, and [Series Switch Groups] entries; their checks after
// the file.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void CMPNT_SeriesPinMappingHeader(std::string_view text, CMPNT& component);
int SPINMPG_ReadRow(std::string_view row, int headerColumns, std::unique_ptr<SPINMPG>& mapping);
void SPINMPG_Append(CMPNT& component, std::unique_ptr<SPINMPG> mapping);
void SPINMPG_CheckAll(SPINMPG* mappings, PIN* pins, const char* component);

void CMPNT_SeriesSwitchGroupsKeyword(CMPNT& component, std::string_view text);
// One data line; 0 when the line could not start or continue an entry.
int SSWCH_ReadLine(std::string_view line, CMPNT& component);
void SSWCH_CheckAll(SSWCH* groups, SPINMPG* mappings, const char* component);

}  // namespace qv::ibis
