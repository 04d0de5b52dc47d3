#pragma once
// The [Diff Pin] table of a component: header, rows and the checks after the file.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void CMPNT_DiffPinHeader(std::string_view text, CMPNT& component);
int DIFPIN_ReadRow(std::string_view row, int headerColumns, std::unique_ptr<DIFPIN>& diffPin);
void DIFPIN_Append(CMPNT& component, std::unique_ptr<DIFPIN> diffPin);
void DIFPIN_CheckAll(DIFPIN* diffPins, PIN* pins, const char* component);

}  // namespace qv::ibis
