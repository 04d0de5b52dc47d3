#pragma once
// The main window's commands of the derived windows: 14570 Add Performance Window, 17154
// Add Histogram, 14650 Add FFT Window, 14600 Add 3D Window; and the registration of the
// window kinds with the window services.
#include <string>

class QWidget;

namespace qv {

class CMDIView;
class DerivedWindowDoc;

// Makes the window over the current analysis, computes it and asks for its properties; a
// cancelled sheet closes the new window again. The new document, or null.
DerivedWindowDoc* AddDerivedWindow(int command, QWidget* parent);
// The analysis is on, no run is busy, fewer than ten windows of the kind are open and the
// last run has what the window derives from.
bool DerivedWindowCommandEnabled(int command);
// The Delete commands of the kinds: 14602 3D, 14572 performance, 17181 histograms, 14651
// FFT. Enabled while the current analysis has windows of the kind and no run is busy.
bool DeleteDerivedWindowsEnabled(int command);
// A list of the kind's windows of the current analysis; the chosen ones close and their
// records leave the circuit. The number of windows deleted.
int DeleteDerivedWindows(int command);
// Registers the window kinds' templates and the hook that recomputes the windows after
// every run (call with the other window services, before they are installed).
void RegisterDerivedWindows();
// Numeric Output (F5) when the top window is a derived window that writes its own table:
// true when it is one (the command is then the window's); `path` is the file written,
// empty when nothing was written.
bool RunDerivedNumericOutput(CMDIView* view, QWidget* parent, std::string& path);

}  // namespace qv

#include <string>
#include <vector>

namespace qv {

// Load MC File (17102): asks for a numeric output file ("Open MC"), finds its SPICE text
// circuit (the same name with the .ckt extension) and writes one circuit per Monte Carlo
// failure reported in it. The circuits written; with none message 13952 is shown.
std::vector<std::string> RunLoadMonteCarloFileCommand(QWidget* parent);

}  // namespace qv
