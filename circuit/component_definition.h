#pragma once
// A library component: electrical type, pins with names and positions, the shape that draws
// it and its display settings. Parts placed in a circuit point at their definition.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ShapeRecord;

struct ComponentPin {
  // Kind character of own-pin types: 'a', 'd', '?' for macro and subcircuit pins,
  // 'i', 'o' (LOGICEXP), 'e', 'i', 'o', 'r' (PINDLY); 0 for types named by rule.
  char kind = 0;
  std::string name;          // own-pin types only; empty for types named by rule
  bool hasAttachedText = false;
  std::string attachedText;  // Macro/Subckt: the node name a hidden pin joins
  std::int16_t x = 0, y = 0;    // connection point relative to the shape origin
  std::int16_t x2 = 0, y2 = 0;  // second point of the pin, 0,0 when none
};

// Bits of ComponentDefinition::mask.
inline constexpr std::uint16_t kMaskPaletteBits = 0x000F;
inline constexpr std::uint16_t kMaskOrientationShift = 8;
inline constexpr std::uint16_t kMaskShowModel = 0x0040;
inline constexpr std::uint16_t kMaskCopyNameToModel = 0x0080;
inline constexpr std::uint16_t kMaskShowValue = 0x0800;
inline constexpr std::uint16_t kMaskShowPart = 0x1000;
inline constexpr std::uint16_t kMaskShowPinNumbers = 0x2000;
inline constexpr std::uint16_t kMaskShowPinNames = 0x4000;

struct ComponentDefinition {
  int type = 0;               // electrical type row
  std::uint16_t mask = 0;
  std::int16_t groupId = -1;
  std::int16_t data1 = 0;     // inputs, bits, address width, ports
  std::int16_t data2 = 0;     // outputs, width
  std::string memo;
  std::int16_t labelOffset[4] = {0, 0, 0, 0};
  std::int16_t marked = 0;
  std::string name;
  std::vector<ComponentPin> pins;
  bool hasPinStorage = true;  // false: an own-pin definition whose pin block is missing
  std::string shapeName;
  const ShapeRecord* shape = nullptr;
  std::int16_t autoRect[4] = {0, 0, 0, 0};
  double cost = 0;
  double power = 0;
  std::uint32_t scratch1 = 0;
  std::int32_t scratch2 = 0;

  int PinCount() const { return static_cast<int>(pins.size()); }
};

// Returns the definition to its just-created state (the second scratch word is kept).
void InitComponentDefinition(ComponentDefinition& definition);

// The pin count the type requires, -1 when data1/data2 give no valid layout.
int GetComponentPinCount(const ComponentDefinition& definition);


// Names the pins of one definition. The gate rule names outputs after the inputs seen so
// far, so the namer walks the pins in order; asking for a pin out of order first walks the
// pins before it, so a name never depends on earlier calls for other components.
class PinNamer {
 public:
  explicit PinNamer(const ComponentDefinition& definition) : definition_(definition) {}
  std::string Name(int n);

 private:
  std::string NameInOrder(int n);
  const ComponentDefinition& definition_;
  int next_ = 0;  // the pin the counters below are ready for
  int firstOutput_ = 0;
  int inOutputs_ = 0;
  int enableDone_ = 0;
  std::string last_;
};

// The name of pin n of the definition.
std::string GetPinName(const ComponentDefinition& definition, int n);

// "name" or "name:memo"; empty for a null definition or a type outside the table.
std::string FormatComponentLabel(const ComponentDefinition* definition);

// 0 when the two agree in type, shape name, counts, pin names and positions; else 1.
int CompareComponentDefinitions(const ComponentDefinition& a, const ComponentDefinition& b);

// Same pin count and the pin names match one to one ignoring case, in any order.
bool HaveSamePinNames(const ComponentDefinition& a, const ComponentDefinition& b);

// Digital input pins come first in pin order; the count of them (1 for PULLUP/PULLDN).
int CountInputPins(const ComponentDefinition& definition);

}  // namespace qv
