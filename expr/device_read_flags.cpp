#include "expr/device_read_flags.h"

#include "core/state_registry.h"

namespace qv {

DeviceReadFlagState& DeviceReadFlags() {
  static DeviceReadFlagState state;
  return state;
}

namespace {
const bool g_registered = RegisterStateReset([] { DeviceReadFlags() = DeviceReadFlagState{}; });

template <typename Change>
void ForEachPart(Change change) {
  if (ExprCircuit* circuit = RunData().circuit) {
    for (ExprPart& part : circuit->parts) change(part);
  }
}
}  // namespace

void MarkPartRead(ExprPart& part, std::uint32_t bits) {
  part.readFlags[0] = static_cast<std::uint8_t>(part.readFlags[0] | bits);
  DeviceReadFlags().g_deviceReadFlags |= bits;
}

void MarkPartReadBoth(ExprPart& part, std::uint32_t bits) {
  part.readFlags[1] = static_cast<std::uint8_t>(part.readFlags[1] | bits);
  DeviceReadFlags().g_deviceReadFlags |= bits;
  MarkPartRead(part, bits);
}

void ClearAllDeviceFlags() {
  ForEachPart([](ExprPart& p) { p.readFlags[0] = p.readFlags[1] = 0; });
  DeviceReadFlags() = DeviceReadFlagState{};
}

void MaskDeviceFlags(std::uint32_t mask) {
  auto low = static_cast<std::uint8_t>(mask & 0xFF);
  ForEachPart([low](ExprPart& p) {
    p.readFlags[0] &= low;
    p.readFlags[1] &= low;
  });
  DeviceReadFlags().g_deviceReadFlags &= mask & 0xFF;
  DeviceReadFlags().g_totalsReadFlags &= mask & 0xFF;
}

void SetDeviceFlags(std::uint32_t bits) {
  auto b = static_cast<std::uint8_t>(bits & 0xFF);
  ForEachPart([b](ExprPart& p) {
    p.readFlags[0] |= b;
    p.readFlags[1] |= b;
  });
  DeviceReadFlags().g_deviceReadFlags |= bits;
}

}  // namespace qv
