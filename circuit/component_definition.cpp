/*
 * Works out how many pins a component has, what they are called and how two definitions compare.
 * The electrical type's table row either fixes the pin count or names a rule that derives it from
 * data1 and data2, and the same row picks the naming rule. PinNamer applies that rule pin by pin,
 * carrying counters from one pin to the next. HaveSamePinNames and CountInputPins build on those
 * names, so a change to a naming rule also changes which components match and where inputs end.
 */
#include "circuit/component_definition.h"

#include <cstdio>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"
#include "core/string_table.h"

namespace qv {

void InitComponentDefinition(ComponentDefinition& definition) {
  const std::int32_t keptScratch = definition.scratch2;
  definition = ComponentDefinition{};
  definition.scratch2 = keptScratch;
}

int GetComponentPinCount(const ComponentDefinition& definition) {
  if (!IsValidElectricalType(definition.type)) return -1;
  const ElectricalTypeEntry& row = ElectricalTypeTable[definition.type];
  // A count of -1 in the table means that the pins depend on the definition; another value is
  // final, and data1 and data2 are not looked at.
  if (row.pinCount != -1) return row.pinCount;
  const int a = definition.data1;
  const int b = definition.data2;
  switch (row.pinNameBase) {
    case kPinNamesOwn:
      return definition.PinCount();
    case kPinNamesAdc:
      // Six fixed pins come before the data bits, so 8 bits give 14 pins; the DAC below has three,
      // so 8 bits give 11.
      return (a >= 1 && a <= 32) ? a + 6 : -1;
    case kPinNamesDac:
      return (a >= 1 && a <= 32) ? a + 3 : -1;
    case kPinNamesNPort:
      return 2 * a;
    case kPinNamesGateRule: {
      const std::uint32_t f = row.flags;
      const std::uint32_t inputs = kTypeGateOneInput | kTypeGateTwoInputs | kTypeGateData1Inputs;
      if (f & kTypeGateData2Outputs) {
        if (f & inputs) return (a >= 1 && b >= 1) ? a + b : -1;
        return (b >= 1 && b <= 32) ? b : -1;
      }
      if (f & kTypeGateOneOutput) {
        // An enable pin is counted with the outputs: three inputs with an enable and one output
        // give 3 + 2 = 5 pins.
        const int outputs = (f & kTypeGateEnable) ? 2 : 1;
        if (f & kTypeGateOneInput) return outputs + 1;
        if (f & kTypeGateTwoInputs) return outputs + 2;
        if (f & kTypeGateData1Inputs) return a >= 1 ? a + outputs : -1;
        return 0;
      }
      return 0;
    }
    default:
      return 0;
  }
}

namespace {

std::string StringTableText(int id) {
  const char* text = FindStringText(id);
  std::string result = text ? text : "";
  if (result.size() > 39) result.resize(39);
  return result;
}

}  // namespace

std::string PinNamer::Name(int n) {
  if (n < 0) return {};
  // Each named pin moves next_ one further, so a loop from 0 up does one step per pin, while
  // asking for pin 3 after pin 5 starts over and walks 0 to 2 again first.
  if (n < next_ || n == 0) {  // restart: the counters only run forwards
    next_ = 0;
  }
  while (next_ < n) NameInOrder(next_++);
  ++next_;
  return NameInOrder(n);
}

// One step of the pin-naming rules; the gate rule keeps its counters across the steps.
std::string PinNamer::NameInOrder(int n) {
  const ComponentDefinition& def = definition_;
  if (!IsValidElectricalType(def.type)) return {};
  const ElectricalTypeEntry& row = ElectricalTypeTable[def.type];
  // Pin 0 clears the counters, which is why a restart in Name only has to set next_ back.
  if (n == 0) {
    firstOutput_ = 0;
    inOutputs_ = 0;
    enableDone_ = 0;
  }
  const int pinCount = GetComponentPinCount(def);
  char buffer[40];
  switch (row.pinNameBase) {
    case kPinNamesLettered:
      std::snprintf(buffer, sizeof buffer, "Pin%c", 'A' + n);
      return last_ = buffer;
    case kPinNamesOwn:
      if (!def.hasPinStorage || n >= def.PinCount()) return last_ = "????";
      return last_ = def.pins[n].name;
    case kPinNamesAdc:
      if (n <= 5) return last_ = StringTableText(kPinNamesAdc + n);
      if (pinCount == 7) return last_ = "Out";
      // Bits are numbered downwards: with 14 pins, pin 6 is Out7 and pin 13 is Out0.
      return last_ = "Out" + std::to_string(pinCount - n - 1);
    case kPinNamesDac:
      if (n <= 2) return last_ = StringTableText(kPinNamesDac + n);
      if (pinCount == 4) return last_ = "In";
      return last_ = "In" + std::to_string(pinCount - n - 1);
    case kPinNamesNPort:
      std::snprintf(buffer, sizeof buffer, "%d%c", n / 2 + 1, (n % 2 == 0) ? 'P' : 'M');
      return last_ = buffer;
    case kPinNamesGateRule: {
      if (def.type == kTypeStim || def.type == kTypeFstim)
        return last_ = "Out" + std::to_string(pinCount - n - 1);
      const std::uint32_t f = row.flags;
      const int d = def.data1 < 1 ? 1 : def.data1;
      // c holds the state from before this pin: 0 while inputs are being named, nonzero once they
      // are done. With two data1 inputs, an enable and one output the walk gives In0, In1, Enable,
      // Out. With two data1 inputs and two data2 outputs it gives In0, In1, Out0, Out1, the
      // outputs counted from firstOutput_ = 2.
      int c = inOutputs_;
      // A type with outputs alone has no input to end the first phase, so the phase is ended here.
      if ((f & kTypeGateLayoutMask) == kTypeGateData2Outputs) {
        inOutputs_ = 1;
        c = 1;
      }
      if ((f & kTypeGateOneInput) && n == 0) {
        firstOutput_ = 1;
        inOutputs_ = 1;
        return last_ = "In";
      }
      if ((f & kTypeGateTwoInputs) && (n == 0 || n == 1)) {
        firstOutput_ = 2;
        if (n == 1) inOutputs_ = 1;
        return last_ = "In" + std::to_string(n + 1);
      }
      if ((f & kTypeGateData1Inputs) && n < d) {
        firstOutput_ = n + 1;
        if (n + 1 == d) inOutputs_ = 1;
        return last_ = (d == 1) ? std::string("In") : "In" + std::to_string(n);
      }
      if ((f & kTypeGateEnable) && c != 0 && enableDone_ == 0) {
        enableDone_ = 1;
        firstOutput_ = n + 1;
        return last_ = "Enable";
      }
      if (((f & kTypeGateOneOutput) && c != 0) || f == kTypeGateOneOutput) return last_ = "Out";
      if ((f & kTypeGateData2Outputs) && c != 0)
        return last_ = "Out" + std::to_string(n - firstOutput_);
      return last_;
    }
    case 0:
      return last_ = "";
    default:
      if (row.flags & kTypeGateArray) return last_ = "";
      return last_ = StringTableText(row.pinNameBase + n);
  }
}

std::string GetPinName(const ComponentDefinition& definition, int n) {
  return PinNamer(definition).Name(n);
}

std::string FormatComponentLabel(const ComponentDefinition* definition) {
  if (!definition || !IsValidElectricalType(definition->type)) return {};
  std::string label = definition->name;
  if (!definition->memo.empty()) label += ":" + definition->memo;
  return label;
}

namespace {

std::string_view EffectiveShapeName(const ComponentDefinition& d) {
  if (d.shape == &g_autoMacroShape) return "AutoMacro";
  return d.shapeName;
}

}  // namespace

int CompareComponentDefinitions(const ComponentDefinition& a, const ComponentDefinition& b) {
  // b must have a resolved shape to compare equal; a is judged by its effective shape name either
  // way.
  if (!b.shape || a.type != b.type) return 1;
  if (EffectiveShapeName(a) != EffectiveShapeName(b)) return 1;
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.PinCount() != b.PinCount()) return 1;
  const bool ownPins = IsValidElectricalType(a.type) &&
                       ElectricalTypeTable[a.type].pinNameBase == kPinNamesOwn;
  const bool attached = a.type == kTypeMacro || a.type == kTypeSubckt;
  for (int i = 0; i < a.PinCount(); ++i) {
    const ComponentPin& p = a.pins[i];
    const ComponentPin& q = b.pins[i];
    if (ownPins) {
      if (p.name != q.name || p.kind != q.kind) return 1;
      if (attached && (p.hasAttachedText != q.hasAttachedText || p.attachedText != q.attachedText))
        return 1;
    }
    if (p.x != q.x || p.y != q.y) return 1;
  }
  return 0;
}

bool HaveSamePinNames(const ComponentDefinition& a, const ComponentDefinition& b) {
  const int count = GetComponentPinCount(a);
  if (count != GetComponentPinCount(b) || count < 0) return false;
  PinNamer namesOfA(a);
  std::vector<std::string> namesOfB;
  PinNamer namerB(b);
  for (int i = 0; i < count; ++i) namesOfB.push_back(namerB.Name(i));
  std::vector<bool> used(count, false);
  for (int i = 0; i < count; ++i) {
    const std::string name = namesOfA.Name(i);
    bool found = false;
    for (int j = 0; j < count && !found; ++j) {
      // A name of b can be used up only once, so A, A, B does not match A, B, B even though both
      // hold the same set of names.
      if (!used[j] && NamesEqualNoCase(name, namesOfB[j])) used[j] = found = true;
    }
    if (!found) return false;
  }
  return true;
}

int CountInputPins(const ComponentDefinition& definition) {
  const int type = definition.type;
  if (type == kTypePullup || type == kTypePulldown) return 1;
  if (!IsValidElectricalType(type)) return 0;
  const int count = GetComponentPinCount(definition);
  if (type == kTypeDac) return count;  // every digital pin of a DAC reads the node
  if (ElectricalTypeTable[type].pinNameBase == kPinNamesOwn) {
    int inputs = 0;
    // The count stops at the first pin of another kind, so the kinds i, i, o, i give 2.
    while (inputs < count && inputs < definition.PinCount() &&
           (definition.pins[inputs].kind == 'i' || definition.pins[inputs].kind == 'e'))
      ++inputs;
    return inputs;
  }
  // Pins named by rule or by the table: the inputs are the pins before the first output.
  PinNamer namer(definition);
  for (int i = 0; i < count; ++i) {
    const std::string name = namer.Name(i);
    if (name.starts_with("Out") || name == "Q" || name == "QB" || name == "Status") return i;
  }
  return count;
}

}  // namespace qv
