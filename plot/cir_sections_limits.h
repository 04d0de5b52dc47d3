#pragma once
// The circuit file's [Limits] and [WaveForm] sections: the analysis limits of each
// analysis kind (field texts, sweep and temperature methods, option word, state variables
// and run option, the dynamic modes' settings) and one [WaveForm] section per curve row.
#include <cstdint>

#include "core/message_id.h"

namespace qv {

class CircuitFile;
class CircuitKeyTable;
struct LimitsRow;
struct CurveStyle;
struct XYFormatPair;
struct PlotSpec;

MessageId SerializeLimitsSection(CircuitFile& file);
MessageId SerializeWaveFormSection(CircuitFile& file);

// The key groups of a curve, shared with the derived windows' curve sections.
void AddPlotKeys(CircuitKeyTable& table, LimitsRow& row, int analysisKind);
// The line pattern goes through `pattern` (the style keeps it as an int): the caller copies
// it back into the style after reading.
void AddCurveStyleKeys(CircuitKeyTable& table, CurveStyle& style, std::uint8_t& pattern);
void AddFormatKeys(CircuitKeyTable& table, XYFormatPair& formats);
// The case selection keys (use 5: a limits row, "WSP " before each key; 6: Monte Carlo,
// temperature case only; 7: 3D; 12: performance curve).
void AddCaseKeys(CircuitKeyTable& table, PlotSpec& selection, int use);

// Installs both handlers and the reader's analysis hooks (rows freed before the sections,
// default rows and completed stepping entries after them).
void InstallLimitsSections();

class CG2DDoc;
// Files of 5.20 and older: the transient kind's stepping set-up (simultaneous flag, the
// entries' texts and methods) is copied to the AC, DC and distortion kinds.
void CopyTransientStepping(CG2DDoc& document);
// The analysis side of a file of an older version after its sections: window placements
// forgotten (before 8.00), stepping copied (5.20 and older), alias ids and range grids
// made (6.00 and older), a distortion curve row and the transient window's numeric
// output header given to the other kinds (before 8.00). Returns the result of the last
// range conversion.
struct KindPlotSettings;
// Gives an analysis window the current preferences' cursor, plot and window colours (the
// application installs it; files of a newer program take their colours so). Unset: the
// colours read stay.
using PreferenceColoursHook = void (*)(KindPlotSettings& settings);
void SetPreferenceColoursHook(PreferenceColoursHook hook);
PreferenceColoursHook GetPreferenceColoursHook();

MessageId UpgradeAnalysisDataAfterRead(CG2DDoc& document, std::int32_t fileVersion, unsigned loadFlags);

}  // namespace qv
