#pragma once
// An expression evaluated once per run of the last analysis: compiled once against the
// analysis document (performance functions measure its stored curves over a run, plain
// plot expressions read a run's last point), then evaluated for any run.
#include <string>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

class CG2DDoc;

class RunExpression {
 public:
  RunExpression() = default;
  ~RunExpression();
  RunExpression(const RunExpression&) = delete;
  RunExpression& operator=(const RunExpression&) = delete;

  // Compiles the text for the document's analysis kind; a failure is reported with the
  // text and gives 15055.
  MessageId Compile(CG2DDoc& doc, int kind, const std::string& text);
  // The value in run `run`; false when it cannot be computed there (a performance
  // function finds nothing, a division by zero).
  bool Evaluate(int run, double& value);

 private:
  CompiledExpression expression_;
  bool compiled_ = false;
};

}  // namespace qv
