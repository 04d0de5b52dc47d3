#pragma once
// The "value.<name>" rows a part's device instance offers to stepping, one table per
// device family: the instance value a row changes, the mark that the part's VALUE gave it
// (set while the row is stepped, so that the device's set-up takes the stepped value
// instead of its model's), and what the family must do after a change. A new family adds
// its case to FindDeviceRow and, when it derives values from them at build time, to
// RefreshDeviceRow.
#include <cstdint>
#include <string>

#include "core/message_id.h"
#include "devices/device_list.h"

namespace qv {

struct DeviceRowTarget {
  double* value = nullptr;         // the instance value (null: no such row)
  std::int32_t* given = nullptr;   // its given mark, or null
  double offset = 0.0;             // the instance holds the stepped value plus this (kelvin)
  bool regenerateEveryCase = false;  // values the compile settles (the lines' constants)
};

// The row of the device family named `parameter` ("value.w", any case) on the instance
// of kind `kind`. Families without a table of their own give an empty target with
// `hasTable` false (the part's main value is stepped instead).
DeviceRowTarget FindDeviceRow(DeviceKind kind, DeviceInstance* device, const std::string& parameter, bool& hasTable);

// Brings the values a family derives from its instance values up to date after one of
// them was stepped or put back (a lossless line's impedance and delay). A value the
// family's builder would refuse (a line delay of 0) gives its message, reported when
// `report` is set (15055 then).
MessageId RefreshDeviceRow(DeviceKind kind, DeviceInstance* device, bool report);

}  // namespace qv
