#pragma once
// A table row of a bad statement: the message it must give, and the check that exactly
// that message was shown and the compile's error source points at the statement's line.
#include <gtest/gtest.h>

#include "core/message_id.h"
#include "netlist/compile_state.h"
#include "tests/support/recording_ui.h"

namespace qv::test {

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
