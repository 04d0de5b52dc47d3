#pragma once
// What the solver's reports name of a compiled circuit: the scoped part name of a device
// ("X1.R5" inside subcircuit X1), for the non-convergence report.
#include <string_view>

namespace qv {

struct DeviceInstance;

// The scoped PART name of the part the device was built from (or, for a macro model's
// device, for); "" for a device no part owns. The text stays valid until the next call.
std::string_view ScopedPartNameOfDevice(const DeviceInstance* device);

}  // namespace qv
