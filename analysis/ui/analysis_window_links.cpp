/*
 * Keeps the one pointer through which the set-up windows reach the analysis.
 */
#include "analysis/ui/analysis_window_links.h"

namespace qv {
namespace {
AnalysisWindowLinks* g_links = nullptr;
}

AnalysisWindowLinks* AnalysisLinks() { return g_links; }
void InstallAnalysisWindowLinks(AnalysisWindowLinks* links) { g_links = links; }

}  // namespace qv
