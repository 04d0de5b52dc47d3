#pragma once
// [Rising Waveform] and [Falling Waveform] V-t tables with their fixture values, and a
// submodel's [GND Pulse Table] and [POWER Pulse Table] (one-record waveform lists).
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

// Appends a new waveform to the list and makes it current.
WVFRM* WVFRM_Begin(std::string_view line, WaveformList& list, const char* name);
// A data line of the current waveform; name is "Rising Waveform", "Falling Waveform",
// "GND Pulse Table" or "POWER Pulse Table".
void WVFRM_ParseLine(std::string_view line, const char* name);
// kind "Rising", "Falling", "GND Pulse Table" or "POWER Pulse Table".
void WVFRM_Check(const char* kind, bool isWaveform);
std::unique_ptr<WVFRM> WVFRM_Create();
void WVFRM_FreeList(WaveformList& list);

}  // namespace qv::ibis
