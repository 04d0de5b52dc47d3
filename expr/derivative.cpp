#include "expr/derivative.h"

namespace qv {

MessageId DifferentiateToExpression(const CompiledExpression&, CompiledExpression&, const void*,
                                    bool* differentiable, std::string* culprit) {
  *differentiable = false;
  *culprit = "DER";
  return kMsgOk;
}

MessageId Differentiate(const std::string&, std::string&, std::string& result) {
  result.clear();
  return kMsgOk;
}

}  // namespace qv
