#pragma once
// Naming, finding, changing, copying and displaying the attributes of parts, and the
// predicates that read the state attributes of switches, meters and sources. Nothing
// here reports messages; setters return 0 or 15002.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "circuit/circuit_element.h"
#include "circuit/grid_rect.h"
#include "core/message_id.h"

namespace qv {

class CircuitModel;

// A key as callers give it: a predefined id (1..93), or a name (predefined or free).
struct AttributeKeyRef {
  AttributeKeyRef(int keyId) : id(keyId) {}  // NOLINT: ids convert implicitly
  AttributeKeyRef(std::string_view keyName) : name(keyName) {}  // NOLINT
  AttributeKeyRef(const char* keyName) : name(keyName ? keyName : "") {}  // NOLINT
  int id = 0;
  std::string_view name;
};

// The attribute's key name: the table name, the free name, or null for no key.
const char* GetAttributeKeyName(const AttributeRecord& attribute);
bool IsParamAttribute(const AttributeRecord& attribute);
bool IsDefaultAttributeOfType(int electricalType, int keyId);

// A name equal (ignoring case) to a predefined one is stored as its id.
MessageId SetAttributeNodeKey(AttributeRecord& attribute, AttributeKeyRef key);
MessageId SetAttributeNodeValue(AttributeRecord& attribute, std::string_view text);
MessageId SetAttributeNodeKeyValue(AttributeRecord* attribute, AttributeKeyRef key,
                                   std::optional<std::string_view> text);

// The first attribute with the key (ids by id, names ignoring case); null when none.
AttributeRecord* FindAttribute(CircuitElement* part, AttributeKeyRef key);
const AttributeRecord* FindAttribute(const CircuitElement* part, AttributeKeyRef key);
// The value, or the empty text; never fails.
const std::string& GetAttributeValue(const CircuitElement* part, AttributeKeyRef key);
// Finds or appends the attribute; a given text replaces the value. Null when out of memory.
AttributeRecord* SetAttributeValue(CircuitModel& document, CircuitElement& part,
                                   AttributeKeyRef key, std::optional<std::string_view> text);
MessageId CopyPartAttributes(CircuitModel& document, CircuitElement& target,
                             const CircuitElement& source);
void RemoveFlaggedAttributes(CircuitElement& part);

// Replaces whole-word occurrences of name (ignoring case). Positions where the optional
// mask (same length as the text) holds a blank never match.
void ReplaceWholeWord(std::string& text, std::string* mask, std::string_view name,
                      std::string_view replacement);

// "NAME=VALUE", "NAME" or "VALUE" by the display flags (0x1000 name, 0x2000 value);
// with dropParamPrefix a leading "Param:" of the name is left out.
std::string GetAttributeDisplayText(const AttributeRecord& attribute, unsigned displayFlags,
                                    bool dropParamPrefix);

// Measures a text in a font: width and height (font height plus external leading).
struct TextExtent {
  int width = 0;
  int height = 0;
};
using TextMeasure = std::function<TextExtent(const FontSpec&, std::string_view)>;

// Position of an attribute text relative to its part for the part's orientation; p and q
// are the running line positions of the two layouts and grow by the text height.
GridPoint GetAttributeTextRect(const CircuitElement& part, const TextMeasure& measure,
                               const AttributeRecord& attribute, int orientation, int& p, int& q);

// State predicates of parts.
bool IsAmpsMode(const CircuitElement* part);
bool IsDigitalMode(const CircuitElement* part);
bool IsSwitchClosed(const CircuitElement* part);
bool IsSwitchUp(const CircuitElement* part);
int GetPartBinaryState(CircuitElement* part);

// The compiler's attribute-to-number routine (installed by the compiler; the default reads
// a plain number). Sets status on failure and returns 0 when status is already set.
using AttributeNumberFunction = double (*)(const CircuitElement& part, int attributeId,
                                           MessageId& status);
void SetAttributeNumberFunction(AttributeNumberFunction function);
// The installed routine; null while the plain default serves.
AttributeNumberFunction GetAttributeNumberFunction();
double GetSwitchStateResistance(const CircuitElement& part, MessageId& status);
double GetSwitchContactResistance(const CircuitElement& part, MessageId& status, int contact);


}  // namespace qv
