#pragma once
// The fixture of the tests that read circuit files as schematic documents: a fresh engine
// state with every subsystem connected, a user folder of its own, the recorded messages,
// Load of a file text, and every document deleted at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/engine_startup.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

class CircuitFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
  }
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    ResetAllState();
  }
  static CG2DDoc& Analysis(CCTDoc& doc) { return *dynamic_cast<CG2DDoc*>(doc.analysisDocument); }
  // The text written as a circuit file and read back as a schematic document.
  CCirDoc* Load(const std::string& text) {
    const std::string path = (home.path() / "read.cir").string();
    std::ofstream(path, std::ios::binary) << text;
    return LoadPath(path);
  }
  CCirDoc* LoadPath(const std::string& path) {
    MessageId error = kMsgOk;
    CCirDoc* doc = LoadCircuitFile(path, kDocKindSchematic, kLoadSilent, error);
    EXPECT_EQ(error, kMsgOk);
    return doc;
  }
  TempHome home;
  RecordingUi ui;
};

}  // namespace qv::test
