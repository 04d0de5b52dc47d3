#include "filter/filter_response.h"

#include "core/floating_point_scope.h"

#include <cmath>
#include <cctype>
#include <complex>
#include <numbers>
#include <string>

#include "core/analysis_kind.h"
#include "core/floating_point_scope.h"
#include "expr/compiled_expression.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "filter/design_entry.h"
#include "filter/filter_designer.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_definitions.h"

namespace qv {
namespace {

constexpr int kDefineStatementKind = 3;
constexpr std::uint32_t kAcContext = 1u << 1;
constexpr std::uint32_t kAcceptedClasses = 0x840;

// The body of a ".define NAME body" text: what follows the name, lines joined.
std::string DefinedBody(const std::string& text) {
  std::string upper;
  for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t define = upper.find(".DEFINE ");
  if (define == std::string::npos) return {};
  std::size_t p = define + 8;
  while (p < upper.size() && (upper[p] == ' ' || upper[p] == '\t')) ++p;
  while (p < upper.size() && (std::isalnum(static_cast<unsigned char>(upper[p])) || upper[p] == '_')) ++p;
  std::string body;
  for (; p < upper.size(); ++p) body += upper[p] == '\r' || upper[p] == '\n' ? ' ' : upper[p];
  return body;
}

// The evaluator reads S as j 2 pi F of an AC point; the variables and the analysis kind
// are put back afterwards.
class AcPointScope {
 public:
  explicit AcPointScope(int kind = 1) : saved_(RunData().vars), kind_(CurrentAnalysis().g_analysisKind) {
    CurrentAnalysis().g_analysisKind = kind;
  }
  ~AcPointScope() {
    RunData().vars = saved_;
    CurrentAnalysis().g_analysisKind = kind_;
  }
  AcPointScope(const AcPointScope&) = delete;
  AcPointScope& operator=(const AcPointScope&) = delete;

 private:
  ExprRunVariables saved_;
  int kind_;
};

}  // namespace

std::string FilterTransferFunctionText(const CFilterDesigner& d) {
  const std::string& text = d.spec.filterType == kFilterLowPass ? d.lowPassProductText : d.bandProductText;
  if (text.empty() || d.unitDefineText.empty()) return {};
  AttributeExpander expander;
  expander.Init(nullptr);
  std::string unit = d.unitDefineText;
  for (char& c : unit)
    if (c == '\r' || c == '\n') c = ' ';
  if (ParseDefineStatement(expander, unit.c_str(), SourceRef{}, kDefineStatementKind) != kMsgOk) return {};
  std::string expanded;
  if (ExpandAttribute(expander, expanded, 1, DefinedBody(text), false, 1) != kMsgOk) return {};
  return expanded;
}

namespace {

// The transfer function compiled; false (nothing kept) when it does not compile.
bool CompileTransferFunction(const CFilterDesigner& d, CompiledExpression& expression) {
  std::string text = FilterTransferFunctionText(d);
  if (text.empty()) return false;
  NormalizeExpressionText(text);
  CompileContext context;
  InitCompileContext(context, text, &expression, kAcContext, kAcceptedClasses);
  if (CompileExpression(context) == kMsgOk) return true;
  FreeExpression(expression);
  return false;
}

// H(s) at a complex s: the evaluator reads S as the Laplace abscissa plus j 2 pi F while
// the analysis kind is the transient one.
std::complex<double> TransferAt(CompiledExpression& expression, std::complex<double> s) {
  RunData().vars.laplaceAbscissa = s.real();
  RunData().vars.frequency = s.imag() / (2 * std::numbers::pi);
  double h[2] = {0, 0};
  if (EvaluateExpression(expression, h) != kMsgOk) return {0, 0};
  return {h[0], h[1]};
}

}  // namespace

MessageId ComputeFilterTimeResponse(const CFilterDesigner& d, int points, bool step, FilterTimeColumns& out) {
  const FloatingPointScope ownFaults;  // as for the frequency response
  out = {};
  if (points < 2 || d.spec.designFrequency <= 0) return kMsgAlreadyReported;
  AcPointScope scope(0);
  CompiledExpression expression;
  if (!CompileTransferFunction(d, expression)) return kMsgAlreadyReported;
  // The Euler algorithm (Bromwich line summed with binomial averaging):
  // f(t) = 10^(M/3) / t sum_k eta_k Re F(beta_k / t), beta_k = M ln(10) / 3 + j pi k.
  constexpr int kM = 16;
  std::vector<double> eta(2 * kM + 1);
  eta[0] = 0.5;
  for (int k = 1; k <= kM; ++k) eta[static_cast<std::size_t>(k)] = 1;
  eta[2 * kM] = std::pow(2.0, -kM);
  double binomial = 1;  // C(M, j)
  for (int j = 1; j < kM; ++j) {
    binomial = binomial * (kM - j + 1) / j;
    eta[static_cast<std::size_t>(2 * kM - j)] = eta[static_cast<std::size_t>(2 * kM - j + 1)] + std::pow(2.0, -kM) * binomial;
  }
  for (int k = 1; k <= 2 * kM; k += 2) eta[static_cast<std::size_t>(k)] = -eta[static_cast<std::size_t>(k)];
  const double end = 10 / d.spec.designFrequency;
  for (int i = 0; i < points; ++i) {
    const double t = end * i / (points - 1);
    double value = 0;
    if (t > 0) {
      double sum = 0;
      for (int k = 0; k <= 2 * kM; ++k) {
        const std::complex<double> s(kM * std::log(10.0) / 3 / t, std::numbers::pi * k / t);
        const std::complex<double> h = TransferAt(expression, s);
        sum += eta[static_cast<std::size_t>(k)] * (step ? h / s : h).real();
      }
      value = std::pow(10.0, kM / 3.0) / t * sum;
    }
    out.time.push_back(t);
    out.value.push_back(value);
  }
  FreeExpression(expression);
  return kMsgOk;
}

MessageId ComputeFilterResponse(const CFilterDesigner& d, int points, FilterResponseColumns& out) {
  out = {};
  if (points < 2) return kMsgAlreadyReported;
  // The designer's windows call this from the window thread, where the toolkit's own
  // drawing may have left floating-point flags raised: those are not this response's faults.
  const FloatingPointScope ownFaults;
  AcPointScope scope;
  CompiledExpression expression;
  if (!CompileTransferFunction(d, expression)) return kMsgAlreadyReported;
  double fHigh = 0, fLow = 0;
  GetResponseFrequencyRange(d, fHigh, fLow);
  const double step = std::pow(fHigh / fLow, 1.0 / (points - 1));
  double f = fLow, previousPhase = 0;
  for (int i = 0; i < points; ++i, f *= step) {
    RunData().vars.frequency = f;
    double h[2] = {1, 1};
    double magnitude = 0;
    if (EvaluateExpression(expression, h) == kMsgOk) magnitude = std::hypot(h[0], h[1]);
    double phase = std::atan2(h[1], h[0]) * 180 / std::numbers::pi;
    if (i > 0) phase -= 360 * std::round((phase - previousPhase) / 360);
    out.frequency.push_back(f);
    out.gainDb.push_back(20 * std::log10(magnitude));
    out.phaseDeg.push_back(phase);
    out.delay.push_back(i == 0 ? 0
                               : -(phase - previousPhase) * std::numbers::pi / 180 /
                                     (2 * std::numbers::pi * (f - out.frequency[static_cast<std::size_t>(i) - 1])));
    previousPhase = phase;
  }
  FreeExpression(expression);
  return kMsgOk;
}

}  // namespace qv
