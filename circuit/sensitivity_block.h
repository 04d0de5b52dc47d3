#pragma once
// What a circuit keeps of its sensitivity settings: up to ten output expressions, the kind
// of parameter worked (the stepping-kind codes: 8 component, 4 model, 32 symbolic) and
// whether many parameters go to a report ("Multiple") or one to the dialog. The circuit
// file keeps them in [SENS] once the settings were used.
#include <array>
#include <cstdint>
#include <string>

namespace qv {

inline constexpr int kSensitivityOutputSlots = 10;

struct SensitivityBlock {
  std::array<std::string, kSensitivityOutputSlots> outputs;
  std::uint32_t parameterType = 0x08;
  bool multiple = false;
  int present = 0;  // set once the dialog was opened or the settings were read from a file
};

}  // namespace qv
