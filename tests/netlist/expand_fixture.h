#pragma once
// A circuit with a scope table for expander tests: scope 0 the global include file,
// scope 1 the circuit, scopes 2 and up added by AddScope.
#include <gtest/gtest.h>

#include <string>

#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "tests/support/recording_ui.h"

namespace qv::test {

class ExpandFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(1); }
  void TearDown() override { ResetAllState(); }

  // windowKind 1: a schematic (scope 1 is a macro scope); 2: a SPICE text.
  void Start(int windowKind) {
    ResetAllState();
    circuit_ = std::make_unique<ExpansionCircuit>();
    circuit_->windowKind = windowKind;
    circuit_->filePath = "/circuits/top.cir";
    circuit_->title = "top.cir";
    circuit_->expander.Init(circuit_.get());
    InitScopeTable(*circuit_, "/opt/qv");
    Expansion().g_currentCircuitDoc = circuit_.get();
  }

  int AddScope(const char* name, int kind, const char* path = "/lib/sub.mac") {
    ScopeEntry row;
    row.definitionKind = kind;
    row.path.tail = name;  // the whole path, as written
    row.path.length = row.path.tail.size();
    row.definitionPath = path;
    circuit_->scopeTable.push_back(row);
    EnsureDefinitionScopes(circuit_->expander, circuit_->LastScope() + 1);
    return circuit_->LastScope();
  }

  MessageId Define(const std::string& statement, int scope = 1, int kind = kDefineKind) {
    SourceRef source;
    source.kind = kSourceLine;
    source.scope = scope;
    return ParseDefineStatement(circuit_->expander, statement.c_str(), source, kind);
  }

  // The expansion, or "#<id>" when it fails.
  std::string Expand(const std::string& text, int scope = 1, int mode = kExpandParentheses,
                     bool forceAll = false) {
    std::string out;
    MessageId r = ExpandAttribute(circuit_->expander, out, scope, text, forceAll, mode);
    return r ? "#" + std::to_string(r) : out;
  }

  int LastMessageId() const { return ui_.messages.empty() ? 0 : ui_.messages.back().messageId; }

  RecordingUi ui_;
  std::unique_ptr<ExpansionCircuit> circuit_;
};

}  // namespace qv::test
