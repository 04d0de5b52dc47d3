#pragma once
// A walk over every device list's flags and those of its instances.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

// Walks every list record and every instance of it (flag operations).
template <class Visit>
void ForEachDeviceFlagPair(Visit visit) {
  for (DeviceList* list : DeviceListTable) {
    visit(list->flagsA, list->flagsB);
    for (DeviceInstance* d = list->head; d; d = d->next) visit(d->flagsA, d->flagsB);
  }
}

}  // namespace qv
