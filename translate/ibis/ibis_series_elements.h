#pragma once
// The series element sets of Series and Series_switch models: [On], [Off], the series
// range keywords, [Series Current] and [Series MOSFET].
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

struct SeriesState {
  SINFO* current = nullptr;  // the model's set that series keywords fill
  SMOS* mosfet = nullptr;    // the MOSFET being read
  unsigned long mosfetLine = 0;
  bool vdsExpected = false;  // the next data line of [Series MOSFET] is its Vds line
};
SeriesState& SeriesParse();

// [On] or [Off] of a Series_switch model.
void SINFO_Begin(std::string_view line, std::unique_ptr<SINFO>& holder, const char* setName);
// Before a series keyword or its data line: false (with its error) when the model is not
// a series model; a Series_switch model without a set gets an [On] set.
bool SINFO_RequireSeries(MDL& model);
void SMOS_Begin(std::string_view line);
void SMOS_ParseLine(std::string_view line);
void SMOS_Check(const MDL& model);
void SINFO_Check(const SINFO& set, const char* modelName, const char* setName);

}  // namespace qv::ibis
