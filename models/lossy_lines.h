#pragma once
// Lossy transmission lines (DeviceKind 32): per-length R, L, G, C over a length, in the
// special cases RLC, RC, RG and LC. In the operating point an RLC or RC line is the
// resistance R LEN between the ports' positive nodes, an LC line a plain connection, an RG
// line its exact DC two-port. In a transient run each port current is the line's
// admittance applied to the present port voltage plus a convolution over the whole
// history of accepted port voltages and currents (RLC lines: sums of exponentials carried
// from point to point, lossy_line_modes.h; RC lines: sums of exponentials for the older
// history, lossy_line_rc_modes.h, and the responses integrated in closed form over the
// newest straight pieces) and, for RLC and LC, the waves that
// left the far port one delay earlier. The histories are the run's: they restart at each
// operating point and are freed with the devices or at the next compile.
#include "core/message_id.h"
#include "devices/line_records.h"

namespace qv {

inline constexpr MessageId kMsgLossyLineUnsupported = 14181;
// "%ERLCG, RL, GL, and GC lossy transmission lines are not supported."
inline constexpr MessageId kMsgLossyLineNoDelayedPoint = 14182;
// "%EInternal lossy transmission line error-cannot find delayed time point. Contact Brisvane Software."
inline constexpr MessageId kMsgLossyLineLength = 14183;  // "%ELossy transmission line length missing."
inline constexpr MessageId kMsgLossyLineTooFewValues = 14185;
// "%EIn lossy transmission lines, at least two of R,L,G,C must be specified and nonzero."

// The special cases.
enum LossyLineCase : int { kLineCaseRlc = 37, kLineCaseRc = 38, kLineCaseRg = 39, kLineCaseLc = 40, kLineCaseRl = 41 };
// The case of per-length values (0 for a combination the model does not support).
int LossyLineCaseOf(double r, double l, double g, double c);

MessageId SetUpLossyLines();
MessageId LoadLossyLines();
MessageId LoadAcLossyLines(int powerPass);
// An accepted time point: the port values into the histories.
MessageId UpdateLossyLineHistory();
// The largest step the lines allow (their delay and the RLC safe step); a large value
// when there is no lossy line.
double LossyLineStepLimit();
int NumberLossyLineBranches(DeviceInstance* d, int last);
void DestroyLossyLine(DeviceInstance* d);
// Where the first line of a lossy model is kept (the head of its chain of lines).
DeviceInstance** FirstLossyLineOf(const ModelInstance& model);
// Test seam: entries of the accepted-time history of the present run (tests, benchmarks).
int LossyLineHistorySize();

void InstallLossyLines();

}  // namespace qv
