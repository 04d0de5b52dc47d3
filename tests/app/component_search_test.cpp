// The component buttons bound to the shipped library's components, and Find Component's
// search over it: which fields match a text, at the start with wildcards or anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/component_buttons.h"
#include "app/component_search.h"
#include "app/tool_buttons.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "core/state_registry.h"
#include "tests/app/program_run.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class ComponentSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    const fs::path path = test::ProgramDataFile("Demo.cmp");
    library.stamp.path = path.string();
    ASSERT_EQ(ReadComponentLibrary(library, path.string(), false), kMsgOk);
  }
  void TearDown() override { ResetAllState(); }
  static std::vector<std::string> Names(const std::vector<const ComponentDefinition*>& hits) {
    std::vector<std::string> names;
    for (const ComponentDefinition* d : hits) names.push_back(d->name);
    return names;
  }
};

TEST_F(ComponentSearchTest, ButtonsBindToTheirComponentsInMenuOrder) {
  // Menu order: the groups in order, each group's components in file order.
  EXPECT_EQ(MenuCommandOfComponent("resistor"), 32000);
  EXPECT_EQ(ComponentOfMenuCommand(32003)->name, "K");
  EXPECT_EQ(ComponentOfMenuCommand(32040)->name, "Ground");
  EXPECT_EQ(ComponentOfMenuCommand(32088)->name, "Subckt 8");
  EXPECT_EQ(ComponentOfMenuCommand(32089)->name, "Opamp Subckt");
  EXPECT_EQ(ComponentOfMenuCommand(32090)->name, "And");  // the digital primitives
  EXPECT_EQ(ComponentOfMenuCommand(32099)->name, "Digital Stimulus");
  EXPECT_EQ(ComponentOfMenuCommand(32100)->name, "JK Flip-Flop");
  EXPECT_EQ(ComponentOfMenuCommand(32105)->name, "Digital Pullup");
  EXPECT_EQ(ComponentOfMenuCommand(32109)->name, "Digital State");
  EXPECT_EQ(ComponentOfMenuCommand(32110)->name, "COUNTER4");  // the digital parts, last group
  EXPECT_EQ(ComponentOfMenuCommand(32114)->name, "SHIFT4");
  EXPECT_EQ(ComponentOfMenuCommand(32115)->name, "N-Port");  // the networks, after them
  EXPECT_EQ(ComponentOfMenuCommand(32116), nullptr);
  EXPECT_EQ(ComponentOfMenuCommand(31999), nullptr);
  EXPECT_EQ(MenuCommandOfComponent("DClock"), 0);

  ResetMainButtonList(1600);
  MapComponentButtons();
  const ComponentButtonState& b = ComponentButtons();
  const std::vector<int> targets(b.targets.begin(), b.targets.begin() + 14);
  // Ground, Resistor, Capacitor, Inductor, Diode, NPN, NMOS, Opamp, DClock, Battery,
  // Current Source, Voltage Source, Fixed Digital, Fixed Analog.
  EXPECT_EQ(targets, (std::vector<int>{32040, 32000, 32001, 32002, 32007, 32010, 32014, 32039, 0, 32022, 32024,
                                       32023, 0, 32038}));
  std::vector<int> shown;
  for (const ButtonEntry& e : MainButtonList())
    if (e.source == kGroupComponent && e.visible) shown.push_back(e.command - kFirstComponentButton + 1);
  // Bound and shown on a wide screen; 9 (DClock) and 13, 14 have no component, 15 to 20
  // no name.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12}));
  EXPECT_EQ(FindComponentButton("CAPACITOR"), 14202);
  EXPECT_EQ(FindComponentButton("DClock"), -1);
  // A button switched on with an empty name stays hidden after the mapping.
  ComponentButtons().names[2].clear();
  for (ButtonEntry& e : MainButtonList()) e.visible = true;
  MapComponentButtons();
  for (const ButtonEntry& e : MainButtonList())
    if (e.command == 14202) {
      EXPECT_FALSE(e.visible);
    }
}

TEST_F(ComponentSearchTest, FindsByFieldAtTheStartOrAnywhere) {
  struct Case {
    const char* text;
    ComponentSearchField field;
    bool beginning;
    std::vector<std::string> names;
  };
  using F = ComponentSearchField;
  const std::vector<std::string> everything = Names(FindComponents("", F::kName, true));
  ASSERT_EQ(everything.size(), 116u);
  const Case cases[] = {
      {"n?n", F::kName, true, {"NPN", "NPN4", "Nand"}},
      {"si*", F::kName, true, {"Sine Source", "Sine Current Source"}},
      {"  sine  ", F::kName, true, {"Sine Source", "Sine Current Source"}},  // trimmed
      {"CURRENT SOURCE", F::kName, false,
       {"Current Source", "Pulse Current Source", "Sine Current Source", "PWL Current Source"}},
      {"URRENT", F::kName, true, {}},
      {"transistor", F::kMemo, false, {"NPN", "PNP", "NPN4", "PNP4", "IGBT"}},
      {"VSpice", F::kDefinition, true, {"Voltage Source", "VSpice", "PWL Source", "Exp Source", "SFFM Source"}},
      {"mutual", F::kAll, false, {"K"}},
      {"resistor", F::kAll, false, {"Resistor"}},  // name, type and memo match: listed once
      {"zzz", F::kAll, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Names(FindComponents(c.text, c.field, c.beginning)), c.names);
  }
  EXPECT_EQ(Names(FindComponents("I SOURCE", F::kShape, true)),
            (std::vector<std::string>{"Current Source", "ISpice", "Isource"}));
  const ComponentDefinition* resistor = FindComponents("Resistor", F::kName, true).front();
  EXPECT_NE(LibraryPathOfComponent(resistor).find("Demo.cmp"), std::string::npos);
  // Without libraries nothing is found.
  ComponentLibraries().g_componentLibraries.clear();
  EXPECT_TRUE(FindComponents("", F::kAll, false).empty());
}

TEST(ComponentSearch, WildcardsMatchTheStartOfTheField) {
  struct Case {
    const char* field;
    const char* pattern;
    bool mismatch;
  };
  const Case cases[] = {
      {"RESISTOR-PACK", "r*k", false}, {"RESISTOR-PACK", "res", false}, {"AB", "ab?", false},
      {"A", "AB", true},               {"RESISTOR", "sist", true},      {"", "", false},
      {"XYZ", "?Y", false},            {"XYZ", "?Z", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMismatch(c.field, c.pattern), c.mismatch) << c.field << " " << c.pattern;
}

}  // namespace
}  // namespace qv
