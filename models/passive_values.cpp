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

void FreePassiveValue(PassiveValue& v) { ReleasePassiveValue(v); }

void ResetPassiveWorkingValues() {
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) c->v.workingValue = c->v.value;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) l->v.workingValue = l->v.value;
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) r->v.workingValue = r->v.value;
}

}  // namespace qv
