#pragma once
// The run context of the transfer function and the sensitivity: the circuit compiled for
// the transient kind with its stepping, Monte Carlo and saved-data options suspended, and
// its DC operating point solved by the transient driver without a window update; output
// expressions compiled once and evaluated against the present solution.
#include <array>
#include <cstdint>
#include <string>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

class CCTDoc;
class CG2DDoc;

// The expression variable ANALYSIS while each calculation runs.
inline constexpr double kAnalysisTransferFunction = 6;
inline constexpr double kAnalysisSensitivity = 7;

// Whether a calculation's context is current. Its runs are short and poll no keys of the
// window meanwhile (only an optimizer's run would).
bool CalculationRunActive();

// The step-it flags, Monte Carlo word and saved-data mode of one analysis kind, kept aside
// while a calculation runs its own analyses and put back afterwards.
class SteppingSuspension {
 public:
  void Suspend(int kind, CG2DDoc& analysis);
  // Switches off again what a compile installed since Suspend (a SPICE text circuit's
  // .STEP and .MC statements enable entries of their own); Restore leaves them as the
  // next compile makes them.
  void SuspendInstalled(CG2DDoc& analysis);
  void Restore(CG2DDoc& analysis);

 private:
  int kind_ = -1;
  std::array<std::uint32_t, 21> stepFlags_{};
  int monteCarlo_ = 0;
  int runOption_ = 0;
};

class AnalysisRunContext {
 public:
  // Compiles the circuit (the transient kind), sets ANALYSIS to `analysisNumber` and solves
  // the operating point. Errors are reported; 15055 then.
  MessageId Begin(CCTDoc& document, double analysisNumber);
  // Ends the analysis (when one is current) and restores the suspended options.
  void End();
  CCTDoc* Document() const { return document_; }

 private:
  CCTDoc* document_ = nullptr;
  SteppingSuspension suspension_;
};

// An output expression of a calculation: compiled once for the current analysis kind,
// evaluated against whatever solution the solver holds. A compile error is reported.
class OutputExpression {
 public:
  MessageId Compile(const std::string& text, const CCTDoc& owner);
  MessageId Evaluate(double* value);
  ~OutputExpression();

 private:
  CompiledExpression expression_;
  bool compiled_ = false;
};

}  // namespace qv
