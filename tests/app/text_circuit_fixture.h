#pragma once
// A SPICE text circuit run the way a user runs it (run entry, then the analysis
// document's run) on top of the engine fixture: the document is made in the test's user
// folder, replaced by the next Open and released at the end.
#include <string>

#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"

namespace qv::test {

class TextCircuitFixture : public EngineFixture {
 protected:
  void TearDown() override {
    Close();
    EngineFixture::TearDown();
  }
  // A new document of the text named `name` in the user folder, compiled for the kind.
  CG2DDoc& Open(const std::string& text, int kind, const std::string& name = "circuit.ckt") {
    Close();
    doc = new CTxtDoc;
    doc->SetPathName((home.path() / name).string());
    doc->PageText(0)->SetText(text);
    EXPECT_EQ(RunAnalysis(*doc, kind, false), kMsgOk) << Messages();
    return AnalysisDocumentOf(*doc);
  }
  // Open and run.
  CG2DDoc& Run(const std::string& text, int kind, const std::string& name = "circuit.ckt") {
    CG2DDoc& a = Open(text, kind, name);
    EXPECT_EQ(a.ExecuteRun(kind), kMsgOk) << Messages();
    return a;
  }
  void Close() {
    if (!doc) return;
    EndAnalysis(*doc, true);
    delete doc;
    doc = nullptr;
  }
  bool Reported(MessageId id) const {
    for (const MessageRecord& m : ui.messages)
      if (m.messageId == id) return true;
    return false;
  }
  CTxtDoc* doc = nullptr;
};

}  // namespace qv::test
