#pragma once
// The sensitivity: how output expressions of the DC operating point change with the
// circuit's component, model and symbolic parameters. For each parameter the outputs
// are computed at its nominal value p0 and at p1 = p0 (1 + 1e-6); the absolute
// sensitivity is (Y0 - Y1) / (p0 - p1), the relative one (percent per percent) that times
// p0 / Y0. Both solutions are Newton steps from one refined operating point (see
// solver/operating_point_response.h), so the quotients are derivatives, not Newton's
// tolerance over the step. The report of every parameter goes to a file of its own.
#include <array>
#include <string>
#include <vector>

#include "core/message_id.h"
#include "sweep/stepping_entry.h"

namespace qv {

class CCTDoc;

inline constexpr MessageId kMsgNeedInputVariable = 14195;     // "%ENeed to select an input variable."
inline constexpr MessageId kMsgNeedOutputExpression = 14201;  // "%ENeed to enter an output expression."

inline constexpr int kSensitivityOutputCount = 10;
// The relative step of a parameter.
inline constexpr double kSensitivityStep = 1e-6;

struct SensitivityRow {
  std::string name;   // "item.parameter"
  double nominal = 0.0;
  bool run = false;   // false when the nominal value is 0 ("N/A")
  // Per non-empty output: "%g" of the value, "N/A", "error" or "inf".
  std::vector<std::string> absolute, relative;
  std::vector<double> absoluteValue, relativeValue;
};

struct SensitivityResults {
  std::vector<std::string> outputs;  // the non-empty outputs, in order
  std::vector<SensitivityRow> rows;
  std::string reportPath;            // the report file written
};

// Compiles the circuit, solves its operating point and works every parameter of the
// selection (bound as stepping entries; those that do not bind are dropped). An empty
// selection takes the default one; outputs that are all empty take the text's .SENS
// outputs. The report is written to a new file in the data folder of the user folder
// (the circuit's name with the extension "sen", or "OUT" for a circuit named .SEN; a name
// already taken gets a number), never over an existing file. 14195 without parameters,
// 14201 without outputs; 15055 after a reported failure.
MessageId CalculateSensitivity(CCTDoc& document, std::vector<SteppingEntry> selection,
                               std::array<std::string, kSensitivityOutputCount> outputs,
                               SensitivityResults& results);

// A name in the data folder for the report of the circuit that no file has yet.
std::string NewSensitivityReportPath(const std::string& circuitPath);

// Messages reported while a report is open go into it too, as
// "item.parameter: caption, text" lines (program start).
void InstallSensitivityReportRouting();

}  // namespace qv
