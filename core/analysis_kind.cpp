/*
 * Keeps the one program-wide analysis kind record and registers a reset that restores its default
 * value.
 */
#include "core/analysis_kind.h"

#include "core/state_registry.h"

namespace qv {
namespace {
AnalysisKindGlobals g_current;
const bool g_registered = RegisterStateReset([] { g_current = AnalysisKindGlobals{}; });
}  // namespace

AnalysisKindGlobals& CurrentAnalysis() {
  (void)g_registered;
  return g_current;
}

}  // namespace qv
