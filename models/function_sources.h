#pragma once
// Function sources (DeviceKind 16): an output current or voltage given by an expression
// of node voltages, branch currents and time, linearised on every Newton pass by the
// derivative of the expression by each unknown it reads (algebraic derivative
// expressions, or numeric ones by perturbing the unknown). Table sources (17): an output
// that is a piecewise-linear function of one controlling voltage or current.
#include "core/message_id.h"
#include "devices/behavioural_source_records.h"

namespace qv {

MessageId SetUpFunctionSources();
MessageId LoadFunctionSources();
MessageId LoadAcFunctionSources(int powerPass);
// Lists the noise densities of the sources that have a noise expression (noise runs).
MessageId FunctionSourceNoise(double frequency);
int NumberFunctionSourceBranch(DeviceInstance* d, int last);
void DestroyFunctionSource(DeviceInstance* d);

MessageId SetUpTableSources();
MessageId LoadTableSources();
MessageId LoadAcTableSources(int powerPass);
void DestroyTableSource(DeviceInstance* d);
// The segment of input a (first point i >= 1 with a <= x_i, no further than count - 1),
// its slope (raised to at least GMIN in magnitude) and the value there.
double TableValue(const TableSource& source, double a, int* segment, double* slope);

}  // namespace qv
