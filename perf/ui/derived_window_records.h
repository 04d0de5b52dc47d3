#pragma once
// The derived windows kept with their circuit. The circuit's analysis document holds the
// records of its 3D, performance, Monte Carlo and FFT windows (CG2DDoc::derived), which
// the circuit file saves and reads. An open window works on its own copy of its record;
// the copy goes back into the record before the circuit file is written and when the
// analysis ends (the window closes, the record stays and its window opens again with the
// next analysis window of its kind). Closing a window by hand deletes its record.

namespace qv {

class CCTDoc;
class CG2DDoc;
class DerivedWindowDoc;

// Appends the window's record to the analysis document's list of its kind and links the
// window to it; the circuit is marked changed.
void KeepWithCircuit(DerivedWindowDoc& window, CG2DDoc& owner);
// The open windows' copies into their records (before the circuit file is written).
void StoreDerivedWindowRecords(CG2DDoc& owner);
// The analysis ended: the records are stored and the windows closed, the records kept.
void CloseDerivedWindowsOf(CG2DDoc& owner);
// The analysis window of `kind` opened: every record of the kind that was shown and has
// no open window gets its window again.
void ReopenDerivedWindows(CG2DDoc& owner, int kind);
// The window's settings changed: the circuit that keeps it is marked changed.
void NoteWindowChanged(const DerivedWindowDoc& window);
// The window was closed by hand: its record leaves the analysis document.
void ForgetRecord(DerivedWindowDoc& window);
// The open circuit whose analysis document `owner` is; null when none is open.
CCTDoc* CircuitOfAnalysis(const CG2DDoc* owner);

}  // namespace qv
