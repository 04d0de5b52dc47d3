#pragma once
// Imported digital curves: a plot expression IMPORT(file,D(node)) of a transient run takes
// a column of state characters from a numeric output file and drives the node with it.
// The plot side hands the curves over at every branch start; the breakpoint pass of each
// (re)start turns them into node changes, as it does the stimuli.
#include <vector>

#include "core/message_id.h"

namespace qv {

// The driver of an imported change: no primitive, so the change is the node's new state
// as it stands (full strength) rather than one driver's contribution.
inline constexpr int kImportedDriver = 0;

struct ImportedDigitalCurve {
  int node = 0;                // the digital node driven
  std::vector<double> times;   // seconds, in the file's order
  std::vector<int> levels;     // the state character's index in "0RF1XZ?"
};

// Replaces the curves of the branch about to run (an empty list: none).
void SetImportedDigitalCurves(std::vector<ImportedDigitalCurve> curves);

// Queues every imported state as a change of its node at tick ceil(time / tick); a time at
// or before the run's start takes the first tick after it, as a stimulus's first value
// does, and times beyond the run's end are left out. 0 or 15002.
MessageId ScheduleImportedDigitalCurves();

}  // namespace qv
