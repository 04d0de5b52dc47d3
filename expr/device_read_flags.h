#pragma once
// Device read flags: expressions that read device currents, powers or energies mark the
// devices they read, so the models compute those quantities only where needed. The
// flag bits are the compile context's deviceFlagMask; this code sets, masks and clears.
#include <cstdint>

#include "devices/device_list.h"
#include "expr/run_data.h"

namespace qv {

struct DeviceReadFlagState {
  std::uint32_t g_deviceReadFlags = 0;
  std::uint32_t g_totalsReadFlags = 0;
};
DeviceReadFlagState& DeviceReadFlags();

// ORs the bits into flags 0 of the part and into g_deviceReadFlags (currents).
void MarkPartRead(ExprPart& part, std::uint32_t bits);
// ORs the bits into flags 1 as well (powers and energies).
void MarkPartReadBoth(ExprPart& part, std::uint32_t bits);
// Every flag of every part of the current circuit and of every registered device list and
// instance, and both global words.
void ClearAllDeviceFlags();
// ORs the bits into flags A of the list and the instance and into g_deviceReadFlags
// (an expression reads the device's current).
void MarkDeviceRead(DeviceInstance& instance, DeviceList& list, std::uint32_t bits);
// ORs them into flags B as well (powers and energies).
void MarkDeviceReadBoth(DeviceInstance& instance, DeviceList& list, std::uint32_t bits);
void MaskDeviceFlags(std::uint32_t mask);
void SetDeviceFlags(std::uint32_t bits);

}  // namespace qv
