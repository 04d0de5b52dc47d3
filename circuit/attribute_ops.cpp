/*
 * Finds, sets, copies and removes the attributes of a part, turns them into display text with a
 * position, and answers questions about switches and modes from their values. A key is a
 * predefined id or a free name; the key setter stores the id whenever the table knows the name,
 * and the searches accept either form. Most readers go through FindAttribute, which takes the
 * first match in the part's list. Numeric values pass through one replaceable function pointer
 * shared by the whole program.
 */
#include "circuit/attribute_ops.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/circuit_model.h"
#include "circuit/circuit_settings.h"
#include "circuit/electrical_types.h"

namespace qv {
namespace {

constexpr std::string_view kParamPrefix = "Param:";

// The static string lets GetAttributeValue return a reference that outlives the call even when the
// attribute is missing.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// An id is compared with the stored id only. A name is compared with the attribute's effective
// name, so "ron" also finds a record stored as id 69.
bool KeyMatches(const AttributeRecord& attribute, const AttributeKeyRef& key) {
  if (key.id != 0) return attribute.keyId == key.id;
  if (!attribute.HasKey()) return false;
  const char* name = GetAttributeKeyName(attribute);
  return name && NamesEqualNoCase(name, key.name);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && NamesEqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// The id wins over the free name: a record with an id outside the table gives null even if it also
// holds a name.
const char* GetAttributeKeyName(const AttributeRecord& attribute) {
  if (attribute.keyId != 0) return GetAttributeKeyName(attribute.keyId);
  if (!attribute.keyName.empty()) return attribute.keyName.c_str();
  return nullptr;
}

// The colon counts: "param:W" qualifies, but the predefined "PARAMS:" does not, as its sixth
// letter is S.
bool IsParamAttribute(const AttributeRecord& attribute) {
  const char* name = GetAttributeKeyName(attribute);
  return name && StartsWithNoCase(name, kParamPrefix);
}

// The type is checked before it indexes the table, and key 0 is refused so that a slot holding 0
// cannot count as a match.
bool IsDefaultAttributeOfType(int electricalType, int keyId) {
  if (!IsValidElectricalType(electricalType) || keyId == 0) return false;
  for (int slot : ElectricalTypeTable[electricalType].defaultAttributes) {
    if (slot == keyId) return true;
  }
  return false;
}

MessageId SetAttributeNodeKey(AttributeRecord& attribute, AttributeKeyRef key) {
  try {
    // An id is stored as it comes, without a range check. An empty name with id 0 leaves the
    // record without a key.
    if (key.id != 0 || key.name.empty()) {
      attribute.keyId = key.id;
      attribute.keyName.clear();
      return kMsgOk;
    }
    const int id = AttributeIdFromName(key.name);
    if (id != 0) {
      attribute.keyId = id;
      attribute.keyName.clear();
    } else {
      // The copy is made before the record changes, so running out of memory here keeps the old
      // key, and a name that views the record's own text is still read whole.
      std::string copy(key.name);
      attribute.keyId = 0;
      attribute.keyName = std::move(copy);
    }
    return kMsgOk;
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
}

MessageId SetAttributeNodeValue(AttributeRecord& attribute, std::string_view text) {
  try {
    attribute.value.assign(text);
    return kMsgOk;
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
}

// A null record counts as success. Absent text leaves the value alone, whereas empty text clears
// it; if the value fails, the new key stays.
MessageId SetAttributeNodeKeyValue(AttributeRecord* attribute, AttributeKeyRef key,
                                   std::optional<std::string_view> text) {
  if (!attribute) return kMsgOk;
  const MessageId result = SetAttributeNodeKey(*attribute, key);
  if (result != kMsgOk) return result;
  return text ? SetAttributeNodeValue(*attribute, *text) : kMsgOk;
}

AttributeRecord* FindAttribute(CircuitElement* part, AttributeKeyRef key) {
  if (!part || (key.id == 0 && key.name.empty())) return nullptr;
  for (AttributeRecord& attribute : part->attributes) {
    if (KeyMatches(attribute, key)) return &attribute;
  }
  return nullptr;
}

// The cast only shares the search: the other overload writes nothing to the part, and the result
// is const again.
const AttributeRecord* FindAttribute(const CircuitElement* part, AttributeKeyRef key) {
  return FindAttribute(const_cast<CircuitElement*>(part), key);
}

// A missing attribute and an empty value look the same here; use FindAttribute to tell them apart.
const std::string& GetAttributeValue(const CircuitElement* part, AttributeKeyRef key) {
  const AttributeRecord* attribute = FindAttribute(part, key);
  return attribute ? attribute->value : EmptyText();
}

AttributeRecord* SetAttributeValue(CircuitModel& document, CircuitElement& part,
                                   AttributeKeyRef key, std::optional<std::string_view> text) {
  AttributeRecord* attribute = FindAttribute(&part, key);
  if (!attribute) {
    attribute = document.NewAttribute(part);
    if (!attribute) return nullptr;
    if (SetAttributeNodeKeyValue(attribute, key, text) != kMsgOk) return nullptr;
    return attribute;
  }
  // Only a real difference writes the value and raises the change flag, so setting the same text
  // again leaves the part unmarked.
  if (text && attribute->value != *text) {
    if (SetAttributeNodeValue(*attribute, *text) != kMsgOk) return nullptr;
    part.attributesChanged = 1;
  }
  return attribute;
}

MessageId CopyPartAttributes(CircuitModel& document, CircuitElement& target,
                             const CircuitElement& source) {
  // Without this test, copying a part onto itself would clear the very list it is about to read.
  if (&target == &source) return kMsgOk;
  target.attributes.clear();
  target.definition = source.definition;
  MessageId result = kMsgOk;
  for (const AttributeRecord& from : source.attributes) {
    AttributeRecord* to = document.NewAttributeDefaultStyle(target);
    if (!to) continue;
    to->font = from.font;
    to->displayFlags = from.displayFlags;
    to->offsetX = from.offsetX;
    to->offsetY = from.offsetY;
    AttributeKeyRef key = from.keyId != 0 ? AttributeKeyRef(from.keyId)
                                          : AttributeKeyRef(std::string_view(from.keyName.str()));
    result = SetAttributeNodeKeyValue(to, key, std::string_view(from.value));
  }
  return result;
}

// Pointers that FindAttribute gave out for the removed records are invalid afterwards. Elements of
// other kinds are left untouched.
void RemoveFlaggedAttributes(CircuitElement& part) {
  if (part.kind != kElementPart) return;
  part.attributes.remove_if(
      [](const AttributeRecord& a) { return (a.displayFlags & kAttrTemporary) != 0; });
}

namespace {

// The underscore, digits and the colon are not delimiters, while the point is: R1 is a whole word
// in "R1.C" but not in "R1_A".
bool IsWordDelimiter(char c) {
  static constexpr std::string_view kDelimiters = " ,;=()[]<>{}^~*/+-='!|&.\r\n\t";
  return kDelimiters.find(c) != std::string_view::npos;
}

}  // namespace

// With name "R1" and replacement "R22", "R1+R10" becomes "R22+R10": the second R1 is followed by
// 0, which is no delimiter. Neither view may point into the text, since replacing changes it.
void ReplaceWholeWord(std::string& text, std::string* mask, std::string_view name,
                      std::string_view replacement) {
  // An empty name would match at every position and, with an empty replacement, never advance.
  if (name.empty()) return;
  std::size_t pos = 0;
  while (pos + name.size() <= text.size()) {
    const bool startOk = pos == 0 || IsWordDelimiter(text[pos - 1]);
    const std::size_t end = pos + name.size();
    const bool endOk = end == text.size() || IsWordDelimiter(text[end]);
    bool maskOk = true;
    if (mask) {
      // One blank under the name is enough to protect it; characters past the end of the mask are
      // open. Repeated calls with the same mask thus leave earlier replacements alone.
      for (std::size_t i = pos; i < end && maskOk; ++i) maskOk = i >= mask->size() || (*mask)[i] != ' ';
    }
    if (startOk && endOk && maskOk && NamesEqualNoCase(std::string_view(text).substr(pos, name.size()), name)) {
      text.replace(pos, name.size(), replacement);
      if (mask) {  // the mask stays in step: the replacement is masked by blanks
        if (pos < mask->size()) mask->replace(pos, std::min(name.size(), mask->size() - pos), replacement.size(), ' ');
        else mask->append(replacement.size(), ' ');
      }
      // Stepping over the replacement keeps a name contained in it from being replaced again.
      pos += replacement.size();
    } else {
      ++pos;
    }
  }
}

// "Param:W" with value 2 gives "W=2" when both parts are shown and the prefix is dropped. The
// equals sign needs a name, so a record without a key shows its bare value.
std::string GetAttributeDisplayText(const AttributeRecord& attribute, unsigned displayFlags,
                                    bool dropParamPrefix) {
  const bool showName = (displayFlags & kAttrShowName) != 0;
  const bool showValue = (displayFlags & kAttrShowValue) != 0;
  std::string namePart;
  if (showName) {
    const char* name = GetAttributeKeyName(attribute);
    if (name) {
      std::string_view view(name);
      if (dropParamPrefix && view.starts_with(kParamPrefix)) view.remove_prefix(kParamPrefix.size());
      namePart = view;
    }
  }
  std::string text = namePart;
  if (!namePart.empty() && showValue) text += '=';
  if (showValue) text += attribute.value;
  return text;
}

// Gives the position of one text and moves p and q on by its height, so passing the same two
// variables for each attribute in turn stacks the lines. An empty text takes no line: it returns
// before either variable moves.
GridPoint GetAttributeTextRect(const CircuitElement& part, const TextMeasure& measure,
                               const AttributeRecord& attribute, int orientation, int& p, int& q) {
  const unsigned flags = attribute.displayFlags & (kAttrShowName | kAttrShowValue);
  const std::string text = GetAttributeDisplayText(attribute, flags ? flags : kAttrShowValue, true);
  if (text.empty()) return {0, 0};
  const TextExtent extent = measure ? measure(attribute.font, text) : TextExtent{};
  const int a = part.definition ? part.definition->labelOffset[0] : 0;
  const int b = part.definition ? part.definition->labelOffset[2] : 0;
  const int w = extent.width;
  const int h = extent.height;
  GridPoint point;
  // Even orientations use a and p, odd ones b and q. Cases 2, 3, 6 and 7 mirror x and must also
  // subtract the width; cases 2 to 5 mirror y and subtract the height. With a = 8, w = 40, p = 0
  // and h = 12, case 2 gives (-48, -12).
  switch (orientation & 7) {
    case 0: point = {a, p}; break;
    case 1: point = {b, q}; break;
    case 2: point = {-a - w, -(p + h)}; break;
    case 3: point = {-b - w, -(q + h)}; break;
    case 4: point = {a, -(p + h)}; break;
    case 5: point = {b, -(q + h)}; break;
    case 6: point = {-a - w, p}; break;
    default: point = {-b - w, q}; break;
  }
  // With x1 = 3 the limit is -24, so an x of -48 becomes -24.
  if (!CircuitGlobals().componentEditorOpen) {
    // Texts use eight units per grid step; keep them right of and below the page origin.
    if (point.x < -8 * part.x1) point.x = -8 * part.x1;
    if (point.y < -8 * part.y1) point.y = -8 * part.y1;
  }
  p += h;
  q += h;
  return point;
}

namespace {

// A missing attribute answers false, so a part without STATE is neither closed nor up.
bool FirstValueIs(const CircuitElement* part, int id, std::string_view expected) {
  const AttributeRecord* attribute = FindAttribute(part, id);
  return attribute && NamesEqualNoCase(attribute->value, expected);
}

}  // namespace

bool IsAmpsMode(const CircuitElement* part) { return FirstValueIs(part, kAttrAmpsOrVolts, "AMPS"); }
bool IsDigitalMode(const CircuitElement* part) {
  return FirstValueIs(part, kAttrAnalogOrDigital, "DIGITAL");
}
bool IsSwitchClosed(const CircuitElement* part) { return FirstValueIs(part, kAttrState, "CLOSED"); }
bool IsSwitchUp(const CircuitElement* part) { return FirstValueIs(part, kAttrState, "UP"); }

// Reading can change the part: a STATE other than "0" or "1" is rewritten as "1" and the part is
// marked changed. A missing STATE reads as 1 and nothing is written.
int GetPartBinaryState(CircuitElement* part) {
  AttributeRecord* state = FindAttribute(part, kAttrState);
  if (!state) return 1;
  if (state->value == "0") return 0;
  if (state->value == "1") return 1;
  SetAttributeNodeValue(*state, "1");
  part->attributesChanged = 1;
  return 1;
}

namespace {

double PlainAttributeNumber(const CircuitElement& part, int attributeId, MessageId& status) {
  if (status != kMsgOk) return 0;
  const std::string& text = GetAttributeValue(&part, attributeId);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // The whole text must be a number apart from blanks around it: "10 " gives 10, "1K" fails. The
  // empty test is needed because strtod would leave end at the terminator and a missing value
  // would pass as 0.
  if (text.empty() || !end || *end != '\0') {
    status = kMsgSilent;  // the compiler's routine reports; this fallback only fails
    return 0;
  }
  return value;
}

// Never null, so the callers below use it without a test.
AttributeNumberFunction g_attributeNumber = PlainAttributeNumber;

}  // namespace

void SetAttributeNumberFunction(AttributeNumberFunction function) {
  g_attributeNumber = function ? function : PlainAttributeNumber;
}
// The fallback is reported as null, which the setter turns back into the fallback, so a saved
// result can be handed back to restore the earlier state.
AttributeNumberFunction GetAttributeNumberFunction() {
  return g_attributeNumber == PlainAttributeNumber ? nullptr : g_attributeNumber;
}

// A status that already holds a failure is kept and gives 0, so several readings can be chained
// and checked once. Any STATE other than CLOSED, or none, selects ROFF.
double GetSwitchStateResistance(const CircuitElement& part, MessageId& status) {
  if (status != kMsgOk) return 0;
  return g_attributeNumber(part, IsSwitchClosed(&part) ? kAttrRon : kAttrRoff, status);
}

double GetSwitchContactResistance(const CircuitElement& part, MessageId& status, int contact) {
  if (status != kMsgOk) return 0;
  const bool up = IsSwitchUp(&part);
  // Contact 0 conducts when the switch is up, the other contacts when it is not: up gives RON for
  // contact 0 and ROFF for contact 1, and otherwise the two swap.
  const bool ron = up ? contact == 0 : contact != 0;
  return g_attributeNumber(part, ron ? kAttrRon : kAttrRoff, status);
}

}  // namespace qv
