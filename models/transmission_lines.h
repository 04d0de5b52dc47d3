#pragma once
// Lossless transmission lines (DeviceKind 20) by the method of characteristics: each port
// is the characteristic impedance ZO in series with a voltage source whose value is the
// wave that left the other port TD earlier, w = v(port) + ZO i(port). The line keeps the
// waves it sent out, interpolates the delayed values at every time point, lands a
// breakpoint TD after every corner of a wave, and keeps the time step below TD/2. At DC
// the line is a lossless through-connection; in AC the delay is the factor e^(-j omega TD).
#include "core/message_id.h"
#include "devices/line_records.h"
#include "devices/device_list.h"

namespace qv {

// The line's own stamps: ZO on each port and GMIN across each port.
MessageId SetUpTransmissionLines();
MessageId LoadTransmissionLines();
// The port branches, stamped with the independent sources after the other sources. The DC
// matrix (g_dcSolution during its set-up pass) writes each branch as the other port's wave.
MessageId SetUpTransmissionLinePorts();
MessageId LoadTransmissionLinePorts();
MessageId LoadAcTransmissionLines(int powerPass);

// The delayed port values at g_time, interpolated from the wave histories.
MessageId EvaluateTransmissionLineValues();
// Start of a time loop: the maximum step is held below TD/2 and every history restarts
// with the waves of the present solution at the run's start.
MessageId ResetTransmissionLines(double* maxTimeStep);
// An accepted time point: drops the oldest wave no longer needed and records the waves
// that will arrive TD later.
MessageId AcceptTransmissionLinePoint();
// Appends the waves of the present solution as arriving at `time` and schedules a
// breakpoint where a wave's slope changed; 0, 15002 or the scheduling error.
MessageId UpdateLineHistory(double time, TransmissionLine* line);
void FreeTransmissionLineHistories();
// Destroy routine of the kind: frees the instance's history.
void DestroyTransmissionLine(DeviceInstance* instance);

// The line's impedance and delay: its own when its builder settled them, else the model's.
double LineImpedance(const TransmissionLine* line);
double LineDelay(const TransmissionLine* line);

// The wave leaving a port at the present solution: v(plus) - v(minus) + ZO i(port).
double PortWave(int plus, int minus, int internal);
// Test seam: number of waves a line's history holds (tests).
int LineHistorySize(const TransmissionLine* line);

}  // namespace qv
