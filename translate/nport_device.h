#pragma once
// N-port parts: an N-port (2N pins; port k uses pin 2k as + and pin 2k + 1 as -) takes its
// behaviour from the Touchstone file its FILE attribute names. For a run the file's points
// become Y parameters, and each Y(j, k) a voltage-controlled current source given by a
// frequency table (controlled by port k, driving port j). For SPICE text the same sources
// are written as frequency-table G lines.
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_id.h"
#include "devices/behavioural_source_records.h"
#include "devices/device_list.h"
#include "translate/touchstone_file.h"

namespace qv {

struct CircuitElement;

// The N-port's own device record (DeviceKind NPort): its ports and its N x N pair sources
// (the source of Y(j, k) at j N + k), which live on the frequency-table source list.
struct NPortDevice {
  DeviceInstance header;
  std::int32_t portCount;
  std::int32_t* plusNodes;   // owned (malloc), N
  std::int32_t* minusNodes;  // owned (malloc), N
  Table3Source** pairs;      // owned array (malloc) of N x N sources owned by their list
};

// The frequency table of one Y parameter over the points: ten rows per interval between
// two points (linear in frequency, the real and imaginary parts interpolated apart), one
// for the last point, and a copy at each end so the table is flat beyond the data; rows
// of (Hz, dB, degrees), 10 P - 7 of them for P points.
std::vector<FrequencyRow> BuildPairFrequencyTable(int pairIndex, const std::vector<TouchstonePoint>& yPoints);

// Reads the N-port part's file into Y points (data.path and data.portCount set from the
// part). 0, or 15055 after reporting against the part.
MessageId LoadNPortYParameters(CircuitElement& part, TouchstoneData& data, std::vector<TouchstonePoint>& yPoints);

// The compiler's builder of N-port parts: builds and links the devices.
MessageId BuildTouchstoneDevice(CircuitElement& part, int electricalType, const std::string& value);

// The SPICE text of an N-port from its Y points: per pair a "G_Yij_<name>" frequency-table
// line, and per pair a 1 G resistor across the driven port ("R_Yij_<name>"), returned as
// separate lines (the G lines first) so the caller can place them.
struct NPortSpiceText {
  std::string sources;                 // the G lines, with their table rows
  std::vector<std::string> resistors;  // one line each
};
NPortSpiceText NPortToSpiceText(const std::string& spiceName, const std::vector<std::string>& plusNames,
                                const std::vector<std::string>& minusNames,
                                const std::vector<TouchstonePoint>& yPoints);

// Installs the N-port builder and its DC path edges (start-up).
void InstallNPortDevices();

}  // namespace qv
