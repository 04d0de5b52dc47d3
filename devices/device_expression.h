#pragma once
// A device value given by an expression, as device records hold it. A plain header: the
// compiler's builders fill these records without linking the device models; the
// expression engine compiles and frees what they point to (FreeDeviceExpression,
// models/device_release.h).
#include <cstdint>

namespace qv {

struct CompiledExpression;

// A device value given by an expression. The builder leaves the expression text (a heap
// copy, owned); the compile step turns it into the compiled expression (owned by the
// instance, freed by the kind's destroy routine) with its token count. Count 0 means a
// plain number: the loads then use the value field beside the holder.
struct DeviceExpression {
  CompiledExpression* expression;
  std::int32_t tokenCount;
  char* text;  // the text still to compile, or the text it was compiled from; null: none
};

}  // namespace qv
