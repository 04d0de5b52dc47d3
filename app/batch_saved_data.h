#pragma once
// The saved results of batch runs: a run of a batch given "/S" keeps the values of its
// curves (every plotted and printed X and Y of every run branch) in a file of the
// circuit in the data folder ("<name>.TSA", ".ASA", ".DSA" by the analysis); a later run
// given "/R" computes the circuit again and compares its curves with the saved ones.
// The file name carries a hash of the circuit's whole path, so circuits of one name in
// different folders keep their own results.
#include <string>

#include "core/message_id.h"

namespace qv {

class CG2DDoc;

// The kept results of the circuit: "<name>_<path hash>.TSA" in the data folder.
std::string SavedRunDataPath(const std::string& circuitPath, int kind);
// The name results were kept under before they were per circuit path ("<name>.TSA").
std::string SharedSavedRunDataPath(const std::string& circuitPath, int kind);
// The circuit's own kept results, or the older shared file when only that exists.
std::string SavedRunDataPathToRead(const std::string& circuitPath, int kind);

// Writes the curves of the run that just ended; 0 or the file error.
MessageId SaveRunResults(const CG2DDoc& analysis, int kind, const std::string& circuitPath);

struct RunComparison {
  bool differs = false;
  std::string details;  // what differs, for the report
};
// Compares the curves of the run that just ended with the saved ones: 0 with the result,
// 10165 when there is no saved data to compare with, or the file error (15009 for a file
// that is not saved run data).
MessageId CompareRunResults(const CG2DDoc& analysis, int kind, const std::string& circuitPath,
                            RunComparison& comparison);

}  // namespace qv
