#pragma once
// Submodels: the [Submodel] group with its [Submodel Spec], pulse tables, I-V tables,
// ramp and waveforms, and the [Add Submodel] list by which a model uses them.
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void ADDSUB_Begin(MDL& model, std::string_view line);
void ADDSUB_ParseLine(MDL& model, std::string_view line);

void SUBMDL_Init();
void SUBMDL_Dispatch(int lineClass, int keyword, std::string_view line);
void SUBMDL_Close(int ending, int next);
void SUBMDL_ClearCurrent();

}  // namespace qv::ibis
