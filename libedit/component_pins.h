#pragma once
// Edits of one component definition's pins that the component editor and the wizards
// make: kind characters checked against the electrical type, pin count changes that keep
// positions, kind grouping of the digital user-pin types and whole-definition templates.
#include <string_view>

#include "circuit/component_definition.h"
#include "core/message_id.h"

namespace qv {

inline constexpr int kTypeLogicExp = 120;
inline constexpr int kTypePinDelay = 121;
inline constexpr int kTypeConstraint = 122;
// Bits of ComponentDefinition::mask beyond the display ones.
inline constexpr std::uint16_t kMaskTemporary = 0x0010;
inline constexpr std::uint16_t kMaskMarked = 0x0020;
inline constexpr std::uint16_t kMaskInUse = 0x8000;

// Macro, Subckt, LOGICEXP, PINDLY and CONSTRAINT: types whose pins the user names.
bool HasUserPins(int electricalType);

// The kind character the type accepts for the asked one (unchecked for other types); for
// Macro and Subckt an upper-case kind marks a pin with an attached node text.
char AcceptedPinKind(int electricalType, char kind, bool hasText);

// Rewrites pin n (kind checked, name, attached node text for Macro and Subckt pins).
void SetDefinitionPin(ComponentDefinition& definition, int n, char kind, std::string_view name,
                      std::string_view attachedText);

// Resizes the pin list; a list that was empty gets a column of pins two grid units apart,
// existing pins keep their places.
MessageId SetDefinitionPinCount(ComponentDefinition& definition, int count);

// Makes the pin count agree with the type's data fields; 0 when it fitted at once. With
// repair, data1/data2 are tried at 0 and 1 for a layout that gives a count (1 returned).
int FitDefinitionPinCount(ComponentDefinition& definition, bool repair);

void RemoveDefinitionPin(ComponentDefinition& definition, int n);
// Pins of that kind (LOGICEXP and PINDLY only, else 0).
int CountPinsOfKind(const ComponentDefinition& definition, char kind);
// data1/data2 from the pin kinds: inputs and outputs (LOGICEXP, PINDLY), pins (CONSTRAINT).
void CountInputsOutputs(ComponentDefinition& definition);
// LOGICEXP and PINDLY pins grouped "i", "r", "e", "o", each group in its former order.
void SortPinsByKind(ComponentDefinition& definition);
// The input and output pin of the PINDLY path that pin n belongs to.
void GetPathPinPair(const ComponentDefinition& definition, int n, int& input, int& output);

// The definition takes the template's contents; it keeps its own name and group and is
// not in use by any open circuit afterwards.
void CopyTemplate(ComponentDefinition& definition, const ComponentDefinition& templ);
// The pins of the first other loaded definition with the same type, pin count and shape.
void ShareMatchingPins(ComponentDefinition& definition);

// What the editor shows for an electrical type.
bool ElectricalTypeShowsPartAttribute(int electricalType);
bool ElectricalTypeHasModel(int electricalType);

}  // namespace qv
