#pragma once
// A SPICE text document run the way a user runs it: the engine started as the program
// starts it, the run entry compiles the document, its analysis document runs; the points
// of the plot panels are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

class TextDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
    doc = new CTxtDoc;
    doc->SetPathName((home.path() / "circuit.ckt").string());
  }
  void TearDown() override {
    if (CurrentAnalysis().g_analysisKind >= 0) EndAnalysis(*doc, false);
    delete doc;
    ResetAllState();
  }
  std::string Messages() const {
    std::string all;
    for (const MessageRecord& m : ui.messages) all += m.text + "\n";
    return all;
  }
  CG2DDoc& Analysis() { return AnalysisDocumentOf(*doc); }
  // The X or Y values of a panel's points in the first branch.
  std::vector<double> Points(int panel, int axis) {
    std::vector<double> values;
    for (int i = 0; i < Analysis().BranchPointCount(panel, 0); ++i)
      values.push_back(Analysis().BranchPointValue(panel, 0, axis, i));
    return values;
  }

  TempHome home;
  RecordingUi ui;
  CTxtDoc* doc = nullptr;
};

}  // namespace qv::test
