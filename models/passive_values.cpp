/*
 * Reads one parameter from a model's working values, returning the caller's fallback for a null
 * model, an index outside the stored values or a value marked as not given.
 */
#include <cmath>

#include "models/device_release.h"
#include "expr/compiled_expression.h"
#include "models/inductors.h"
#include "models/passive_devices.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"

namespace qv {

double ModelValue(const ModelInstance* model, int index, double fallback) {
  if (!model || index < 0 || static_cast<std::size_t>(index) >= model->working.values.size()) return fallback;
  double value = model->working.values[static_cast<std::size_t>(index)];
  return IsNotGiven(value) ? fallback : value;
}

}  // namespace qv
