#pragma once
// The two value shapes every IBIS record uses: the typ/min/max range (RNG) and the table
// row (RNGP), with their line readers.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

std::unique_ptr<RNG> RNG_Create();
// A typ/min/max line (the text starts at the first value); always gives a range.
int RNG_Parse(std::string_view text, const char* name, std::unique_ptr<RNG>& range);
RNGP* RNGP_Create();
// A table row: the first column under firstColumn ("Voltage", "Time"), then typ, min, max.
int RNGP_Parse(std::string_view text, const char* table, const char* firstColumn, RNGP*& row);
// Appends the row (the table takes it) with the repeated-first-column warnings; count is
// the number of rows including the new one.
int RNGP_Append(IbisTable& table, RNGP* row, int& count);

// The "Typ value is not in between Min and Max " check of three given values.
void RNG_CheckTypBetween(const RNG& range);

}  // namespace qv::ibis
