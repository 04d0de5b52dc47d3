// The component Component mode places when the program starts: the last one placed, else
// the resistor, else the first component; and the label of a last used component.
#include <gtest/gtest.h>

#include "app/component_buttons.h"
#include "circuit/component_library.h"
#include "editor/part_placement.h"
#include "tests/app/shipped_libraries.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class PlacementStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(test::StartEngineWithShippedLibraries()); }
  void TearDown() override { ResetAllState(); }
  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(PlacementStartTest, TheLastPlacedElseTheResistorElseTheFirstComponent) {
  struct Case {
    const char* lastUsed;  // "" none
    const char* placed;
  };
  const Case cases[] = {{"", "Resistor"}, {"Capacitor", "Capacitor"}, {"capacitor", "Capacitor"}, {"Gone", "Resistor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastUsed);
    LastUsedComponents().Init(10, "COMPONENT_", "", false);
    if (*c.lastUsed) LastUsedComponents().Add(c.lastUsed);
    const ComponentDefinition* chosen = InitPlacementComponent();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->name, c.placed);
    EXPECT_EQ(PlacementComponent(), chosen);
  }
  // Without a resistor in the libraries, the first component of the Component menu.
  LastUsedComponents().Init(10, "COMPONENT_", "", false);
  auto& definitions = ComponentLibraries().g_componentLibraries[0].definitions;
  for (ComponentDefinition& d : definitions)
    if (d.name == "Resistor") d.name = "Renamed";
  const ComponentDefinition* first = InitPlacementComponent();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, ComponentOfMenuCommand(kFirstComponentMenuCommand));
  // Without libraries, nothing.
  ComponentLibraries().g_componentLibraries.clear();
  EXPECT_EQ(InitPlacementComponent(), nullptr);
  EXPECT_EQ(PlacementComponent(), nullptr);
}

// The status-bar prompt of a last used component's menu item: its name and memo; an entry
// whose component is gone has none.
TEST_F(PlacementStartTest, ALastUsedItemIsLabelledWithItsComponent) {
  LastUsedComponents().Init(10, "COMPONENT_", "", false);
  LastUsedComponents().Add("Gone");
  LastUsedComponents().Add("Inductor");
  std::string label;
  ASSERT_TRUE(LastUsedComponentLabel(kLastUsedComponentCommand, label));
  EXPECT_EQ(label, "Inductor:Inductor");
  EXPECT_FALSE(LastUsedComponentLabel(kLastUsedComponentCommand + 1, label));
  EXPECT_FALSE(LastUsedComponentLabel(kLastUsedComponentCommand + 2, label));
  EXPECT_FALSE(LastUsedComponentLabel(kLastUsedComponentCommand + 10, label));
}

}  // namespace
}  // namespace qv
