/*
 * Keeps a definition's pins in step with its electrical type and its two counts, data1 and data2.
 * For most types the counts determine how many pins there are; for logic expressions, pin delays
 * and constraints the pins determine the counts. Pairing path inputs with outputs relies on sorted
 * pins and a current data1, so after pins change, SortPinsByKind and CountInputsOutputs must run
 * before GetPathPinPair.
 */
#include "libedit/component_pins.h"

#include <algorithm>
#include <cctype>

#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "core/text_utils.h"

namespace qv {

bool HasUserPins(int type) {
  return type == kTypeMacro || type == kTypeSubckt || type == kTypeLogicExp || type == kTypePinDelay ||
         type == kTypeConstraint;
}

// For macros and subcircuits the letter's case records attached text: 'd' stays 'd' without text
// and becomes 'D' with it, and an unknown letter becomes 'a'. The logic expression and pin delay
// cases match lower case only, so 'O' there turns into 'i'.
char AcceptedPinKind(int type, char kind, bool hasText) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(kind)));
  switch (type) {
    case kTypeMacro:
    case kTypeSubckt: {
      char k = (lower == 'a' || lower == 'd' || (type == kTypeSubckt && kind == '?')) ? lower : 'a';
      if (kind == '?' && type == kTypeSubckt) k = '?';
      return hasText ? static_cast<char>(std::toupper(static_cast<unsigned char>(k))) : k;
    }
    case kTypeLogicExp:
      return (kind == 'i' || kind == 'o') ? kind : 'i';
    case kTypePinDelay:
      return (kind == 'i' || kind == 'o' || kind == 'e' || kind == 'r') ? kind : 'i';
    case kTypeConstraint:
      return 'i';
    default:
      return kind;
  }
}

// An index out of range is ignored. Text given for a type other than macro or subcircuit is
// dropped.
void SetDefinitionPin(ComponentDefinition& d, int n, char kind, std::string_view name, std::string_view text) {
  if (n < 0 || n >= d.PinCount()) return;
  ComponentPin& p = d.pins[n];
  const bool macroLike = d.type == kTypeMacro || d.type == kTypeSubckt;
  const bool hasText = macroLike && !text.empty();
  p.kind = AcceptedPinKind(d.type, kind, hasText);
  p.name = std::string(name);
  p.hasAttachedText = hasText;
  p.attachedText = hasText ? std::string(text) : std::string();
}

MessageId SetDefinitionPinCount(ComponentDefinition& d, int count) {
  if (count < 0) count = 0;
  const bool wasEmpty = d.pins.empty();
  try {
    d.pins.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    // On failure the definition is left with no pins, not with its old list.
    d.pins.clear();
    return kMsgOutOfMemory;
  }
  // Only a list that was empty gets default places, for example y = 0, 2, 4 for three pins;
  // otherwise existing pins keep theirs.
  if (wasEmpty) {
    for (int i = 0; i < count; ++i) {
      d.pins[i].x = 0;
      d.pins[i].y = static_cast<std::int16_t>(2 * i);
    }
  }
  return kMsgOk;
}

// Returns 0 when the counts suited the type, with the pin list resized if needed, and 1 when they
// did not, even if a repair then succeeded.
int FitDefinitionPinCount(ComponentDefinition& d, bool repair) {
  int n = GetComponentPinCount(d);
  if (n != -1) {
    if (n != d.PinCount()) SetDefinitionPinCount(d, n);
    return 0;
  }
  if (!repair) return 1;
  // Tries (data1, data2) as (0,0), (1,0), (0,1), (1,1) and keeps the first pair that gives a pin
  // count.
  for (int two = 0; two < 2; ++two) {
    for (int one = 0; one < 2; ++one) {
      d.data2 = static_cast<std::int16_t>(two);
      d.data1 = static_cast<std::int16_t>(one);
      n = GetComponentPinCount(d);
      if (n != -1) {
        SetDefinitionPinCount(d, n);
        return 1;
      }
    }
  }
  d.data1 = 2;
  d.data2 = 2;
  return 1;
}

// Later pins move down by one index; data1 and data2 stay as they were until CountInputsOutputs
// runs.
void RemoveDefinitionPin(ComponentDefinition& d, int n) {
  if (n < 0 || n >= d.PinCount()) return;
  d.pins.erase(d.pins.begin() + n);
}

int CountPinsOfKind(const ComponentDefinition& d, char kind) {
  if (d.type != kTypeLogicExp && d.type != kTypePinDelay) return 0;
  return static_cast<int>(std::count_if(d.pins.begin(), d.pins.end(), [&](const ComponentPin& p) { return p.kind == kind; }));
}

void CountInputsOutputs(ComponentDefinition& d) {
  if (d.type == kTypeLogicExp || d.type == kTypePinDelay) {
    d.data1 = static_cast<std::int16_t>(CountPinsOfKind(d, 'i'));
    d.data2 = static_cast<std::int16_t>(CountPinsOfKind(d, 'o'));
  } else if (d.type == kTypeConstraint) {
    d.data1 = static_cast<std::int16_t>(d.PinCount());
    d.data2 = 0;
  }
}

void SortPinsByKind(ComponentDefinition& d) {
  if (d.type != kTypeLogicExp && d.type != kTypePinDelay) return;
  // Each pass moves one kind behind the rest, keeping every group's own order; after the
  // passes for r, e and o the order is i, r, e, o.
  for (char kind : {'r', 'e', 'o'}) {
    // Pins of kinds o, i, r, i, e end as i, i, r, e, o, with the two inputs in their old order.
    std::stable_partition(d.pins.begin(), d.pins.end(), [&](const ComponentPin& p) { return p.kind != kind; });
  }
}

void GetPathPinPair(const ComponentDefinition& d, int n, int& input, int& output) {
  // With two i, one r, one e and two o pins the shift is 1 + 1 + 2 = 4, so input 1 pairs with
  // output 5, and 5 leads back to 1. Pin n should be an 'i' or 'o' pin, as r and e pins have no
  // partner.
  const int shift = CountPinsOfKind(d, 'r') + CountPinsOfKind(d, 'e') + d.data1;
  if (n >= 0 && n < d.PinCount() && d.pins[n].kind == 'i') {
    input = n;
    output = n + shift;
  } else {
    input = n - shift;
    output = n;
  }
}

void CopyTemplate(ComponentDefinition& d, const ComponentDefinition& templ) {
  // Name and group are saved first because the assignment overwrites the whole definition; the
  // in-use bit is not taken over from the template.
  std::string name = d.name;
  const std::int16_t group = d.groupId;
  d = templ;
  d.mask = static_cast<std::uint16_t>(d.mask & ~kMaskInUse);
  d.name = std::move(name);
  d.groupId = group;
}

void ShareMatchingPins(ComponentDefinition& d) {
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    for (const ComponentDefinition& other : library.definitions) {
      // The address test skips d itself, which may stand in one of these libraries. The first
      // match in list order wins; without one the pins stay unchanged.
      if (&other == &d || other.type != d.type || other.PinCount() != d.PinCount() || other.shape != d.shape) continue;
      d.pins = other.pins;
      return;
    }
  }
}

bool ElectricalTypeShowsPartAttribute(int type) {
  return type != 14 && type != kTypeGround && type != kTypeJumper;
}

bool ElectricalTypeHasModel(int type) {
  return IsValidElectricalType(type) && ElectricalTypeTable[type].modelType >= 0;
}

}  // namespace qv
