// The Component Editor's count fields by electrical type: what they count and whether a
// type has them (a two-pin part's pin count is fixed by its type and shows no field).
#include <gtest/gtest.h>

#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "libedit/component_count_fields.h"

namespace qv {
namespace {

ComponentDefinition Of(const char* type, int data1 = 0, int data2 = 0) {
  ComponentDefinition d;
  d.type = FindElectricalTypeByName(type);
  d.data1 = static_cast<std::int16_t>(data1);
  d.data2 = static_cast<std::int16_t>(data2);
  return d;
}

TEST(ComponentCountFields, EachTypeShowsTheCountsItHas) {
  struct Case {
    const char* type;
    int data1, data2;
    const char* first;   // label, "" hidden
    const char* firstText;
    const char* second;
    const char* secondText;
  };
  const Case cases[] = {
      {"Resistor", 0, 0, "", "", "", ""},
      {"NPN", 0, 0, "", "", "", ""},
      {"AND", 3, 0, "Inputs", "3", "", ""},
      {"PLAND", 4, 2, "Inputs", "4", "Outputs", "2"},
      {"STIM", 0, 8, "", "", "Width", "8"},
      {"ADC", 4, 0, "Address", "4", "", ""},
      {"N_PORT", 3, 0, "Ports", "3", "", ""},
      {"LOGICEXP", 2, 1, "Pins", "(2,1)", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_GE(FindElectricalTypeByName(c.type), 0);
    const ComponentCountFields f = CountFieldsOf(Of(c.type, c.data1, c.data2));
    EXPECT_EQ(f.first.shown, *c.first != 0);
    EXPECT_EQ(f.first.label, c.first);
    EXPECT_EQ(f.first.text, c.firstText);
    EXPECT_EQ(f.second.shown, *c.second != 0);
    EXPECT_EQ(f.second.label, c.second);
    EXPECT_EQ(f.second.text, c.secondText);
  }
  EXPECT_TRUE(CountFieldsOf(Of("LOGICEXP", 2, 1)).first.readOnly);
  EXPECT_FALSE(CountFieldsOf(Of("AND", 3)).first.readOnly);
}

}  // namespace
}  // namespace qv
