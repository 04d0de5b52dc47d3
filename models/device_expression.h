#pragma once
// A device value given by an expression, as device records hold it. A plain header: the
// compiler's builders fill these records without linking the device models.
#include <cstdint>

namespace qv {

struct CompiledExpression;

// A device value given by an expression: the compiled expression (owned by the instance,
// freed by the kind's destroy routine) and its token count; count 0 means a plain number.
struct DeviceExpression {
  CompiledExpression* expression;
  std::int32_t tokenCount;
};

}  // namespace qv
