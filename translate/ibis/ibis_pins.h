#pragma once
// The [Pin] and [Pin Mapping] tables of a component: their column header lines, their
// rows, and their checks after the whole file was read.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_component.h"
#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void CMPNT_PinHeader(std::string_view text, CMPNT& component);
int PIN_ReadRow(std::string_view row, int headerColumns, const PinColumnPositions& positions,
                std::unique_ptr<PIN>& pin);
void PIN_Append(CMPNT& component, std::unique_ptr<PIN> pin);
void CMPNT_PinMappingHeader(std::string_view text, CMPNT& component);
int PINMPG_ReadRow(std::string_view row, int headerColumns, std::unique_ptr<PINMPG>& mapping);
void PINMPG_Append(CMPNT& component, std::unique_ptr<PINMPG> mapping);

void PIN_CheckAll(PIN* pins, PINMPG* mappings, const char* component, const char* packageModel);
void PINMPG_CheckAll(PINMPG* mappings, PIN* pins, const char* component);

int PIN_Find(PIN* pins, std::string_view name);
const char* PIN_GetModelName(PIN* pins, std::string_view name);
int PIN_IsPower(PIN* pins, std::string_view name);
int PIN_IsGnd(PIN* pins, std::string_view name);
int PIN_IsPowerOrGnd(PIN* pins, std::string_view name);
PINMPG* PINMPG_Find(PINMPG* mappings, std::string_view name);
int PINMPG_HasPin(PINMPG* mappings, std::string_view name);

}  // namespace qv::ibis
