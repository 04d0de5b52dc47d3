/*
 * Decides whether a panel's imported curves are digital and hands their levels to the logic
 * simulator. MarkDigitalImports compiles each curve name to find the node it reads and stores the
 * result in the curve. PublishDigitalImports later relies on those marks, so marking has to come
 * first.
 */
#include "plot/digital_imports.h"

#include <cstdint>

#include "digital/imported_states.h"
#include "expr/compiler.h"
#include "expr/run_data.h"
#include "plot/plot_compile_context.h"
#include "plot/plot_panel.h"

namespace qv {
namespace {

// The digital node a curve name reads (D(node) alone), else 0; `digital` tells whether the
// name reads digital states at all.
int DigitalNodeOfName(const std::string& name, int analysisKind, bool& digital) {
  digital = false;
  CompiledExpression compiled;
  CompileContext context;
  InitPlotCompileContext(context, name, &compiled, analysisKind);
  context.silent = 1;
  if (CompileExpression(context) != kMsgOk) return 0;
  digital = (compiled.usage & kUsageDigital) != 0;
  const ExprCircuit* circuit = RunData().circuit;
  if (!digital || !circuit || !circuit->digitalStates || compiled.tokens.size() != 1 ||
      compiled.tokens[0].opcode != kOpDigitalStatePtr)
    return 0;
  // The token points into the circuit's state array, so the distance from its base is the node
  // number: five elements past the base is node 5. Number 0 means no node.
  const auto* state = static_cast<const std::int16_t*>(compiled.tokens[0].pointer);
  const std::ptrdiff_t node = state - circuit->digitalStates;
  return node >= 1 && node < static_cast<std::ptrdiff_t>(circuit->digitalNodeNames.size()) ? static_cast<int>(node)
                                                                                           : 0;
}

}  // namespace

bool MarkDigitalImports(std::vector<ImportedCurve>& curves, int analysisKind) {
  for (ImportedCurve& c : curves) c.digital = false, c.digitalNode = 0;
  if (curves.empty()) return false;
  bool digital = false;
  // The first curve alone decides for the whole panel; a later one that names no digital node is
  // still marked digital, with node 0.
  DigitalNodeOfName(curves.front().curve, analysisKind, digital);
  if (!digital) return false;
  for (ImportedCurve& c : curves) {
    bool readsDigital = false;
    c.digital = true;
    c.digitalNode = DigitalNodeOfName(c.curve, analysisKind, readsDigital);
  }
  return true;
}

void PublishDigitalImports(const std::vector<const ImportedCurve*>& curves, bool transient) {
  std::vector<ImportedDigitalCurve> out;
  if (transient) {
    for (const ImportedCurve* c : curves) {
      if (!c->digital || c->digitalNode < 1) continue;
      ImportedDigitalCurve curve;
      curve.node = c->digitalNode;
      curve.times = c->x;
      curve.levels.reserve(c->re.size());
      // Only the low three bits hold the level, so a stored state of 11 gives level 3.
      for (double state : c->re) curve.levels.push_back(static_cast<int>(state) & 7);
      out.push_back(std::move(curve));
    }
  }
  // Called with an empty list too, which is how a non-transient run hands over none.
  SetImportedDigitalCurves(std::move(out));
}

}  // namespace qv
