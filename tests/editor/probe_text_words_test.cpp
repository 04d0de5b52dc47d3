// What a probe click in a SPICE text points at: the statement's first word (through "+"
// continuation lines), the clicked word, whether it was the statement's name; nothing
// inside a subcircuit definition or on white space.
#include <gtest/gtest.h>

#include "editor/probe_text_words.h"

namespace qv {
namespace {

const std::vector<std::string> kText = {
    "RC step",                     // 0
    "V1 IN 0 PULSE(0 1 0 1U 1U)",  // 1
    "R1 IN OUT 1K",                // 2
    "Q1 C B",                      // 3
    "+ E QN",                      // 4
    ".SUBCKT AMP A B",             // 5
    "R9 A B 1K",                   // 6
    ".ENDS",                       // 7
    "C1 OUT 0 100N",               // 8
};

TEST(ProbeTextWords, StatementWordAndName) {
  struct Case {
    int line, column;
    bool taken;
    const char* statement;
    const char* word;
    bool onName;
  };
  const Case cases[] = {
      {2, 0, true, "R1", "R1", true},
      {2, 1, true, "R1", "R1", true},
      {2, 4, true, "R1", "IN", false},
      {2, 6, true, "R1", "OUT", false},
      {2, 9, true, "R1", "OUT", false},  // just past the word
      {4, 2, true, "Q1", "E", false},    // a continuation line belongs to Q1
      {6, 3, false, "", "", false},      // inside the subcircuit
      {5, 0, false, "", "", false},
      {7, 1, false, "", "", false},
      {8, 3, true, "C1", "OUT", false},  // after the definition
      {2, 40, false, "", "", false},     // past the end of the line
      {1, 2, true, "V1", "V1", true},  // the blank just after the name
  };
  for (const Case& c : cases) {
    const ProbeTextWords words = ProbeWordsAt(kText, c.line, c.column);
    EXPECT_EQ(words.taken, c.taken) << c.line << "," << c.column;
    if (!c.taken) continue;
    EXPECT_EQ(words.statement, c.statement) << c.line << "," << c.column;
    EXPECT_EQ(words.word, c.word) << c.line << "," << c.column;
    EXPECT_EQ(words.onName, c.onName) << c.line << "," << c.column;
  }
  EXPECT_FALSE(ProbeWordsAt(kText, 99, 0).taken);
}

}  // namespace
}  // namespace qv
