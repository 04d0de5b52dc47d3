#pragma once
// The state-variables file (.TOP): everything the solver needs to continue a run where
// another stopped (the solution vectors, the magnetic-core coupling states, the charge
// states and their history, the step and its history), packed into one block after the
// binary file header "TOP" (revision 3) and its int32 length. The block is followed by a
// check of the circuit that wrote it (this program's own: the text "QVCK", then a hash of
// the equation and state counts, the node names and the device counts of every kind), so
// a file only loads into the circuit that wrote it, whatever its length. Reading a file
// that is not such a file, is cut short or was written by another circuit changes
// nothing and reports why. Writing reads the running circuit's values and changes none.
#include <string>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgObsoleteStateFile = 13659;  // "%EObsolete state variables file."

// The default file name of a circuit: its path with the extension "TOP" (the data folder
// when the circuit was never saved).
std::string StateFilePath(const std::string& circuitPath);

// write 1: packs the state and writes it; 0: reads the file and unpacks it into the
// solver. An empty path means the current circuit's default name. Returns 0, 15002, the
// file layer's error, or 15055 after reporting a file that is not the circuit's state.
MessageId SaveSimulationState(int write, const std::string& path);

// The transient driver's "Read" state variables: the current circuit's default file.
MessageId ReadStateFileForRun();

}  // namespace qv
