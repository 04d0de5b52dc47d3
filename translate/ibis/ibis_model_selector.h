#pragma once
// [Model Selector]: a named list of models that a pin may name instead of one model.
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void MSEL_Init();
void MSEL_Dispatch(int lineClass, int keyword, std::string_view line);
void MSEL_Close(int next);
int MSEL_Find(std::string_view name, MSEL* selectors);
void MSEL_CheckAfterParse(MSEL* selectors);
// Forgets the selector being read (a new file starts).
void MSEL_ClearCurrent();

}  // namespace qv::ibis
