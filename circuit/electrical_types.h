#pragma once
// The electrical types: one static row per kind of component, telling the rest of the
// program what a part of that type is (name prefix, pins, model type, device list, default
// attributes). Files store the row index or the type name, so rows never move.
#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr int kElectricalTypeCount = 148;

// Pin-naming schemes held in pinNameBase; any other non-zero value is the string id of
// pin 0's name (pin n is that id + n), or, in gate-array rows, the single gate's row.
inline constexpr int kPinNamesLettered = 8400;  // "PinA", "PinB", ...
inline constexpr int kPinNamesGateRule = 8410;
inline constexpr int kPinNamesOwn = 8510;       // the component's own pin texts
inline constexpr int kPinNamesAdc = 8570;
inline constexpr int kPinNamesDac = 8580;
inline constexpr int kPinNamesNPort = 8680;

// Rows the code refers to.
enum ElectricalTypeRow : int {
  kTypeNull = 0,
  kTypeResistor = 2,
  kTypeGround = 18,
  kTypeJumper = 20,
  kTypeMacro = 22,
  kTypeTie = 23,
  kTypeBlank = 47,
  kTypeSubckt = 49,
  kTypeDigitalInput = 54,   // "N"
  kTypeDigitalOutput = 55,  // "O"
  kTypeAdc = 56,
  kTypeDac = 57,
  kTypePullup = 98,
  kTypePulldown = 99,
  kTypeStim = 117,
  kTypeFstim = 124,
  kTypeNPort = 136,
};

// Flag bits of ElectricalTypeEntry::flags.
inline constexpr std::uint32_t kTypeGateOneInput = 0x10000;
inline constexpr std::uint32_t kTypeGateTwoInputs = 0x20000;
inline constexpr std::uint32_t kTypeGateData1Inputs = 0x40000;
inline constexpr std::uint32_t kTypeGateEnable = 0x80000;
inline constexpr std::uint32_t kTypeGateOneOutput = 0x100000;
inline constexpr std::uint32_t kTypeGateData2Outputs = 0x200000;
inline constexpr std::uint32_t kTypeGateLayoutMask = 0x3F0000;
inline constexpr std::uint32_t kTypeModelOptional = 0x1000000;
inline constexpr std::uint32_t kTypeGateArray = 0x10000000;

struct ElectricalTypeEntry {
  const char* prefix;        // part-name prefix; a single blank for types without one
  int kind;                  // 0 analog, 1 digital primitive, 2 macro/subcircuit/indicator
  int pinKinds;              // 0 analog pins, 1 digital pins, 2 decided per pin
  int helpContext;           // help topic number, 0 none
  int deviceList;            // simulator device list (DeviceKind index), -1 none
  int pinNameBase;           // pin-naming scheme, see above
  int modelType;             // ModelTypeTable index, -1 none
  std::uint32_t deviceKinds; // mask matched against the expression device functions
  int pinCount;              // fixed pin count; -1 variable; 0 none
  const char* typeName;
  std::uint32_t flags;
  int partCount;             // scratch counter of the part-count reports
  int defaultAttributes[9];  // attribute ids a new part receives, 0 empty slot
  int attributeHelp[9];      // string ids of the slot's description, 0 none
};

// The only mutable field is partCount, used by the counting passes.
extern ElectricalTypeEntry ElectricalTypeTable[kElectricalTypeCount];

inline bool IsValidElectricalType(int type) { return type >= 0 && type < kElectricalTypeCount; }

// The row whose type name equals the name ignoring case (first match; "S_PORT" is
// "N_PORT"), or -1.
int FindElectricalTypeByName(std::string_view name);

// The attribute id a part of this type shows as its model ("TIMING MODEL", "MODEL", or
// the first default attribute of Macro and Subckt); 0 when the type has none.
int ModelAttributeOfType(int type);

// Sets every row's partCount to 0 before a counting pass.
void ClearElectricalTypePartCounts();


}  // namespace qv
