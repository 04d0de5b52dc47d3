// Bad SPICE netlists compiled as a run compiles them: each gives its message, with the
// line it came from where it has one, and nothing crashes.
#include <gtest/gtest.h>

#include <string>

#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

struct BadNetlist {
  const char* what;
  const char* text;
  MessageId id;
  const char* message;  // the message text
  int line;             // the line (from 0) the error is recorded for; -1 none
};

class BadNetlistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
  }
  void TearDown() override { ResetAllState(); }
  test::TempHome home;
};

TEST_F(BadNetlistTest, EachGivesItsMessage) {
  const BadNetlist cases[] = {
      {"unknown element letter", "t\nY1 1 0 1K\nR1 1 0 1K\n", 10905, "Unknown command.\nText:\tY1", 1},
      {"missing node", "t\nR1 1\nV1 1 0 1\n", 10908, "Missing nodes.\nPart:\tR1", 1},
      {"bad value", "t\nR1 1 0 1K(\nV1 1 0 1\n", 11903, "Extra text '(' found.\nPart:\tR1", 1},
      {"unmatched parenthesis", "t\nV1 1 0 1\nR1 1 0 {(1K+1}\n", 10406, "Missing ').' in '{(1K+1}'.\nPart:\tR1", 2},
      {"missing include file", "t\n.INCLUDE nosuchfile.inc\nR1 1 0 1K\nV1 1 0 1\n", kMsgErrnoBase + 2,
       "No such file or directory NOSUCHFILE.INC", -1},
      {"voltage-source loop", "t\nV1 1 0 1\nV2 1 0 2\nR1 1 0 1K\n", 10853, "Inductor/voltage source loop found.\nPart:\tV2", 2},
      // Inductors come first in the check, so the source closes the loop.
      {"duplicate part name", "t\nV1 1 0 1\nR1 1 0 1K\nR1 1 0 2K\n", 10898, "Duplicate definition of part.\nPart:\tR1", 3},
      {"inductor loop", "t\nV1 1 0 1\nL1 1 0 1M\n", 10853, "Inductor/voltage source loop found.\nPart:\tV1", 1},
      // Another program's Monte Carlo form: its analysis and output words once hid the seed.
      {"foreign .MC words", "t\nV1 1 0 1\nR1 1 0 1K\n.MC 3 TRAN V(1) MAX SEED=7\n.TRAN 1U 10U\n", 11903,
       "Extra text 'TRAN V(1) MAX SEED=7' found.\nText:\t.MC 3 TRAN V(1) MAX SEED=7", 3},
  };
  for (const BadNetlist& c : cases) {
    test::RecordingUi ui;
    CTxtDoc* doc = new CTxtDoc;
    doc->PageText(0)->SetText(c.text);
    const MessageId result = RunAnalysis(*doc, 0, false);
    EXPECT_NE(result, kMsgOk) << c.what;
    ASSERT_EQ(ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(ui.messages[0].messageId, c.id) << c.what;
    EXPECT_EQ(ui.messages[0].text, c.message) << c.what;
    EXPECT_EQ(RecordedErrorLine(), c.line) << c.what;
    delete doc;
  }
}

}  // namespace
}  // namespace qv
