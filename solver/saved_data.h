#pragma once
// The saved analysis data file: a transient, AC or DC run with the run option Save writes
// every accepted point (the X value, the point kind, the solution, the charge states, the
// power totals and the device values the curves may read) to a binary file in the data
// folder ("<circuit>.TSA", ".ASA", ".DSA"); a run with Retrieve reads the points back
// instead of solving them. An AC record holds the complex solution and each device's AC
// pin currents and no power totals. After the common binary header (signature "TSA",
// "ASA" or "DSA", version 0x90002) come the save kind (1 voltages and currents, 2 all), the equation count, the
// noise flag and this program's check of the circuit that wrote the file ("QVCK", the
// hash of solver/circuit_check.h and a hash of the circuit's text); then the point
// records, all of one length and nothing after them.
//
// A file is refused, with a message and before any point is taken, when it is not such a
// file (5355), when it is of another version, save kind, noise flag or circuit, when its
// records are not whole (a cut file), or when it is older than the circuit's file or the
// circuit's text changed after it was written (5360); a voltages-only file cannot serve a
// transient or DC run (5361). A short read never becomes data.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgObsoleteDataFile = 5360;
inline constexpr MessageId kMsgVoltageOnlyDataFile = 5361;
inline constexpr std::int32_t kSavedDataVersion = 0x90002;
inline constexpr int kSavedAcKind = 1;  // the analysis kind of AC records

// What the analysis document asks of the run, and the open file.
struct SavedDataState {
  int saveMode = 0;       // 0 none, 1 save, 2 retrieve
  int saveKind = 2;       // 1 voltages and currents only, 2 everything
  int saveInterval = 1;   // write every n-th accepted point
  int probeState = 0;
  std::string path;       // the file of the circuit and analysis kind
  std::string circuitPath;  // the circuit's file (the data must not be older)
  std::uint64_t circuitStamp = 0;  // a hash of the circuit's text: the data must be of it
  int analysisKind = 0;   // 0 transient, 1 AC, 2 DC
  // A later case (stepping, temperature, Monte Carlo) of the same run: Save appends its
  // points to the file, Retrieve goes on from the record the previous case stopped at.
  bool continuingCase = false;
  long resumeOffset = 0;  // retrieve: where the previous case stopped reading
  bool readAny = false;   // retrieve: a record of this case was read
  bool savingAnew = false;  // a refused file is being written anew: later cases save too
  double lastReadX = 0.0;

  // The open file.
  std::FILE* file = nullptr;
  std::vector<double> buffer;  // one record
  std::size_t valuesPerPoint = 0;
  long long recordsLeft = 0;   // retrieve: whole records still to read
  bool ended = false;
  int acceptedPoints = 0;
  bool pending = false;
  double pendingX = 0.0;
  std::vector<double> pendingSolution;
  int fileSaveKind = 0;
};
SavedDataState& SavedData();

// Opens the file for the run's save mode (nothing to do for mode 0). Retrieve checks the
// header, the circuit and the whole records; a refused file is reported and, outside
// probe runs, the run switches to Save (it solves and writes the file anew).
MessageId OpenSavedAnalysisFile(int noiseFlag);
// Save: the point (every saveInterval-th, and always a point of non-zero kind); the
// latest skipped point is kept to be flushed at the end.
MessageId WriteSavedAnalysisPoint(double x, const double* solution);
MessageId FlushSavedAnalysisPoint();
// Retrieve: the next record into the solver (the solution, the charge states, totals and
// device values) and its X; false at the end of the file.
bool ReadSavedAnalysisPoint(double& x);
void CloseSavedAnalysisFile();

// The record of the present point: written from (direction 1) or read into (0) the solver,
// or only counted (2). Returns the number of values.
std::size_t TransferPointValues(int direction, double x, double* values);

}  // namespace qv
