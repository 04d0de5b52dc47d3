#pragma once
// Instance records of the controlled sources: the linear dependent sources of the
// schematic (DeviceKind 14, electrical types 26 to 29) and the SPICE polynomial sources
// E, F, G and H (DeviceKind 26, electrical types 50 to 53), with the release routine of
// what a polynomial source owns. A plain header: the compiler's builders fill these
// records, the device models load them.
#include <cstdint>
#include <cstdlib>

#include "devices/device_list.h"

namespace qv {

// Electrical types of the dependent sources.
inline constexpr int kTypeIofV = 26, kTypeIofI = 27, kTypeVofV = 28, kTypeVofI = 29;

struct DependentSource {
  DeviceInstance header;
  std::int32_t controlPlus, controlMinus;  // c+, c-: control nodes (IofI, VofI: the sense branch's)
  std::int32_t outputPlus, outputMinus;    // o+, o-
  std::int32_t electricalType;             // 26..29
  std::int32_t branch;                     // k: IofV none, IofI and VofV one, VofI k and k + 1
  double gain;
  double secondValue;                      // the VALUE list's second item
  std::int32_t thirdValue;                 // the third item, truncated
  double outputValue;                      // output current of IofV and IofI, last pass
};

// VofV and VofI fix their output voltage; IofI and VofI sense their control current in a
// zero-volt branch between the control pins.
inline bool DependentHasVoltageOutput(int type) { return type == kTypeVofV || type == kTypeVofI; }
inline bool DependentHasSenseBranch(int type) { return type == kTypeIofI || type == kTypeVofI; }

// Electrical types of the polynomial sources.
inline constexpr int kTypeGIofV = 50, kTypeFIofI = 51, kTypeEVofV = 52, kTypeHVofI = 53;
inline constexpr int kPolyMaxDimensions = 99;
inline constexpr int kPolyMaxCoefficients = 100;

// One controlling dimension of a polynomial source, numbered from 1.
struct PolyControl {
  double value;              // the present control value
  double initialValue;       // taken in the first iteration of an operating point
  std::int32_t plus, minus;  // E, G: controlling nodes; F, H: the controlling branch in plus
  double derivative;         // d output / d this control, last pass
  char* sourceName;          // F, H: the controlling source's name until the compile ends (owned)
  DeviceInstance* source;    // F, H: the controlling source device once resolved
};

struct PolySource {
  DeviceInstance header;
  std::int32_t p, m;              // output nodes
  double gain;                    // sources the opamp macro model builds; 0 from a VALUE text
  std::int32_t electricalType;    // 50..53
  std::int32_t branch;            // k: EVofV and HVofI, 0 for the current outputs
  double outputValue;             // the polynomial's value, last pass
  std::int32_t coefficientCount;
  double* coefficients;           // count + 2 slots, coefficient i at slot i from 1 (owned, malloc)
  std::int32_t controlCount;      // D, 1..99
  PolyControl* controls;          // D + 1 entries, used from 1 (owned, malloc)
  DeviceInstance* controllingDevice;  // internally built sources only; null from a VALUE text
  std::int32_t scope;             // the part's scope (controlling names resolve there)
};

// E and H fix their output voltage (they own a branch); F and H are controlled by the
// currents of voltage sources.
inline bool PolyHasVoltageOutput(int type) { return type == kTypeEVofV || type == kTypeHVofI; }
inline bool PolyIsCurrentControlled(int type) { return type == kTypeFIofI || type == kTypeHVofI; }

inline void ReleasePolySourceNames(PolySource* s) {
  if (!s->controls) return;
  for (int i = 0; i <= s->controlCount; ++i) {
    std::free(s->controls[i].sourceName);
    s->controls[i].sourceName = nullptr;
  }
}

inline void ReleasePolySource(DeviceInstance* d) {
  auto* s = reinterpret_cast<PolySource*>(d);
  ReleasePolySourceNames(s);
  std::free(s->controls);
  std::free(s->coefficients);
  s->controls = nullptr;
  s->coefficients = nullptr;
  s->controlCount = s->coefficientCount = 0;
}

}  // namespace qv
