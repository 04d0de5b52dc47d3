/*
 * Checks how a component gets its name and pins from a macro header line, how a loaded library is
 * found by its path, and how attaching a shape changes a definition.
 */
#include <gtest/gtest.h>

#include "circuit/component_library.h"
#include "circuit/shape_primitives.h"
#include "core/state_registry.h"

namespace qv {
namespace {

TEST(ComponentLibraryTest, MacroHeaderPins) {
  // The word after the keyword is the name and the words after it are pins, parted by blanks or
  // commas, up to PARAMS: or OPTIONAL:. A header with a name alone gives no pins.
  struct Case {
    const char* header;
    const char* name;
    std::vector<std::string> pins;
  } cases[] = {
      {".SUBCKT OPA 1 2 3 PARAMS: GAIN=10", "OPA", {"1", "2", "3"}},
      {".MACRO AMP A, B", "AMP", {"A", "B"}},
      {".SUBCKT X IN OUT OPTIONAL: VDD=VDD", "X", {"IN", "OUT"}},
      {".SUBCKT LONE", "LONE", {}},
  };
  for (const Case& c : cases) {
    ComponentDefinition d;
    d.type = 49;
    ASSERT_EQ(ParseMacroHeaderPins(d, c.header), kMsgOk);
    EXPECT_EQ(d.name, c.name);
    ASSERT_EQ(d.PinCount(), static_cast<int>(c.pins.size())) << c.header;
    for (int i = 0; i < d.PinCount(); ++i) {
      EXPECT_EQ(d.pins[i].name, c.pins[i]);
      EXPECT_EQ(d.pins[i].kind, 0);
    }
  }
}

TEST(ComponentLibraryTest, LibrariesAreFoundByPathIgnoringCase) {
  // The library list is shared by the whole process, so it is emptied before the indices are
  // relied on and again for later tests.
  ResetAllState();
  auto& libs = ComponentLibraries().g_componentLibraries;
  libs.emplace_back().stamp.path = "/data/Demo.cmp";
  libs.emplace_back().stamp.path = "/data/Other.cmp";
  EXPECT_EQ(FindComponentLibrary("/DATA/other.CMP"), 1);
  EXPECT_EQ(FindComponentLibrary("/data/none.cmp"), -1);
  ResetAllState();
  EXPECT_TRUE(ComponentLibraries().g_componentLibraries.empty());
}

TEST(ComponentLibraryTest, SettingTheShapeNamesIt) {
  ComponentDefinition d;
  d.shapeName = "OLD";
  // A null shape leaves the old shape name in place.
  SetComponentShape(d, nullptr);
  EXPECT_EQ(d.shapeName, "OLD");
  ShapeRecord res{"RESISTOR", {}, {}, false, {}};
  SetComponentShape(d, &res);
  EXPECT_EQ(d.shapeName, "RESISTOR");
  SetComponentShape(d, &g_autoMacroShape);
  EXPECT_EQ(d.shapeName, "AutoMacro");
  EXPECT_EQ(d.shape, &g_autoMacroShape);
}

}  // namespace
}  // namespace qv
