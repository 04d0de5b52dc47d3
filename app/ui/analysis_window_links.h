#pragma once
// The analysis set-up windows joined to the program (app/ui/analysis_window_links.cpp).
namespace qv {

// Registers the watch window's template and installs, with the window services, the
// links of the analysis windows and the run's hooks that reach them.
void RegisterAnalysisWindowLinks();

}  // namespace qv
