#pragma once
// Window > Overlap in analysis mode: the analysis window fills the main window's client
// area and the circuit's window lies over it in the top-right quarter.
class QMdiArea;

namespace qv {

class CCTDoc;

// Lays out the circuit's window and its analysis window; nothing without both.
void OverlapAnalysisWindows(QMdiArea& area, CCTDoc& circuit);

}  // namespace qv
