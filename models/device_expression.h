#pragma once
// A device value given by an expression, as device records hold it. A plain header: the
// compiler's builders fill these records without linking the device models.
#include <cstdint>
#include <cstdlib>

#include "expr/compiled_expression.h"

namespace qv {

// A device value given by an expression. The builder leaves the expression text (a heap
// copy, owned); the compile step turns it into the compiled expression (owned by the
// instance, freed by the kind's destroy routine) with its token count. Count 0 means a
// plain number: the loads then use the value field beside the holder.
struct DeviceExpression {
  CompiledExpression* expression;
  std::int32_t tokenCount;
  char* text;  // the text still to compile, or the text it was compiled from; null: none
};

// Releases what a holder owns and empties it.
inline void FreeDeviceExpression(DeviceExpression& e) {
  if (e.expression) {
    FreeExpression(*e.expression);
    delete e.expression;
  }
  std::free(e.text);
  e.expression = nullptr;
  e.tokenCount = 0;
  e.text = nullptr;
}

}  // namespace qv
