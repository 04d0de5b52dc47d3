#pragma once
// Utilities of the expression engine over the solver's device lists: read flags of the
// devices an expression reads, the list insert mode, the device list of a part, the
// current cells cleared at the start of a run and the branch-index search.
//
// qv_expr is built before qv_solver and does not link it: only the record types of
// solver/device_list.h are used here. The table of the 52 lists itself is registered by
// the solver side at start-up (SetDeviceListTable(DeviceListTable)); until then the list
// operations see no lists and the part operations still work.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/device_list.h"

namespace qv {

// Registers the 52 device lists (indexed by DeviceKind); null unregisters. Installation,
// not state: ResetAllState leaves it alone.
void SetDeviceListTable(DeviceList* const* table);
DeviceList* RegisteredDeviceList(int kind);

// g_listInsertMode of the pooled lists: 1 links new nodes at the head, anything else at
// the tail.
void SetListInsertMode(int mode);

// The DeviceKind index of a part's devices: the electrical type's device list, except
// that a MOSFET whose model level character is '.' (BSIM4) or '/' (EKV) belongs to those
// lists and a Tline (type 15) to the transmission-line list. -1 when there is none.
int DeviceListIndexOfPart(int typeDeviceList, int electricalType, char levelCharacter);
// The registered list of that index, or null.
DeviceList* DeviceListOfPart(int typeDeviceList, int electricalType, char levelCharacter);

// ORs the bits into flags A of the list and the instance and into g_deviceReadFlags
// (an expression reads the device's current).
void MarkDeviceRead(DeviceInstance& instance, DeviceList& list, std::uint32_t bits);
// ORs them into flags B as well (powers and energies).
void MarkDeviceReadBoth(DeviceInstance& instance, DeviceList& list, std::uint32_t bits);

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

// Walks every registered list record and every instance of it (flag operations).
template <class Visit>
void ForEachRegisteredDeviceFlagPair(Visit visit) {
  for (int k = 0; k < kDeviceKindCount; ++k) {
    DeviceList* list = RegisteredDeviceList(k);
    if (!list) continue;
    visit(list->flagsA, list->flagsB);
    for (DeviceInstance* d = list->head; d; d = d->next) visit(d->flagsA, d->flagsB);
  }
}

}  // namespace qv
