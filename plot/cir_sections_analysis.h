#pragma once
// The circuit file's analysis window sections: [Transient], [AC], [DC] and [Distortion]
// (the 2D analysis window's settings per analysis kind: window, title, grid, cursor and
// FFT keys, the limits window's layout, the data point reduction and the numeric output
// switches), the combined [Analysis] section of files before 8.00, and the [Printer] and
// [DSP] sections of those files; the circuit's [TF] and [SENS] settings.
#include "core/message_id.h"

namespace qv {

class CircuitFile;

MessageId SerializeTransientSection(CircuitFile& file);
MessageId SerializeAcSection(CircuitFile& file);
MessageId SerializeDcSection(CircuitFile& file);
MessageId SerializeDistortionSection(CircuitFile& file);
MessageId SerializeAnalysisSection(CircuitFile& file);
MessageId SerializePrinterSection(CircuitFile& file);
MessageId SerializeDspSection(CircuitFile& file);
MessageId SerializeTfSection(CircuitFile& file);
MessageId SerializeSensSection(CircuitFile& file);

void InstallAnalysisWindowSections();

}  // namespace qv
