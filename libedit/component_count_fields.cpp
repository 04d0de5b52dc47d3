/*
 * Fills the two count fields of a definition from data1, data2 and the flag bits of its electrical
 * type. The label is chosen first; for the types that count their own pins the plain number is
 * then replaced by a bracketed text.
 */
#include "libedit/component_count_fields.h"

#include <string>

#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"

namespace qv {
namespace {

constexpr int kTypeLogicExpression = 120, kTypePinDelay = 121, kTypeConstraint = 122;

int PinsOfKind(const ComponentDefinition& d, char kind) {
  int n = 0;
  for (const ComponentPin& pin : d.pins) n += pin.kind == kind ? 1 : 0;
  return n;
}

}  // namespace

ComponentCountFields CountFieldsOf(const ComponentDefinition& d) {
  ComponentCountFields f;
  // Guards the table index below; an invalid type leaves both fields hidden.
  if (!IsValidElectricalType(d.type)) return f;
  const std::uint32_t bits = ElectricalTypeTable[d.type].flags;
  const bool ownCount = d.type == kTypeLogicExpression || d.type == kTypePinDelay || d.type == kTypeConstraint;
  const std::string data1 = std::to_string(d.data1), data2 = std::to_string(d.data2);
  // The first match wins, so a type with both 0x20 and 0x1 set gets "Address".
  if (d.type == kTypeNPort) f.first = {true, "Ports", data1, false};
  else if (d.type == kTypeLogicExpression || d.type == kTypePinDelay) f.first = {true, "Pins", data1, true};
  else if (bits & 0x20) f.first = {true, "Address", data1, false};
  else if (bits & 0x1) f.first = {true, "Inputs", data1, false};
  else if (bits & 0x4) f.first = {true, "Bits", data1, false};
  // With data1 = 3 and data2 = 2 the field reads "(3,2)", so data2 needs no field of its own.
  if (d.type == kTypeLogicExpression) f.first.text = "(" + data1 + "," + data2 + ")";
  else if (d.type == kTypePinDelay)
    f.first.text = "(" + data1 + "," + std::to_string(PinsOfKind(d, 'e')) + "," + std::to_string(PinsOfKind(d, 'r')) + ")";
  else if (d.type == kTypeConstraint) f.first.text = "(" + std::to_string(d.PinCount()) + ")", f.first.readOnly = true;
  if (!ownCount) {
    if (bits & (0x8 | 0x2)) f.second = {true, "Outputs", data2, false};
    else if (bits & 0x10) f.second = {true, "Width", data2, false};
  }
  return f;
}

}  // namespace qv
