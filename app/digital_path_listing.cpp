/*
 * Lists the paths through a circuit's digital parts together with their delays.
 * CompileCircuitForPaths has to succeed first, because the listing works on the primitives in
 * Digital(). ListDigitalPaths then resolves the delays, gets the paths as lists of primitive
 * numbers and turns each into a row. The rows point at the circuit's parts and do not own them.
 */
#include "app/digital_path_listing.h"

#include <cstdio>

#include "app/run_entry.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "digital/digital_store.h"
#include "digital/path_enumeration.h"
#include "digital/time_base.h"
#include "netlist/circuit_compile.h"
#include "solver/newton.h"

namespace qv {
namespace {

constexpr double kListingTimeBase = 1e-6;

// Primitive numbers start at 1, so 0 gives null just as a number past the table does.
const CircuitElement* PartOf(int primitive) {
  const DigitalStore& d = Digital();
  if (primitive < 1 || primitive >= static_cast<int>(d.parts.size())) return nullptr;
  return static_cast<const CircuitElement*>(d.parts[static_cast<std::size_t>(primitive)]);
}

// The first primitive of a part, or -1.
int PrimitiveOf(const CircuitElement* part) {
  if (!part) return -1;
  const DigitalStore& d = Digital();
  for (int p = 1; p <= d.primitiveCount && p < static_cast<int>(d.parts.size()); ++p)
    if (d.parts[static_cast<std::size_t>(p)] == part) return p;
  return -1;
}

}  // namespace

MessageId CompileCircuitForPaths(CCTDoc& document) {
  // The listing needs the digital parts only: a voltage loop or a node without a DC path
  // stops a run, not the paths.
  CompileDocument& compile = CompileDataOf(document).compile;
  // Set around this one call only, so that a later compile for a run is not taken for a path
  // compile.
  compile.pathsCompile = true;
  const MessageId result = CompileForRun(document);
  compile.pathsCompile = false;
  if (result != kMsgOk) {
    // These two results go back to the caller without a message; other failures are reported here.
    if (result != kMsgAlreadyReported && result != kMsgSilent) ReportMessage("E", result);
    ReleaseCircuitForPaths();
  }
  return result;
}

std::vector<DigitalPathRow> ListDigitalPaths(const CircuitElement* start, const CircuitElement* end) {
  // The time scale is set before the delays are resolved, since they are to resolve on it.
  SetDigitalTimeScale(kListingTimeBase);
  ResolveDigitalDelays();
  PathTable table;
  if (!start) {
    table = EnumerateAllPaths();
  } else {
    const int from = PrimitiveOf(start);
    // A start part that owns no primitive gives an empty list, not the list of all paths.
    if (from < 0) return {};
    if (end) {
      const int to = PrimitiveOf(end);
      if (to < 0) return {};
      table = PathsBetween(from, to);
    } else {
      EnumeratePathsFrom(from, table);
    }
  }
  std::vector<DigitalPathRow> rows;
  rows.reserve(table.size());
  for (const std::vector<int>& cells : table) {
    if (cells.empty()) continue;
    DigitalPathRow row;
    for (int p : cells) {
      const CircuitElement* part = PartOf(p);
      row.parts.push_back(part);
      const std::string name = part ? GetAttributeValue(part, kAttrPart) : std::string();
      // A missing or unnamed part keeps its place in the text: U1, an unnamed part and U3 give "U1
      // ##### U3 ".
      row.text += (name.empty() ? "#####" : name) + " ";
    }
    PathDelays(cells, row.lowHigh, row.highLow);
    rows.push_back(std::move(row));
  }
  return rows;
}

void ReleaseCircuitForPaths() {
  FreeSimulationData();
  ClearCurrentCircuit();
}

std::string PathNumberText(int row) {
  char text[16];
  // Row 7 gives "0007", while 12345 keeps its five digits.
  std::snprintf(text, sizeof text, "%4.4d", row);
  return text;
}

std::string PathDelayText(double seconds) {
  char text[64];
  FormatNumber(text, sizeof text, seconds, 4, 0, 0);
  std::string out = text;
  const std::size_t first = out.find_first_not_of(' ');
  // For text that is all blanks, substr would throw on npos, so that case is handled apart.
  out = first == std::string::npos ? std::string() : out.substr(first);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace qv
