#pragma once
// The small test circuits that show a part's characteristic curve: for the part's
// electrical type and the chosen curve, the parts (the part under test keeps its name,
// value and model), the analysis kind, its default limits and the plotted rows. The
// circuit is placed on an empty schematic whose nodes are joined by node-name texts and
// grounds at the pins, so the placement does not depend on the shapes' pin geometry.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/message_id.h"
#include "editor/model_statement_text.h"

namespace qv {

class CCirDoc;
class CG2DDoc;

inline constexpr MessageId kMsgVariable1RangeNegative = 5490;

// A part of a test circuit: the library component, its name, value and model (empty:
// the component's defaults) and the node of each pin ("0" is ground).
struct TestCircuitPart {
  std::string component;
  std::string name;
  std::string value;
  std::string model;
  std::vector<std::string> nodes;
  // Further attributes (id, text), set last: the edited part's own for parts under test
  // that take them over.
  std::vector<std::pair<int, std::string>> attributes = {};
};

// A plotted row of the limits: expressions, ranges, option bits.
struct TestCircuitRow {
  std::string x, y, xRange, yRange;
  int options = 0;
};

struct TestCircuit {
  int kind = 2;  // limits kind: 0 transient, 1 AC, 2 DC
  std::vector<TestCircuitPart> parts;
  std::string text;                                   // the Text page
  std::vector<std::pair<int, std::string>> defaults;  // limits fields the defaults set
  int sweep1Method = 0, sweep2Method = 0, acSweepMethod = 0;
  std::vector<TestCircuitRow> rows;
  std::string titleSuffix;  // appended to the title template of the kind
};

// What the builder takes from the part attribute dialog.
struct CurveRequest {
  int electricalType = 0;
  int curve = 0;                 // index in the curve list of the type
  std::string componentName;     // the edited part's library component
  std::string partName;          // the part under test keeps its name
  std::string value;             // its expanded VALUE
  std::string modelName;         // the dialog's model name
  std::string modelText;         // the .MODEL statement of that model ("" when none found)
  std::string level;             // the model's first parameter (LEVEL) as text
  int plotWidth = 400;           // the plot window's width in pixels (time steps of sources)
  // The edited part's attributes of its type's default list (id, expanded text): what a
  // part under test without a model of its own takes over.
  std::vector<std::pair<int, std::string>> typeAttributes;
  // The edited circuit's transient "Time Range" and "Maximum Time Step" ("" when unset).
  std::string circuitTimeRange, circuitMaxTimeStep;
  // A user source's waveform: the last time of its file's T column (0: no points); none
  // when the file cannot be read.
  std::optional<double> userWaveformEnd;
  int outputCount = 1;  // a digital part's outputs
};

// The test circuit of the request; none for a type or curve without one, or when the
// family needs a model text and there is none.
std::optional<TestCircuit> DescribeTestCircuit(const CurveRequest& request);

// Places the circuit on page 0 of the (empty) schematic and puts its text on the first
// text page. 0, or the failure (a component missing from the libraries: 15055 after
// reporting).
MessageId PlaceTestCircuit(CCirDoc& schematic, const TestCircuit& circuit);

// Writes the circuit's limits into the plot document: the default field texts when
// `useDefaults`, then always the methods and the rows.
void ApplyTestCircuitLimits(CG2DDoc& plot, const TestCircuit& circuit, bool useDefaults);

}  // namespace qv
