#pragma once
// Helpers over the device lists: the list insert mode, the device list of a part, the
// current cells cleared at the start of a run, the branch-index search and a walk over
// every list's flags.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/device_list.h"

namespace qv {

// The list of a DeviceKind index; null outside 0..kDeviceKindCount-1.
DeviceList* DeviceListAt(int kind);

// g_listInsertMode of the pooled lists: 1 links new nodes at the head, anything else at
// the tail.
void SetListInsertMode(int mode);

// The DeviceKind index of a part's devices: the electrical type's device list, except
// that a MOSFET whose model level character is '.' (BSIM4) or '/' (EKV) belongs to those
// lists and a Tline (type 15) to the transmission-line list. -1 when there is none.
int DeviceListIndexOfPart(int typeDeviceList, int electricalType, char levelCharacter);
// The list of that index, or null.
DeviceList* DeviceListOfPart(int typeDeviceList, int electricalType, char levelCharacter);

// At the start of a run: the transient and AC current cells of the instances of the
// lists that keep their currents become 0.
void ResetDeviceCurrentCells();
// The kinds ResetDeviceCurrentCells clears.
bool KeepsDeviceCurrents(DeviceKind kind);

// The first instance of the list whose int32 branch-index field (at the byte offset the
// kind's record gives) equals the value; null when none does.
DeviceInstance* FindInstanceWithIndex(const DeviceList& list, std::size_t indexFieldOffset,
                                      std::int32_t value);

// A table of texts some device kinds own (count, texts).
struct DeviceTextTable {
  int count = 0;
  std::vector<std::string> texts;
};
// Frees every text and sets the count to 0.
void FreeTextTable(DeviceTextTable& table);

// Walks every list record and every instance of it (flag operations).
template <class Visit>
void ForEachDeviceFlagPair(Visit visit) {
  for (DeviceList* list : DeviceListTable) {
    visit(list->flagsA, list->flagsB);
    for (DeviceInstance* d = list->head; d; d = d->next) visit(d->flagsA, d->flagsB);
  }
}

}  // namespace qv
