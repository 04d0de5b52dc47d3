#pragma once
// The circuit file's sections of the derived windows: [Graph 3D], [Performance] with its
// [Performance WaveForm] curves, [Monte Carlo], and [FFT] with its [FFT WaveForm] curves,
// each window followed by its [Tools] and [AObject] sections. Reading makes one window
// record per section in the 2D analysis document's lists.
#include <vector>

#include "core/message_id.h"
#include "plot/plot_object.h"

namespace qv {

class CircuitFile;

MessageId SerializeGraph3DSection(CircuitFile& file);
MessageId SerializePerformanceSection(CircuitFile& file);
MessageId SerializeMonteCarloSection(CircuitFile& file);
MessageId SerializeFftSection(CircuitFile& file);
MessageId SerializePerformanceWaveFormSection(CircuitFile& file);
MessageId SerializeFftWaveFormSection(CircuitFile& file);

// While reading: the object list of the derived window whose section was read last (null
// when the last window section was another kind of section), and its background colour.
std::vector<PlotObject>* DerivedObjectTarget(CircuitFile& file, int* windowBackground);

void InstallDerivedWindowSections();

}  // namespace qv
