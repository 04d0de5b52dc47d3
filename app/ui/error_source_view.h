#pragma once
// After a failed compile: the statement that failed, shown in its text window.
namespace qv {

class CCTDoc;

// The compile's recorded error source (a statement of a text or file, or a part read from
// the circuit's own text) brought into view: its document's window comes forward (a file
// no window holds is opened) with the statement and its continuation lines selected.
// Called after the failure was reported; nothing happens when no line was recorded.
void ShowRecordedErrorSource(CCTDoc& circuit);

}  // namespace qv
