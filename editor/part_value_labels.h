#pragma once
// The labels a run leaves on the schematic beside its parts: the currents of parts and of
// transistor pins, each part's dissipated, generated and stored power, and the operating
// condition of semiconductors ("SAT", "OFF" ...). The table is rebuilt after every run; a
// label dragged away keeps its offset across rebuilds by matching the previous table.
#include <functional>
#include <string>
#include <vector>

#include "circuit/cir_doc.h"
#include "circuit/grid_rect.h"

namespace qv {

// Flag bits of a label.
inline constexpr int kLabelPowerStored = 1;
inline constexpr int kLabelPowerGenerated = 2;
inline constexpr int kLabelPowerDissipated = 4;
inline constexpr int kLabelCurrent = 8;
inline constexpr int kLabelCondition = 16;
inline constexpr int kLabelSuppressed = 32;
inline constexpr int kLabelPowerHidden = 64;
inline constexpr int kLabelCurrentHidden = 128;
inline constexpr int kLabelConditionHidden = 256;

struct PartValueLabel {
  int flags = 0;
  double value[3][2] = {};          // current: [0]; powers: dissipated, generated, stored
  GridPoint anchor;                 // fine units
  GridPoint offset;                 // fine units, moved by dragging
  int sign = 1;                     // 1 when the current was not negative when last drawn
  int parameter = 0;                // power labels: the device's condition code
  const CircuitElement* part = nullptr;
  GridPoint partPosition;           // world units: recognises the label after a rebuild
  std::string partName;             // at most 12 characters
  GridRect rect{-1, -1, -1, -1};    // where it was drawn last
};

// What the run tells about a part's device.
class PartValueReader {
 public:
  virtual ~PartValueReader() = default;
  // The present current of a terminal ('\0' for the device's own current); false when
  // the device has none. Imaginary part 0 outside an AC display.
  virtual bool TerminalCurrent(const CircuitElement& part, char terminal, double& re, double& im) const = 0;
  // Dissipated, generated and stored power and the condition code; false without a device.
  virtual bool Powers(const CircuitElement& part, double powers[3], int& condition) const = 0;
  // The same as real and imaginary parts (complex in an AC display); by default the real
  // powers with imaginary parts 0.
  virtual bool ComplexPowers(const CircuitElement& part, double powers[3][2], int& condition) const {
    double real[3] = {0, 0, 0};
    if (!Powers(part, real, condition)) return false;
    for (int i = 0; i < 3; ++i) powers[i][0] = real[i], powers[i][1] = 0.0;
    return true;
  }
  // Whether the compiler built a device for the part.
  virtual bool HasDevice(const CircuitElement& part) const = 0;
};

// Which values the schematic shows (the Current, Power and Condition view switches).
struct PartValueDisplay {
  bool current = false;
  bool power = false;
  bool condition = false;
  bool Any() const { return current || power || condition; }
};

// Rebuilds the table after a run; offsets of the previous table are carried over.
void BuildValueLabels(const CCirDoc& document, const PartValueReader& reader, std::vector<PartValueLabel>& labels);

// "SAT", "ON", "OFF", "HOT", "ZENER", "LIN", "WEAK" for codes 1 to 7, "" otherwise.
const char* GetConditionName(int code);

// The text a label shows with the switches on (lines separated by CR LF); empty when it
// shows nothing. Currents show without their sign unless the values are complex.
std::string ValueLabelText(const PartValueLabel& label, const PartValueDisplay& display,
                           const std::function<std::string(double)>& format, bool realDisplay = true);
// The same with a number format of complex values (real and imaginary part).
std::string ComplexValueLabelText(const PartValueLabel& label, const PartValueDisplay& display,
                                  const std::function<std::string(double, double)>& format, bool realDisplay);

// Condition Offsets section lines: "name,flags,x,y,dx,dy" of every label moved away.
std::vector<std::string> ConditionOffsetLines(const std::vector<PartValueLabel>& labels);
// Reads one such line back: the label's part is the first part named so (ignoring case);
// false when the line is malformed or no part has the name.
bool ReadConditionOffsetLine(const CCirDoc& document, const std::string& text, std::vector<PartValueLabel>& labels);

}  // namespace qv
