/*
 * Helpers over the shared device lists: they map a part's type codes to a list, zero the stored
 * currents of chosen kinds and search a list by a record field. The part lookup passes its index
 * through the bounds-checked table access, so an unmapped part ends as a null list.
 */
#include "devices/device_list_utils.h"

#include <cstring>

#include "core/pooled_list.h"

namespace qv {

namespace {
constexpr int kTlineType = 15;
}  // namespace

DeviceList* DeviceListAt(int kind) {
  if (kind < 0 || kind >= kDeviceKindCount) return nullptr;
  return DeviceListTable[kind];
}

void SetListInsertMode(int mode) { PooledListGlobals().g_listInsertMode = mode; }

// The level character wins over the type: a part with list 7 and '.' gets 8, with '/' gets 9. Only
// the last fallback is range-checked; -1 means no list.
int DeviceListIndexOfPart(int typeDeviceList, int electricalType, char levelCharacter) {
  if (levelCharacter == '.') return static_cast<int>(DeviceKind::Bsim4Mosfet);
  if (levelCharacter == '/') return static_cast<int>(DeviceKind::EkvMosfet);
  if (electricalType == kTlineType) return static_cast<int>(DeviceKind::TransmissionLine);
  if (typeDeviceList < 0 || typeDeviceList >= kDeviceKindCount) return -1;
  return typeDeviceList;
}

DeviceList* DeviceListOfPart(int typeDeviceList, int electricalType, char levelCharacter) {
  return DeviceListAt(DeviceListIndexOfPart(typeDeviceList, electricalType, levelCharacter));
}

bool KeepsDeviceCurrents(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Capacitor:
    case DeviceKind::Diode:
    case DeviceKind::Bjt:
    case DeviceKind::Mosfet:
    case DeviceKind::Bsim4Mosfet:
    case DeviceKind::EkvMosfet:
    case DeviceKind::Jfet:
    case DeviceKind::GaasFet:
    case DeviceKind::DependentSource:
    case DeviceKind::LaplaceSource:
    case DeviceKind::FunctionSource:
    case DeviceKind::TableSource:
    case DeviceKind::Table3Source:
      return true;
    default:
      return false;
  }
}

// Zeroes both time-domain and AC currents; kinds outside the switch, such as resistors and
// inductors, keep theirs.
void ResetDeviceCurrentCells() {
  for (int k = 0; k < kDeviceKindCount; ++k) {
    DeviceList* list = DeviceListTable[k];
    if (!KeepsDeviceCurrents(static_cast<DeviceKind>(k))) continue;
    for (DeviceInstance* d = list->head; d; d = d->next) {
      d->deviceCurrent = {0, 0};
      d->acDeviceCurrent = {0, 0};
    }
  }
}

DeviceInstance* FindInstanceWithIndex(const DeviceList& list, std::size_t indexFieldOffset,
                                      std::int32_t value) {
  // The field must lie inside the kind's record.
  if (indexFieldOffset + sizeof(std::int32_t) > list.nodeSize) return nullptr;
  for (DeviceInstance* d = list.head; d; d = d->next) {
    std::int32_t field;
    // Copying the bytes avoids alignment and aliasing trouble at a run-time offset.
    std::memcpy(&field, reinterpret_cast<const unsigned char*>(d) + indexFieldOffset, sizeof field);
    // With duplicate values, the instance nearest the head wins.
    if (field == value) return d;
  }
  return nullptr;
}

void FreeTextTable(DeviceTextTable& table) {
  // Swapping with an empty temporary releases the storage, which clear() would keep as capacity.
  std::vector<std::string>().swap(table.texts);
  table.count = 0;
}

}  // namespace qv
