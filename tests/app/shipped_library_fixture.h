#pragma once
// The engine started as the program starts it, with the shipped symbols and component
// library loaded, and a schematic in the test's user folder to place library parts on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/engine_startup.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/part_naming.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "tests/app/program_run.h"
#include "tests/app/shipped_libraries.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

class ShippedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartEngineWithShippedLibraries());
    circuit = std::make_unique<CCirDoc>();
    circuit->SetPathName((home.path() / "edited.cir").string());
  }
  void TearDown() override {
    circuit.reset();
    ResetAllState();
  }
  // A part of the library component at the grid point, with its default attributes and
  // the given name and model (none when empty).
  CircuitElement& Part(const char* component, const char* name, const char* model, GridPoint at = {10, 10},
                       int page = 0) {
    const ComponentDefinition* def = FindComponentByName(component, nullptr, false);
    EXPECT_NE(def, nullptr) << component;
    CircuitElement& e = *circuit->circuit.NewElement();
    e.kind = kElementPart;
    e.definition = def;
    e.page = page;
    e.x1 = e.x2 = at.x;
    e.y1 = e.y2 = at.y;
    e.pinNodes.assign(def->pins.size(), 0);
    AddDefaultAttributesPlain(circuit->circuit, e, 0);
    SetAttributeValue(circuit->circuit, e, kAttrPart, std::string_view(name));
    if (*model) SetAttributeValue(circuit->circuit, e, kAttrModel, std::string_view(model));
    return e;
  }
  // The circuit's first text page holds the text.
  void SetText(const std::string& text) { circuit->PageText(1)->SetText(text); }
  std::string Messages() const {
    std::string all;
    for (const MessageRecord& m : ui.messages) all += m.text + "\n";
    return all;
  }

  TempHome home;
  RecordingUi ui;
  std::unique_ptr<CCirDoc> circuit;
};

}  // namespace qv::test
