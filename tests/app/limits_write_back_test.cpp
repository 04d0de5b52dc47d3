// When an analysis of a SPICE text ends, its analysis statements of the kind give way to
// statements of the limits the user left, as one undoable step; statements inside
// subcircuits, of other kinds and comments stay.
#include <gtest/gtest.h>

#include <string>

#include "app/limits_write_back.h"
#include "core/undo_list.h"
#include "tests/app/text_circuit_fixture.h"

namespace qv {
namespace {

const char* const kText =
    "RC\r\n"
    "V1 IN 0 PULSE(0 1 0.1M 1U 1U 1 2) AC 1\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    ".TRAN 20U\r\n"
    "* between the lines of the statement\r\n"
    "+ 1M\r\n"
    ".AC DEC 10 10 1MEG\r\n"
    ".PRINT TRAN V(IN) V(OUT)\r\n"
    ".PRINT AC DB(V(OUT))\r\n"
    ".SUBCKT X A B\r\n"
    ".TRAN 1 2\r\n"
    "R1 A B 1\r\n"
    ".ENDS\r\n"
    ".END\r\n";

class LimitsWriteBackTest : public test::TextCircuitFixture {
 protected:
  void TearDown() override {
    LimitsWriteBackHookTable() = LimitsWriteBackHooks{};
    TextCircuitFixture::TearDown();
  }
  std::string Text() { return doc->PageText(0)->Text(); }
};

TEST_F(LimitsWriteBackTest, TheEndOfAnAnalysisRewritesTheKindsStatementsAsOneUndoStep) {
  CG2DDoc& a = Open(kText, 0);
  AnalysisKindLimits& tran = a.limits.kinds[0];
  tran.fields[kTranTimeRange] = "2M";
  tran.rows[1].yExpression = "V(IN)-V(OUT)";
  doc->mainView = doc;  // a document records undo steps once it is shown
  // Windows are there (the hook is set) but none takes the edit: the document keeps it.
  LimitsWriteBackHookTable().replaceText = [](CCTDoc&, const std::string&, const char*) { return false; };
  doc->SetDirty(0);
  EndAnalysis(*doc, false);
  const std::string text = Text();
  SCOPED_TRACE(text);
  EXPECT_EQ(text.find(".TRAN 20U\r\n"), std::string::npos);
  EXPECT_EQ(text.find("+ 1M"), std::string::npos);
  EXPECT_NE(text.find("* between the lines of the statement\r\n"), std::string::npos);
  EXPECT_NE(text.find(".TRAN 4e-05 2M 0\r\n"), std::string::npos);  // 51 points: a step of 2M/50
  // The rows are plotted (group 1) and printed: both statements.
  EXPECT_NE(text.find(".PLOT TRAN V(IN) (V(IN)-V(OUT))\r\n"), std::string::npos);
  EXPECT_NE(text.find(".PRINT TRAN V(IN) (V(IN)-V(OUT))\r\n"), std::string::npos);
  EXPECT_NE(text.find(".AC DEC 10 10 1MEG\r\n"), std::string::npos);   // another kind's statements stay
  EXPECT_NE(text.find(".PRINT AC DB(V(OUT))\r\n"), std::string::npos);
  EXPECT_NE(text.find(".SUBCKT X A B\r\n.TRAN 1 2\r\n"), std::string::npos);  // inside a definition
  EXPECT_LT(text.find(".TRAN 4e-05"), text.rfind(".END\r\n"));
  EXPECT_TRUE(doc->IsDirty());
  // One undo step gives the old text back.
  EXPECT_EQ(UndoMenuState(*doc, false).text, std::string("&Undo ") + kLimitsChangeLabel + "\tCtrl+Z");
  ASSERT_TRUE(UndoLastStep(*doc));
  EXPECT_EQ(Text(), kText);
  // The rewritten text reads back to the same limits.
  CG2DDoc& again = Open(text, 0, "again.ckt");
  EXPECT_EQ(again.limits.kinds[0].fields[kTranTimeRange], "2M");
  ASSERT_EQ(again.limits.kinds[0].rows.size(), 2u);
  EXPECT_EQ(again.limits.kinds[0].rows[1].yExpression, "(V(IN)-V(OUT))");
}

TEST_F(LimitsWriteBackTest, NothingWhenSuppressedAfterAFailureOrWhenTheTextSaysItAlready) {
  Open(kText, 0);
  LimitsWriteBack().g_rewriteSuppressed = true;
  EndAnalysis(*doc, false);
  EXPECT_EQ(Text(), kText);
  LimitsWriteBack().g_rewriteSuppressed = false;
  Open(kText, 0);
  EndAnalysis(*doc, true);  // after a failed dispatch
  EXPECT_EQ(Text(), kText);
  // A text already in the written form is left as it is: no step, not modified.
  Open(kText, 0);
  EndAnalysis(*doc, false);
  const std::string once = Text();
  Open(once, 0);
  doc->mainView = doc;
  doc->SetDirty(0);
  EndAnalysis(*doc, false);
  EXPECT_EQ(Text(), once);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(UndoStepOf(*doc), nullptr);
}

TEST_F(LimitsWriteBackTest, AWindowTakesTheEditThroughItsEditor) {
  static std::string received;
  static std::string label;
  LimitsWriteBackHookTable().replaceText = [](CCTDoc&, const std::string& text, const char* undoLabel) {
    received = text;
    label = undoLabel;
    return true;
  };
  CG2DDoc& a = Open(kText, 0);
  a.limits.kinds[0].fields[kTranTimeRange] = "3M";
  EndAnalysis(*doc, false);
  EXPECT_EQ(Text(), kText);  // the window's editor puts it into the page
  EXPECT_NE(received.find(".TRAN 6e-05 3M 0"), std::string::npos) << received;
  EXPECT_EQ(label, kLimitsChangeLabel);
}

}  // namespace
}  // namespace qv
