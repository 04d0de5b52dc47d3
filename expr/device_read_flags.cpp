/*
 * Records which device quantities expressions read, as bit flags held at three levels: two bytes
 * on each circuit part, two on each device list and instance, and process-wide words. Marking a
 * part also marks the device and list behind it, when it has both. The bulk operations walk the
 * byte pairs through one visitor and then update the words.
 */
#include "expr/device_read_flags.h"

#include "core/state_registry.h"
#include "devices/device_list_utils.h"

namespace qv {

DeviceReadFlagState& DeviceReadFlags() {
  static DeviceReadFlagState state;
  return state;
}

namespace {
// A state reset clears only the two global words; the bytes on parts and devices are left as they
// are.
const bool g_registered = RegisterStateReset([] { DeviceReadFlags() = DeviceReadFlagState{}; });

// Both flag bytes of every part of the current circuit and of every registered device
// list and instance.
template <typename Change>
void ForEachFlagPair(Change change) {
  // Parts still to be published carry no flags yet.
  if (ExprCircuit* circuit = RunData().circuit) {
    for (ExprPart& part : circuit->parts) change(part.readFlags[0], part.readFlags[1]);
  }
  ForEachDeviceFlagPair(change);
}
}  // namespace

void MarkPartRead(ExprPart& part, std::uint32_t bits) {
  // The byte keeps the low eight bits while the global word takes them all: bits 0x104 add 0x04
  // here and 0x104 there.
  part.readFlags[0] = static_cast<std::uint8_t>(part.readFlags[0] | bits);
  DeviceReadFlags().g_deviceReadFlags |= bits;
  // The model keeps a current only for devices whose flags ask for it.
  if (part.device && part.deviceList) MarkDeviceRead(*part.device, *part.deviceList, bits);
}

void MarkPartReadBoth(ExprPart& part, std::uint32_t bits) {
  part.readFlags[1] = static_cast<std::uint8_t>(part.readFlags[1] | bits);
  DeviceReadFlags().g_deviceReadFlags |= bits;
  if (part.device && part.deviceList) MarkDeviceReadBoth(*part.device, *part.deviceList, bits);
  // Any device marks were already made above; ORing them again changes nothing.
  MarkPartRead(part, bits);
}

void ClearAllDeviceFlags() {
  ForEachFlagPair([](std::uint8_t& a, std::uint8_t& b) { a = b = 0; });
  DeviceReadFlags() = DeviceReadFlagState{};
}

void MaskDeviceFlags(std::uint32_t mask) {
  auto low = static_cast<std::uint8_t>(mask & 0xFF);
  ForEachFlagPair([low](std::uint8_t& a, std::uint8_t& b) {
    a &= low;
    b &= low;
  });
  // Bits above the low byte are dropped whatever the mask: with mask 0x10F a word of 0x135 becomes
  // 0x05.
  DeviceReadFlags().g_deviceReadFlags &= mask & 0xFF;
  DeviceReadFlags().g_totalsReadFlags &= mask & 0xFF;
}

void SetDeviceFlags(std::uint32_t bits) {
  auto b = static_cast<std::uint8_t>(bits & 0xFF);
  ForEachFlagPair([b](std::uint8_t& a, std::uint8_t& c) {
    a |= b;
    c |= b;
  });
  DeviceReadFlags().g_deviceReadFlags |= bits;
}

void MarkDeviceRead(DeviceInstance& instance, DeviceList& list, std::uint32_t bits) {
  auto b = static_cast<std::uint8_t>(bits);
  list.flagsA |= b;
  instance.flagsA |= b;
  DeviceReadFlags().g_deviceReadFlags |= bits;
}

void MarkDeviceReadBoth(DeviceInstance& instance, DeviceList& list, std::uint32_t bits) {
  auto b = static_cast<std::uint8_t>(bits);
  list.flagsB |= b;
  instance.flagsB |= b;
  DeviceReadFlags().g_deviceReadFlags |= bits;
  MarkDeviceRead(instance, list, bits);
}

}  // namespace qv
