#pragma once
// Designs built as circuits: the engine started as the program starts it, the shipped
// component library and stage templates loaded, and the generated circuit saved as a
// circuit file and run by the built program with its AC analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/document_list.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "filter/filter_design.h"
#include "filter/filter_designer.h"
#include "tests/app/program_run.h"
#include "tests/app/shipped_libraries.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

class FilterCircuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped symbols: the components draw with the shapes of Standard.shp.
    ASSERT_NO_FATAL_FAILURE(StartEngineWithShippedLibraries());
  }
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    ResetAllState();
  }

  // Designs and builds the circuit (saveAs 1: a circuit of its own); the main circuit.
  CCirDoc* Build(CFilterDesigner& d) {
    d.showCircuit = 0;
    d.saveAs = 1;
    const MessageId r = WriteFilterText(d, true);
    EXPECT_EQ(r, kMsgOk);
    for (const MessageRecord& m : ui.messages) ADD_FAILURE() << m.text;
    return r == kMsgOk ? d.mainCircuit : nullptr;
  }

  // Saves the circuit with its AC analysis limited to `points` points a decade from
  // fmin to fmax and numbers printed without scale letters, runs the program on it and
  // returns the rows of its value table.
  std::vector<std::vector<double>> RunAc(CCirDoc& circuit, const std::string& name) {
    const std::filesystem::path path = home.path() / name;
    EXPECT_EQ(SaveCircuitFileCurrent(circuit, path.string()), kMsgOk);
    const ProgramRun run = RunProgram(path, "/A");
    EXPECT_EQ(run.exitStatus, 0) << run.messages << run.output;
    lastRun = run;
    return ValueTableRows(run.output);
  }

  // Closes every document (the circuits of a build), keeping the engine's state.
  void CloseFilterDocumentsOfTest() {
    while (g_documentList.head) delete g_documentList.head;
  }

  TempHome home;
  RecordingUi ui;
  ProgramRun lastRun;
};

}  // namespace qv::test
