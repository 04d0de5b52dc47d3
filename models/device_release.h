#pragma once
// Release routines of the device records that own compiled expressions: the kinds'
// destroy routines, registered by the device models and, in programs without them, by the
// compiler's allocators. The records themselves are plain data in devices/.
#include <cstdlib>

#include "devices/device_expression.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "expr/compiled_expression.h"

namespace qv {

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

inline void ReleasePassiveValue(PassiveValue& v) {
  for (DeviceExpression** record : {&v.valueRecord, &v.freqRecord}) {
    if (*record) FreeDeviceExpression(**record);
    delete *record;
    *record = nullptr;
  }
}
inline void ReleaseResistor(DeviceInstance* d) { ReleasePassiveValue(reinterpret_cast<Resistor*>(d)->v); }
inline void ReleaseCapacitor(DeviceInstance* d) { ReleasePassiveValue(reinterpret_cast<Capacitor*>(d)->v); }
inline void ReleaseInductor(DeviceInstance* d) { ReleasePassiveValue(reinterpret_cast<Inductor*>(d)->v); }
inline void ReleaseInductorCoupling(DeviceInstance* d) {
  FreeDeviceExpression(reinterpret_cast<InductorCoupling*>(d)->kExpression);
}
inline void ReleaseMagneticCore(DeviceInstance* d) {
  FreeDeviceExpression(reinterpret_cast<MagneticCore*>(d)->couplingExpression);
}

inline void ReleaseSpiceSource(DeviceInstance* d) {
  auto* s = reinterpret_cast<SpiceSource*>(d);
  ReleaseSourceSamples(s);
  for (int i = 0; i < s->tokenCount; ++i) FreeDeviceExpression(s->tokens[i].valueExpression);
  delete[] s->tokens;
  s->tokens = nullptr;
  s->tokenCount = 0;
  FreeDeviceExpression(s->trigger);
}

}  // namespace qv
