#pragma once
// What the 2D analysis document tells the drivers about its saved analysis data: the run
// option (Save, Retrieve), the save interval, the file of the circuit and analysis kind
// in the data folder ("<circuit>.TSA", ".DSA") and a hash of the circuit's text, so that
// data of an edited circuit is refused.
#include <cstdint>
#include <string>

namespace qv {

class CG2DDoc;

// The saved data file of the circuit for the analysis kind.
std::string SavedAnalysisFilePath(const std::string& circuitPath, int kind);
// A hash of everything the circuit was compiled from: page texts, parts, wires and their
// attributes.
std::uint64_t CircuitTextStamp(const CG2DDoc& document);
// Fills the solver's saved data settings for the run that starts.
void PrepareSavedDataForRun(const CG2DDoc& document, int kind, int runOption);

}  // namespace qv
