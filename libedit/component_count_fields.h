#pragma once
// The Component Editor's two count fields of a component, by its electrical type: what the
// first one counts ("Ports", "Pins", "Address", "Inputs" or "Bits") and the second
// ("Outputs" or "Width"), and whether they apply at all: a resistor's or a transistor's pin
// count is fixed by its type, so it shows neither.
#include <string>

namespace qv {

struct ComponentDefinition;

struct CountField {
  bool shown = false;
  std::string label;
  std::string text;       // what the edit shows
  bool readOnly = false;  // LOGICEXP, PINDLY and CONSTRAINT count their pins themselves
};

struct ComponentCountFields {
  CountField first;   // data1
  CountField second;  // data2
};

ComponentCountFields CountFieldsOf(const ComponentDefinition& definition);

}  // namespace qv
