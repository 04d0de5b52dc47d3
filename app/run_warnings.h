#pragma once
// Conditions a circuit watches during a run (".WARNING [\"title\",] \"message\"
// condition[, value]"): each statement becomes a run warning of its circuit; at every
// accepted point of a run the conditions that have not fired yet are evaluated, and at
// the end of the run every warning that fired is shown on the schematic as a grid text,
// one per title with a line per warning. Where such a text stands and how it looks is
// remembered per title (the "Warning" placements) so that it comes back there after each run.
#include <string>
#include <vector>

#include "circuit/circuit_element.h"
#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

class CCTDoc;
struct CompileDocument;

struct RunWarning {
  std::string title;            // empty: "Warning:"
  std::string message;          // \n in the statement's text becomes CR LF
  std::string condition;
  std::string valueExpression;  // empty: the run's sweep variable
  bool fired = false;
  double value = 0.0;
  SourceRef source;
  int placement = -1;           // the slot of its title
};

struct WarningPlacement {
  std::string title;            // empty: a free slot
  int x = 12, y = 13;
  ObjectStyle style;
  FontSpec font{10, 0, 0, 0};  // the size of grid texts, so stacked titles do not overlap
};

struct RunWarningTable {
  std::vector<RunWarning> records;
  std::vector<WarningPlacement> placements;
};
RunWarningTable& RunWarningsOf(const CCTDoc& document);
void ForgetRunWarnings(const CCTDoc& document);

// The compiler's hook for a .WARNING statement: 0, or 15055 once reported.
MessageId ParseWarningStatement(CompileDocument& document, const char* statement, const SourceRef& source);
// A new compile of the circuit: its records go.
void ClearRunWarnings(CCTDoc& document);
// Run start: fired flags cleared, the warning texts of the schematic removed (their
// placements kept).
void RemoveWarningTexts(CCTDoc& document);
// An accepted point of the circuit's run (analysis kind 0 transient, 1 AC, 2 DC).
MessageId CheckRunWarnings(CCTDoc& document, int analysisKind);
// Run end: the fired warnings as grid texts; true when the schematic changed.
bool PostRunWarnings(CCTDoc& document, int analysisKind);
// Remembers a warning text's position, style and font under its title.
void SaveWarningPlacement(RunWarningTable& table, const GridTextRecord& text);

}  // namespace qv
