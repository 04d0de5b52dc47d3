#pragma once
// The entry to every analysis of a circuit document: make the circuit current, set the
// analysis kind, compile, prepare models, devices and solver for the kind, and leave the
// analysis again. The Analysis menu, the command line, batch runs and probe mode all
// start here; a failure is reported once and ends the analysis at once.
//
// These are the circuit document's run operations. They live above the engine folders
// they call (compiler, device models, solver, analysis document), so they are free
// functions taking the document rather than members of it.
#include "core/message_id.h"

namespace qv {

class CCTDoc;
class CG2DDoc;

inline constexpr MessageId kMsgNeedsSineSource = 10450;

// The run globals of the entry that are not part of another subsystem's state.
struct RunEntryState {
  int pendingHelpContext = 0;
  bool dynamicMode = false;          // the main frame's dynamic mode (Dynamic DC/AC)
  bool batchOrDemo = false;          // a batch run or the demo player is active
};
RunEntryState& RunEntry();

// The circuit's 2D analysis document, made on first use and owned by the circuit.
CG2DDoc& AnalysisDocumentOf(CCTDoc& document);
// A new 2D analysis document of the circuit (the documents' factory at start-up).
class CDoc;
CDoc* MakeAnalysisDocument(CCTDoc& circuit);

// Sets the program's analysis kind (core/analysis_kind.h) and the number expressions read
// as ANALYSIS.
void SetAnalysisKind(int kind, double number);

// Starts an analysis of the kind (0 transient, 1 AC, 2 DC, 3 distortion); failures are
// reported inside. Returns the dispatch result for callers that need it (batch runs).
MessageId RunAnalysis(CCTDoc& document, int kind, bool probe);
MessageId DispatchAnalysis(CCTDoc& document, int kind);
MessageId CompileForRun(CCTDoc& document);
// The solver's preparation of the kind after a compile (transient and distortion make
// their operating point matrix; AC and DC prepare theirs in their drivers).
MessageId PrepareSolverForKind(CCTDoc& document, int kind);
// Leaves the current analysis; noWriteBack is set after a failed dispatch.
void EndAnalysis(CCTDoc& document, bool noWriteBack);

}  // namespace qv
