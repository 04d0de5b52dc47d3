/*
 * Accepts a transient branch only if every panel plots one digital node's state against plain
 * time, collecting a pointer to each state; a single panel that reads more rejects the whole
 * branch.
 */
#include "plot/digital_states_read.h"

#include "analysis/limits_parse.h"
#include "expr/compiled_expression.h"
#include "expr/run_data.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "plot/run_step.h"

namespace qv {
namespace {

// The one operand of an expression read through a pointer with this opcode, or null.
const void* SolePointer(const CompiledExpression& expression, int opcode) {
  if (expression.tokens.size() != 1 || !expression.commonParts.empty() || expression.IsWholeWaveform()) return nullptr;
  const ExpressionToken& t = expression.tokens[0];
  return t.opcode == opcode ? t.pointer : nullptr;
}

}  // namespace

void FindDigitalStatesRead(CG2DDoc& d) {
  d.digitalStatesRead.clear();
  d.digitalStatesBranch = -1;
  if (d.analysisKind != kLimitsTransient || d.caseRecorder || d.differenceCurves || d.runningPointWork != 0 ||
      LimitsGlobals().g_dynamicMode != kDynamicNone || EveryPointWatched(d) || d.panels.empty())
    return;
  for (const auto& p : d.panels) {
    const PlotPanel& panel = *p;
    if (!panel.digital || panel.plotType != kPlotRectangular || !panel.importCurves[kAxisX].empty() ||
        !panel.importCurves[kAxisY].empty() || panel.xLetter == 'F')
      return;
    // Comparing addresses admits only the bare time variable: 2*T compiles to several tokens and
    // is refused.
    if (SolePointer(panel.xExpression, kOpDoublePtr) != &RunData().vars.time) return;
    const void* state = SolePointer(panel.yExpression, kOpDigitalStatePtr);
    if (!state) {
      d.digitalStatesRead.clear();
      return;
    }
    d.digitalStatesRead.push_back(state);
  }
  // Set last, since this number is what makes the list valid: a return inside the loop can leave
  // pointers behind, but with the branch still at -1.
  d.digitalStatesBranch = PlotRun().g_currentBranchNumber;
}

}  // namespace qv
