/*
 * Numbers parts and fills in their starting attributes, working on the counters and elements of
 * the CircuitModel it is given. NextPartName draws from the counters, while CountPartName and
 * RecountPartNames bring them in line with names already present. CollectInheritedValues scans the
 * existing parts for values that a caller can hand to AddDefaultAttributes, which writes the
 * type's attributes and then calls AssignPackage. The part should be named before that, because
 * AssignPackage builds the board name from the PART attribute and an unnamed part would get a bare
 * "U". A failed attribute write ends the work with kMsgOutOfMemory, leaving the attributes already
 * set in place.
 */
#include "circuit/part_naming.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstdio>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"

namespace qv {
namespace {

// True for an invalid type and for an empty, blank or multi-character prefix, the cases in which
// NextPartName also uses the shared counter kWordPrefixCounter.
bool IsWordOrBlankPrefix(int type) {
  if (!IsValidElectricalType(type)) return true;
  const std::string_view prefix = ElectricalTypeTable[type].prefix;
  return prefix.size() != 1 || prefix[0] == ' ';
}

// Start of the run of digits that ends the text (its length when there is none).
std::size_t TrailingDigitsStart(std::string_view text) {
  // The cast to unsigned char matters because isdigit is undefined for negative char values. "R12"
  // gives 1, "Part" gives 4.
  std::size_t start = text.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
  return start;
}

int IdOf(const char* name) { return AttributeIdFromName(name); }

}  // namespace

// Picks a stem and a counter from the type's prefix. A one-letter prefix has its own counter, so
// with R's counter at 7 the result is "R8"; word and blank prefixes share one counter, so their
// numbers run on across different stems.
std::string NextPartName(CircuitModel& document, int electricalType, int* counterUsed) {
  const std::string_view prefix =
      IsValidElectricalType(electricalType) ? ElectricalTypeTable[electricalType].prefix : " ";
  int index = kWordPrefixCounter;
  std::string stem;
  if (prefix.size() != 1) {
    stem = prefix;
  } else if (prefix[0] == ' ') {
    stem = "Part";
  } else {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(prefix[0])));
    if (letter >= 'A' && letter <= 'Z') index = letter - 'A';
    stem = std::string(1, letter);
  }
  int& counter = document.partNameCounters[index];
  if (counterUsed) *counterUsed = index;
  // A Tie reads the counter without raising it, so successive Ties get the same name; a counter
  // still at 0 gives 1.
  if (electricalType == kTypeTie) return stem + std::to_string(counter == 0 ? 1 : counter);
  ++counter;
  return stem + std::to_string(counter);
}

// A part without a definition gets an empty name and uses up no number. The display flags are
// replaced, not added to.
AttributeRecord* AssignPartName(CircuitModel& document, CircuitElement& part) {
  const std::string name = part.definition ? NextPartName(document, part.definition->type) : "";
  AttributeRecord* attribute = SetAttributeValue(document, part, kAttrPart, std::string_view(name));
  if (attribute) attribute->displayFlags = kAttrShowValue;
  return attribute;
}

// For single-letter types the counter follows the name's own first letter, not the type's prefix:
// a resistor renamed "X7" raises the counter of X.
void CountPartName(CircuitModel& document, const CircuitElement& part) {
  const std::string& name = GetAttributeValue(&part, kAttrPart);
  if (name.empty()) return;
  const int type = part.ElectricalType();
  int index;
  if (IsWordOrBlankPrefix(type)) {
    index = kWordPrefixCounter;
  } else {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (first < 'A' || first > 'Z') return;
    index = first - 'A';
  }
  const std::size_t digits = TrailingDigitsStart(name);
  // Names without a final number are ignored. Nine digits at most keeps stoi within int, where a
  // longer run could throw.
  if (digits == name.size() || name.size() - digits > 9) return;
  const int number = std::stoi(name.substr(digits));
  int& counter = document.partNameCounters[index];
  // A Tie sets the counter outright, even downwards, so that the next Tie repeats its number;
  // other parts can only raise it.
  if (type == kTypeTie || counter < number) counter = number;
}

void RecountPartNames(CircuitModel& document) {
  // Counters never fall for ordinary parts, so they are cleared first to let the numbers of
  // deleted parts become available again.
  for (int& counter : document.partNameCounters) counter = 0;
  for (const CircuitElement& element : document.elements)
    if (element.kind == kElementPart) CountPartName(document, element);
}

// Walks the elements in order and lets later parts override earlier ones, so the last non-empty
// text wins and the struct's defaults remain where nothing is found. packageSource points into the
// document's elements and must not outlive them.
InheritedPartValues CollectInheritedValues(const CircuitModel& document, const CircuitElement& part) {
  InheritedPartValues v;
  const int type = part.ElectricalType();
  if (!IsValidElectricalType(type)) return v;
  const ElectricalTypeEntry& row = ElectricalTypeTable[type];
  const bool takesModel = row.modelType != -1;
  // A type that requires a model inherits no value; one with an optional model, or none, does.
  const bool valueInherited = !takesModel || (row.flags & kTypeModelOptional);
  const int modelAttribute = row.kind == 1 ? kAttrTimingModel : kAttrModel;
  const int powerNode = IdOf("POWER NODE"), groundNode = IdOf("GROUND NODE");
  const int package = IdOf("PACKAGE");
  auto take = [](std::string& into, const std::string& from) {
    if (!from.empty()) into = from;
  };
  for (const CircuitElement& other : document.elements) {
    if (&other == &part || other.kind != kElementPart || !other.definition) continue;
    const int otherType = other.ElectricalType();
    // Pullups and pulldowns take the I/O model from any other part with a definition, whereas
    // other types need a part with the same model type.
    if (type == kTypePullup || type == kTypePulldown) {
      take(v.ioModel, GetAttributeValue(&other, kAttrIoModel));
    } else if (takesModel && IsValidElectricalType(otherType) &&
               ElectricalTypeTable[otherType].modelType == row.modelType) {
      take(v.ioModel, GetAttributeValue(&other, kAttrIoModel));
      take(v.model, GetAttributeValue(&other, modelAttribute));
    }
    if (other.definition == part.definition) {
      if (valueInherited && row.defaultAttributes[0] != 0)
        take(v.value, GetAttributeValue(&other, row.defaultAttributes[0]));
      // Unlike the texts, these two are copied even when zero, so the last part of the same
      // component decides.
      v.showPackagePins = other.showPackagePins;
      v.showPinMarkers = other.showPinMarkers;
      if (!GetAttributeValue(&other, package).empty()) v.packageSource = &other;
    }
    take(v.powerNode, GetAttributeValue(&other, powerNode));
    take(v.groundNode, GetAttributeValue(&other, groundNode));
  }
  return v;
}

namespace {

// The value a default attribute starts with, or nullopt for "the ordinary rule".
std::optional<std::string> SpecialDefault(std::string_view name, int type,
                                          const ComponentDefinition& component,
                                          std::string_view model, std::string_view ioModel,
                                          std::string_view powerNode, std::string_view groundNode) {
  // An empty model is still an answer, different from nullopt: the caller then stores an empty
  // text and does not fall back to the part's value.
  if (name == "MODEL" || name == "TIMING MODEL") return std::string(model);
  if (name == "FILE" && type == kTypeMacro) return component.name;
  if (name == "NAME") return component.name;
  if (name == "I/O MODEL") return std::string(ioModel.empty() ? "IO_STD" : ioModel);
  if (name == "POWER NODE") return std::string(powerNode.empty() ? "$G_DPWR" : powerNode);
  if (name == "GROUND NODE") return std::string(groundNode.empty() ? "$G_DGND" : groundNode);
  // One '1' per pin, up to 512: a component with 8 pins gets "11111111".
  if (name == "FORMAT" && type == kTypeStim)
    return std::string(std::min(component.PinCount(), 512), '1');
  if (name == "TURN-ON VOLTAGES" || name == "RPSPV" || name == "RMOTOR" || name == "LMOTOR" ||
      name == "ELAPSED_SCALE" || name == "INCREMENT" || name == "REPEAT")
    return std::string("1");
  if (name == "ON STATE") return std::string("High");
  if ((name == "HIGH" || name == "LOW") && (type == 142 || type == 143))
    return std::string(name == "HIGH" ? "10" : "0");
  if (name == "MNTYMXDLY" || name == "IO_LEVEL" || name == "TIMESTEP" || name == "INITIAL" ||
      name == "MIN")
    return std::string("0");
  if (type == 144 && (name == "LIN" || name == "ION" || name == "IOFF"))
    return std::string(name == "LIN" ? "100m" : name == "ION" ? "10m" : "9m");
  if (name == "RON") return std::string("1m");
  if (name == "ROFF") return std::string("1e15");
  if (name == "SCALE") return std::string("None");
  if (name == "AUTOSCALE") return std::string("On");
  if (name == "MAX") return std::string("1e9");
  if (name == "RIN") return std::string("100");
  if (name == "BIDIRECTIONAL") return std::string("No");
  return std::nullopt;
}

// Zero becomes an empty text, so an unspecified cost or power does not show up as "0". Eight
// significant digits fit easily in the buffer.
std::string FormatCost(double value) {
  if (value == 0) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.8g", value);
  return buffer;
}

}  // namespace

MessageId AddDefaultAttributes(CircuitModel& document, CircuitElement& part,
                               std::string_view powerNode, std::string_view groundNode,
                               std::string_view value, std::string_view model,
                               std::string_view ioModel, const ComponentDefinition* definition,
                               unsigned flags) {
  if (!part.definition) return kMsgOk;
  const int type = part.definition->type;
  if (!IsValidElectricalType(type) || type == kTypeGround || type == kTypeJumper) return kMsgOk;
  // The caller's definition supplies names, pin count and show flags, but the type is still taken
  // from the part's own definition.
  const ComponentDefinition& component = definition ? *definition : *part.definition;
  const ElectricalTypeEntry& row = ElectricalTypeTable[type];
  if (type != kTypeBlank && !FindAttribute(&part, kAttrPart) &&
      !SetAttributeValue(document, part, kAttrPart, std::string_view("")))
    return kMsgOutOfMemory;
  const int modelAttribute = ModelAttributeOfType(type);
  bool first = true;
  for (int id : row.defaultAttributes) {
    // Zero marks an unused slot and leaves `first` set, so the value goes to the first slot in
    // use.
    if (id == 0) continue;
    const char* name = GetAttributeKeyName(id);
    const auto special = SpecialDefault(name, type, component, model, ioModel, powerNode, groundNode);
    // A special default comes first, then the value for the first attribute, and empty text for
    // the rest.
    const std::string text = special ? *special : first ? std::string(value) : std::string();
    AttributeRecord* attribute = SetAttributeValue(document, part, id, std::string_view(text));
    if (!attribute) return kMsgOutOfMemory;
    const bool shown = (id == modelAttribute && row.modelType != -1 && (component.mask & kMaskShowModel)) ||
                       (first && (component.mask & kMaskShowValue)) || type == kTypeBlank;
    if (shown) attribute->displayFlags |= kAttrShowValue;
    first = false;
  }
  // This has to follow the loop above, since AssignPackage looks up the package by the model
  // stored there. A package text that is already present is kept.
  if (document.hasView && type != kTypeTie && type != kTypeBlank) {
    if (!(flags & kDefaultsNoPackage) && GetAttributeValue(&part, kAttrPackage).empty())
      if (MessageId result = AssignPackage(document, part, (flags & kDefaultsReusePackage) != 0)) return result;
    // Without a caller's definition both texts are written empty, replacing earlier ones.
    const std::string cost = definition ? FormatCost(definition->cost) : "";
    const std::string power = definition ? FormatCost(definition->power) : "";
    if (!SetAttributeValue(document, part, IdOf("COST"), std::string_view(cost)) ||
        !SetAttributeValue(document, part, IdOf("POWER"), std::string_view(power)))
      return kMsgOutOfMemory;
  }
  auto set = [&](const char* name, const char* text) {
    return SetAttributeValue(document, part, IdOf(name), std::string_view(text)) != nullptr;
  };
  bool ok = true;
  // These run last and so override what the loop stored under the same attribute.
  switch (type) {
    case 35: case 37: ok = set("DERIVATIVE", "Default"); break;
    case 128: ok = set("STATE", "1"); break;
    case 137: case 139: ok = set("STATE", "Open"); break;
    case 138: ok = set("STATE", "Up"); break;
    case 142:
      ok = set("ANALOG OR DIGITAL", "Analog") && set("AMPS OR VOLTS", "Volts");
      part.style.colour = 56;
      break;
    default: break;
  }
  return ok ? kMsgOk : kMsgOutOfMemory;
}

// Returns a reference so that start-up code can install the finder by assignment. Until then it is
// null, which AssignPackage treats as no package found.
PackageFinder& PackageFinderSlot() {
  static PackageFinder finder = nullptr;
  return finder;
}

// When no package is found the result is still kMsgOk, with PACKAGE present but empty and GATE and
// COMPNAME untouched.
MessageId AssignPackage(CircuitModel& document, CircuitElement& part, bool reuse) {
  if (!FindAttribute(&part, kAttrPackage) && !SetAttributeValue(document, part, kAttrPackage, std::string_view("")))
    return kMsgOutOfMemory;
  if (reuse) {
    const CircuitElement* first = nullptr;
    // Stops at the first part of the same component, even if its package is empty; later ones are
    // not tried.
    for (const CircuitElement& other : document.elements)
      if (&other != &part && other.kind == kElementPart && other.definition == part.definition) {
        first = &other;
        break;
      }
    const std::string package = first ? GetAttributeValue(first, kAttrPackage) : std::string();
    if (package.empty()) return kMsgOk;
    if (!SetAttributeValue(document, part, kAttrPackage, std::string_view(package))) return kMsgOutOfMemory;
    if (const AttributeRecord* gate = FindAttribute(first, kAttrGate))
      if (!SetAttributeValue(document, part, kAttrGate, std::string_view(gate->value))) return kMsgOutOfMemory;
  } else {
    LibraryPackage found;
    const PackageFinder finder = PackageFinderSlot();
    if (!finder || !finder(part, GetAttributeValue(&part, kAttrModel), found) || found.gates.empty()) return kMsgOk;
    if (!SetAttributeValue(document, part, kAttrPackage, std::string_view(found.name))) return kMsgOutOfMemory;
    // Takes the first specific gate letter, so "*AB" gives "A"; if every pin is '*', no GATE is
    // written.
    for (char gate : found.gates)
      if (gate != '*' && gate != 0) {
        if (!SetAttributeValue(document, part, kAttrGate, std::string_view(&gate, 1))) return kMsgOutOfMemory;
        break;
      }
  }
  const std::string name = GetAttributeValue(&part, kAttrPart);
  // Board names begin with U: "R5" becomes "UR5", while "U3" stays as it is.
  const std::string compName = !name.empty() && (name[0] == 'U' || name[0] == 'u') ? name : "U" + name;
  return SetAttributeValue(document, part, kAttrCompName, std::string_view(compName)) ? kMsgOk : kMsgOutOfMemory;
}

// The empty texts make the special defaults fall back to "IO_STD", "$G_DPWR" and "$G_DGND" where
// the type has those attributes.
MessageId AddDefaultAttributesPlain(CircuitModel& document, CircuitElement& part, unsigned flags) {
  return AddDefaultAttributes(document, part, "", "", "", "", "", nullptr, flags);
}

}  // namespace qv
