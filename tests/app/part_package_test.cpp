// A placed part gets its package from the package library: the default package of its
// component (the shipped Demo.pkg), its gate in a package of several and its board
// netlist name; a part of a component without a package gets none; a new part of a
// component already in the circuit takes that part's package.
#include <gtest/gtest.h>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/part_naming.h"
#include "editor/part_placement.h"
#include "libedit/package_library.h"
#include "tests/app/shipped_libraries.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class PartPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::StartEngineWithShippedLibraries());
    AddDefaultPackageLibrary();
    ASSERT_EQ(LoadPackageLibraries(), kMsgOk);
    document.circuit.hasView = true;  // placed in a window
  }
  void TearDown() override { ResetAllState(); }
  // A click of Component mode at the point and the finished placement (no dialog).
  CircuitElement* Place(const char* component, GridPoint at) {
    const ComponentDefinition* d = FindComponentByName(component, nullptr, false);
    EXPECT_NE(d, nullptr) << component;
    CircuitElement* part = AddPartAt(document, d, 0, at);
    if (!part || !PlaceNewPart(document, *part, nullptr, [](const FontSpec&, std::string_view) { return TextExtent{}; }))
      return nullptr;
    return part;
  }
  test::TempHome home;
  test::RecordingUi ui;
  CCirDoc document;
};

TEST_F(PartPackageTest, APlacedPartTakesItsComponentsDefaultPackage) {
  struct Case {
    const char* component;
    const char* package;
    const char* compName;
  };
  const Case cases[] = {{"Resistor", "Resistor", "UR1"}, {"Capacitor", "Capacitor", "UC1"}, {"Pulse Source", "", ""}};
  int x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    CircuitElement* part = Place(c.component, {x, 10});
    x += 10;
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(GetAttributeValue(part, kAttrPackage), c.package);
    EXPECT_EQ(GetAttributeValue(part, kAttrCompName), c.compName);
    EXPECT_TRUE(GetAttributeValue(part, kAttrGate).empty()) << "a package of one gate names none";
  }
  // The next resistor takes the package the first one has now.
  CircuitElement* first = Place("Resistor", {10, 30});
  ASSERT_NE(first, nullptr);
  SetAttributeValue(document.circuit, *first, kAttrPackage, std::string_view("0805"));
  CircuitElement* next = Place("Resistor", {20, 30});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(GetAttributeValue(next, kAttrPackage), "0805");
}

// A package of several gates gives the part the first gate it has; the board name gets
// its "U" once.
TEST_F(PartPackageTest, AComplexDefaultPackageGivesItsFirstGate) {
  for (PackageDefinition& p : PackageLibraries().g_packageLibraries[0].packages)
    if (p.ComponentName() == "Opamp") p.isDefault = p.name == "DUAL DIP8";
  CircuitElement* opamp = Place("Opamp", {10, 10});
  ASSERT_NE(opamp, nullptr);
  EXPECT_EQ(GetAttributeValue(opamp, kAttrPackage), "DUAL DIP8");
  EXPECT_EQ(GetAttributeValue(opamp, kAttrGate), "A");
  const std::string name = GetAttributeValue(opamp, kAttrPart);
  EXPECT_EQ(GetAttributeValue(opamp, kAttrCompName), "U" + name);
  SetAttributeValue(document.circuit, *opamp, kAttrPart, std::string_view("U7"));
  ASSERT_EQ(AssignPackage(document.circuit, *opamp, false), kMsgOk);
  EXPECT_EQ(GetAttributeValue(opamp, kAttrCompName), "U7") << "a name beginning with U is kept";
}

// Without a window (a circuit read for a run) nothing looks packages up.
TEST_F(PartPackageTest, AHiddenCircuitLooksNoPackageUp) {
  document.circuit.hasView = false;
  CircuitElement* part = Place("Resistor", {10, 10});
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(GetAttributeValue(part, kAttrPackage).empty());
}

}  // namespace
}  // namespace qv
