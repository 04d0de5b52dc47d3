#pragma once
// Report When of Monte Carlo runs: the condition of the kind's Monte Carlo options,
// evaluated at the end of every run branch; when it holds, the numeric output lists the
// models whose drawn values made the case ("%s occurred for the following parameters:",
// the parts of each model and its statement with the drawn values).
#include <string>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

class CG2DDoc;
struct ModelDocument;

class ReportWhenCondition {
 public:
  ReportWhenCondition() = default;
  ReportWhenCondition(const ReportWhenCondition&) = delete;
  ReportWhenCondition& operator=(const ReportWhenCondition&) = delete;
  ~ReportWhenCondition() { Clear(); }

  // The condition's text for a run (empty: nothing is reported); compiled at the first
  // branch end, and again after the circuit was compiled anew.
  void Begin(const std::string& text);
  void CircuitCompiled() { compiled_ = false; }
  void Clear();
  // At the end of a branch: evaluates the condition and writes the report when it holds.
  // 0, or 15055 after reporting a condition that does not compile.
  MessageId CheckBranch(CG2DDoc& doc);

 private:
  std::string text_;
  bool compiled_ = false;
  CompiledExpression expression_;
};

// The report itself, into the open numeric output.
void WriteMonteCarloFailureReport(const std::string& condition, const ModelDocument& models);

}  // namespace qv
