/*
 * Lets expressions refer to curves that are already plotted. Runs of tokens that equal a panel's X
 * or Y expression are replaced by one reference token carrying a curve code, and that code later
 * leads back to the panel and its stored column. InstallPlotCurveHooks hands four functions to the
 * expression code; they work on whichever plot document is current when they are called. The phase
 * margin check uses the same substitution to find the partner curve.
 */
#include "plot/curve_references.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "circuit/cct_doc.h"
#include "core/report_message.h"
#include "expr/compiler.h"
#include "expr/plot_curves.h"
#include "expr/run_data.h"
#include "plot/analysis_doc.h"
#include "plot/plot_compile_context.h"
#include "plot/performance_functions.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

constexpr MessageId kMsgPhaseMarginForm = 10438;
constexpr MessageId kMsgCompanionMissing = 5450;
constexpr MessageId kMsgNotDbOrPhase = 5451;
constexpr int kOpDb = 86;
constexpr int kOpPhase = 38;

struct Candidate {
  const CompiledExpression* expression;
  int code;
  const std::string* text;
};

// State cell tokens match on their opcode alone; other tokens must be the same in full. An empty
// candidate would match anywhere, so the caller skips it first.
bool MatchesAt(const std::vector<ExpressionToken>& tokens, std::size_t at, const CompiledExpression& candidate) {
  const std::vector<ExpressionToken>& c = candidate.tokens;
  if (at + c.size() > tokens.size()) return false;
  for (std::size_t k = 0; k < c.size(); ++k) {
    const ExpressionToken& t = tokens[at + k];
    const bool stateCells = t.opcode == kOpStateCell && c[k].opcode == kOpStateCell;
    if (!stateCells && !SameToken(t, c[k])) return false;
  }
  return true;
}

int LastOpcode(const CompiledExpression& e) { return e.tokens.empty() ? 0 : e.tokens.back().opcode; }

// Null when there is no current analysis document or it is of another type; the callers test for
// it.
const CAPDoc* CurrentPlotDocument() { return dynamic_cast<const CAPDoc*>(CurrentCircuit().g_currentAnalysisDoc); }

// Code 5 is the Y curve of panel 2, code 4 its X. The sign is tested separately because -1 / 2 is
// 0 and would pass as panel 0.
const PlotPanel* PanelOfCode(const CAPDoc* document, int code) {
  const int panel = code / 2;
  return document && code >= 0 && panel < document->PanelCount() ? &document->Panel(panel) : nullptr;
}

// Without a plot document the argument stays as it is and the result is still success.
MessageId ResolveInCurrentDocument(CompiledExpression& argument, int referenceOpcode) {
  const CAPDoc* document = CurrentPlotDocument();
  return document ? SubstituteCurveReferences(argument, referenceOpcode, *document) : kMsgOk;
}

// A phase margin is measured on DB(x) or PH(x) plotted against F, with its partner too.
MessageId CheckPhaseMarginCurve(int code) {
  const CAPDoc* document = CurrentPlotDocument();
  const PlotPanel* panel = PanelOfCode(document, code);
  // An odd code is a Y curve; an X curve has no phase margin.
  if (!panel || code % 2 != 1 || panel->xLetter != 'F') return kMsgPhaseMarginForm;
  const int outer = LastOpcode(panel->yExpression);
  if (outer != kOpDb && outer != kOpPhase) return kMsgPhaseMarginForm;
  // The search reports its own error, so the result here says that no second message is needed.
  return FindPhaseMarginCompanion(*document, *panel) ? kMsgOk : kMsgAlreadyReported;
}

const double* StoredCurveValue(int code, int pointIndex) {
  const CAPDoc* document = CurrentPlotDocument();
  const PlotPanel* panel = PanelOfCode(document, code);
  if (!panel) return nullptr;
  return document->GetPointValue(code % 2 ? panel->yColumn : panel->xColumn, pointIndex);
}

MessageId MeasureCurrentCurve(const PerformanceCall& call, double* value) {
  const CAPDoc* document = CurrentPlotDocument();
  PerformanceContext context;
  context.document = document;
  context.panel = PanelOfCode(document, call.curveCode);
  context.condition = call.condition;
  context.branch = call.branch;
  const MessageId result = EvaluatePerformanceFunction(context, call.function, call.values);
  *value = context.result.value;
  return result;
}

}  // namespace

MessageId SubstituteCurveReferences(CompiledExpression& expression, int referenceOpcode, const CANDoc& document) {
  try {
    std::vector<Candidate> candidates;
    for (int i = 0; i < document.PanelCount(); ++i) {
      const PlotPanel& panel = document.Panel(i);
      candidates.push_back({&panel.xExpression, CurveCode(i, 0), &panel.xText});
      candidates.push_back({&panel.yExpression, CurveCode(i, 1), &panel.yText});
    }
    // Longest first, so that with V(1) and V(1)+V(2) both plotted, the sum is replaced as a whole
    // before its first part can match. Among equal lengths the lower panel wins, and X before Y.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.expression->tokens.size() > b.expression->tokens.size();
    });
    std::vector<ExpressionToken>& tokens = expression.tokens;
    for (std::size_t at = 0; at < tokens.size(); ++at) {
      for (const Candidate& c : candidates) {
        if (c.expression->tokens.empty() || !MatchesAt(tokens, at, *c.expression)) continue;
        ExpressionToken reference;
        reference.opcode = static_cast<std::int16_t>(referenceOpcode);
        reference.isLeaf = 1;
        reference.index = c.code;
        reference.text = *c.text;
        // Three matching tokens at position 1 of five leave three tokens with the reference at 1.
        // The loop then moves past it, so a new reference is not matched again.
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                     tokens.begin() + static_cast<std::ptrdiff_t>(at + c.expression->tokens.size()));
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), std::move(reference));
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // Replacements made before memory ran out stay in the expression.
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

// Builds the partner's text from the Y text, DB(V(2)) giving PH(V(2)), compiles it and looks for
// it among the plotted curves. Each null return has reported an error before. The result points
// into the document and lives no longer than its panel.
const PlotPanel* FindPhaseMarginCompanion(const CAPDoc& document, const PlotPanel& panel) {
  const int outer = LastOpcode(panel.yExpression);
  const std::size_t open = panel.yText.find('(');
  if ((outer != kOpDb && outer != kOpPhase) || open == std::string::npos) {
    ReportMessage("E", kMsgNotDbOrPhase);
    return nullptr;
  }
  const int partner = outer == kOpDb ? kOpPhase : kOpDb;
  const std::string text = (outer == kOpDb ? "PH" : "DB") + panel.yText.substr(open);
  CompiledExpression compiled;
  CompileContext context;
  const int kind = CurrentAnalysis().g_analysisKind;
  InitPlotCompileContext(context, text, &compiled, kind);
  context.silent = 1;
  const PlotPanel* found = nullptr;
  // The whole text must shrink to one reference with an odd index, a Y curve. If more tokens
  // remain, just a part of it is plotted, which is not enough.
  if (CompileExpression(context) == kMsgOk &&
      SubstituteCurveReferences(compiled, kOpCurveRef, document) == kMsgOk && compiled.tokens.size() == 1 &&
      compiled.tokens[0].opcode == kOpCurveRef && compiled.tokens[0].index % 2 == 1) {
    const PlotPanel& candidate = document.Panel(compiled.tokens[0].index / 2);
    if (LastOpcode(candidate.yExpression) == partner) found = &candidate;
  }
  if (!found) ReportMessage("E", kMsgCompanionMissing, text.c_str(), text.c_str());
  return found;
}

void InstallPlotCurveHooks() {
  PlotCurveHooks& hooks = PlotCurves();
  hooks.resolvePlotCurve = ResolveInCurrentDocument;
  hooks.checkPhaseMargin = CheckPhaseMarginCurve;
  hooks.curveValue = StoredCurveValue;
  hooks.evaluatePerformance = MeasureCurrentCurve;
}

}  // namespace qv
