// The add-part wizard's choices: the .SUBCKT header found in a SPICE text, pin names
// compared in any order, the types that read a file, and the shapes of similar parts.
#include <gtest/gtest.h>

#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"
#include "core/state_registry.h"
#include "libedit/new_part_choices.h"

namespace qv {
namespace {

ComponentDefinition NewPartWithPins(int type, std::initializer_list<const char*> names) {
  ComponentDefinition d;
  d.type = type;
  for (const char* n : names) {
    ComponentPin pin;
    pin.kind = 'a';
    pin.name = n;
    d.pins.push_back(pin);
  }
  return d;
}

TEST(NewPartChoices, TheSubcktHeaderOfTheNameIsFoundWithItsContinuationLines) {
  const char* text =
      "* vendor models\n"
      ".SUBCKT AMPX 1 2 3\n"
      "R1 1 2 1k\n"
      ".ENDS\n"
      "  .subckt amp in+ in-\n"
      "+ out PARAMS: GAIN=2\n"
      "E1 out 0 in+ in- {GAIN}\n"
      ".ends amp\n";
  const std::string header = FindSubcktStatement(text, "AMP");
  EXPECT_NE(header.find("in+ in-"), std::string::npos) << header;
  EXPECT_NE(header.find("out PARAMS:"), std::string::npos) << "the continuation line joins the header";
  EXPECT_NE(FindSubcktStatement(text, "ampx").find("1 2 3"), std::string::npos);
  EXPECT_TRUE(FindSubcktStatement(text, "AM").empty()) << "a name matches whole";
  EXPECT_TRUE(FindSubcktStatement("", "AMP").empty());
}

TEST(NewPartChoices, PinNamesMatchInAnyOrderAndCase) {
  struct Case {
    std::initializer_list<const char*> a, b;
    bool match;
  };
  const Case cases[] = {{{"A", "B", "C"}, {"c", "a", "b"}, true},
                        {{"A", "B", "C"}, {"A", "B"}, false},
                        {{"A", "B", "B"}, {"A", "A", "B"}, false},
                        {{}, {}, true}};
  for (const Case& c : cases)
    EXPECT_EQ(PinNamesMatch(NewPartWithPins(kTypeSubckt, c.a), NewPartWithPins(kTypeSubckt, c.b)), c.match);
}

TEST(NewPartChoices, OnlyTypesWithAModelOrACircuitFileReadAFile) {
  EXPECT_TRUE(TypeHasModelFile(kTypeSubckt));
  EXPECT_TRUE(TypeHasModelFile(kTypeMacro));
  EXPECT_TRUE(TypeHasModelFile(kTypeResistor));  // a resistor may name a .MODEL RES
  EXPECT_FALSE(TypeHasModelFile(FindElectricalTypeByName("Battery")));
  EXPECT_FALSE(TypeHasModelFile(FindElectricalTypeByName("Ground")));
}

TEST(NewPartChoices, ShapesOfSubcircuitsWithTheSamePinNamesAreOfferedOnceEach) {
  ResetAllState();
  ShapeRecord triangle, box;
  triangle.name = "Triangle";
  box.name = "Box";
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
  auto add = [&](const char* name, int type, ShapeRecord* shape, std::initializer_list<const char*> pins) {
    ComponentDefinition& d = library.definitions.emplace_back(NewPartWithPins(type, pins));
    d.name = name;
    d.shape = shape;
    d.shapeName = shape->name;
  };
  add("Amp A", kTypeSubckt, &triangle, {"IN", "OUT", "GND"});
  add("Amp B", kTypeSubckt, &triangle, {"GND", "IN", "OUT"});  // the same shape again
  add("Filter", kTypeSubckt, &box, {"OUT", "IN", "GND"});
  add("Three pins", kTypeSubckt, &box, {"X", "Y", "Z"});       // other names
  add("Macro", kTypeMacro, &box, {"IN", "OUT", "GND"});         // another type
  ComponentDefinition part = NewPartWithPins(kTypeSubckt, {"in", "out", "gnd"});
  part.shape = &box;
  int preselected = -1;
  const std::vector<const ComponentDefinition*> rows = ShapeExamplesFor(part, &preselected);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->name, "Amp A");
  EXPECT_EQ(rows[1]->name, "Filter");
  EXPECT_EQ(preselected, 1) << "the part's own shape is preselected";
  // The pins are placed like the first such part with the chosen shape.
  part.shape = &triangle;
  ASSERT_NE(PinPlacementExample(part), nullptr);
  EXPECT_EQ(PinPlacementExample(part)->name, "Amp A");
  // A part of another type is offered the shapes of its own type.
  ComponentDefinition macro = NewPartWithPins(kTypeMacro, {});
  EXPECT_EQ(ShapeExamplesFor(macro, &preselected).size(), 1u);
  EXPECT_EQ(preselected, 0);
  ResetAllState();
}

}  // namespace
}  // namespace qv
