#pragma once
// Helpers of the statement tests: the analysis fixtures, and a table row of a bad
// statement with the check that exactly its message was shown and the compile's error
// source points at the statement's line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/message_id.h"
#include "netlist/reader/compile_state.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

// A file of tests/data/netlist/analysis.
inline std::string ReadAnalysisFixture(const std::string& name) {
  std::ifstream in(TestDataDir() / "netlist" / "analysis" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct MessageCase {
  const char* statement;
  MessageId id;
  const char* text;
};

inline void ExpectOneMessageAtLine(const RecordingUi& ui, const MessageCase& c, int line) {
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, c.id);
  EXPECT_EQ(ui.messages[0].formatted, c.text);
  EXPECT_EQ(Compile().g_errorSource.kind, 3);
  EXPECT_EQ(Compile().g_errorSource.line, line);
}

}  // namespace qv::test
