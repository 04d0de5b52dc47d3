/*
 * Prepares the global compile state for a test, lets the test fill a circuit by hand, and runs the
 * component loop over it. SetUp points the global current-document pointers at the fixture's own
 * records, so code that reads global state and code that is handed the document work on the same
 * circuit. Parts, node names, models and parameters go in before Build; the devices it makes land
 * in the global device lists, where All and First read them. TearDown clears that global state
 * again, because it outlives the fixture.
 */
#pragma once
// A circuit being compiled, for the device-builder tests: element list, expander with its
// scope table, model table and compile document, all current; parts are added by hand
// with their pin nodes, and the component loop builds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/circuit_settings.h"
#include "circuit/compiler_node_names.h"
#include "core/number_eval.h"
#include "core/state_registry.h"
#include "expr/compiler.h"
#include "netlist/compile_pipeline.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_statement.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "tests/support/recording_ui.h"

namespace qv::test {

class BuilderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    FreeSimulationData();
    InstallExpressionNumberEvaluator();
    InstallComponentBuilders();
    circuit_.windowKind = 2;
    expansion_.model = &circuit_;
    expansion_.models = &models_;
    expansion_.expander.Init(&expansion_);
    InitScopeTable(expansion_, "/opt/qv");
    document_.circuit = &circuit_;
    document_.expansion = &expansion_;
    document_.models = &models_;
    // Two pointers share this name: the expansion state's refers to the expansion record, the
    // compile state's to the whole document. Both are needed.
    Expansion().g_currentCircuitDoc = &expansion_;
    Compile().g_currentCircuitDoc = &document_;
    // A resistance of 1e12 is the reciprocal of a minimum conductance of 1e-12.
    Compile().g_gminResistance = 1e12;
    CompilerNodes().g_nodeNames = {NodeNameEntry{"0", 0, 1, 0}};
  }
  void TearDown() override {
    FreeSimulationData();
    PipelineHooks() = CompilePipelineHooks{};
    SetNumberTextEvaluator(nullptr);
    ResetAllState();
  }

  // A part of the electrical type with the PART name, pin nodes and attributes.
  CircuitElement& AddPart(int type, const std::string& name, std::vector<int> nodes, const std::string& value,
                          const std::string& model = "") {
    // The part keeps a raw pointer, so the definition is allocated on its own and keeps its
    // address while this vector grows.
    definitions_.push_back(std::make_unique<ComponentDefinition>());
    definitions_.back()->type = type;
    CircuitElement& part = circuit_.elements.emplace_back();
    part.definition = definitions_.back().get();
    part.pinNodes = std::move(nodes);
    // The count is the highest node number used, not the number of distinct nodes: pins {1, 3}
    // give 3.
    for (int n : part.pinNodes) circuit_.nodeCount = std::max(circuit_.nodeCount, n);
    if (!name.empty()) SetAttributeValue(circuit_, part, kAttrPart, std::string_view(name));
    SetAttributeValue(circuit_, part, kAttrValue, std::string_view(value));
    if (!model.empty()) SetAttributeValue(circuit_, part, kAttrModel, std::string_view(model));
    return part;
  }
  void SetAttribute(CircuitElement& part, int id, const std::string& text) {
    SetAttributeValue(circuit_, part, AttributeKeyRef(id), std::string_view(text));
  }
  std::string Attribute(const CircuitElement& part, int id) { return GetAttributeValue(&part, AttributeKeyRef(id)); }

  // A named node of scope 1 with its number (for controlling nodes read by name).
  void AddNodeName(const std::string& name, int node) {
    CompilerNodes().g_nodeNames.push_back(NodeNameEntry{name, node, 1, 0});
    circuit_.nodeCount = std::max(circuit_.nodeCount, node);
  }

  void Model(const std::string& statement) {
    ModelSourceLocation source;
    // A failed assertion in a void helper leaves only the helper; the test body carries on.
    ASSERT_EQ(ParseModelStatement(models_, statement, source, 0, ""), kMsgOk) << statement;
  }
  void Param(const std::string& statement) {
    SourceRef source;
    source.scope = 1;
    ASSERT_EQ(ParseDefineStatement(expansion_.expander, statement.c_str(), source, kParamKind), kMsgOk);
  }

  MessageId Build() { return BuildComponents(document_); }

  template <class T>
  std::vector<T*> All(DeviceKind kind) {
    std::vector<T*> out;
    for (T* d : Devices<T>(kind)) out.push_back(d);
    return out;
  }
  template <class T>
  T* First(DeviceKind kind) {
    // The cast holds only if T begins with its device header and matches the kind. A null head
    // comes back as null.
    return reinterpret_cast<T*>(DeviceListOf(kind).head);
  }

  int LastMessage() const { return ui_.messages.empty() ? 0 : ui_.messages.back().messageId; }
  std::string LastText() const { return ui_.messages.empty() ? "" : ui_.messages.back().text; }

  RecordingUi ui_;
  CircuitModel circuit_;
  ExpansionCircuit expansion_;
  ModelDocument models_;
  CompileDocument document_;
  std::vector<std::unique_ptr<ComponentDefinition>> definitions_;
};

}  // namespace qv::test
