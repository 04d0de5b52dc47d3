#pragma once
// A table of small IBIS files, each with the check-log entries it must draw (each exactly
// once); the tests of each keyword family list their cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/translate/ibis_test_support.h"

namespace qv::test {

struct MessageCase {
  const char* name;
  std::string text;
  std::vector<std::string> entries;
  const char* fileName = "part.ibs";
};

inline void RunMessageCases(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = IbisCheckLogOfText(c.text, c.fileName);
    for (const std::string& entry : c.entries) EXPECT_EQ(CountLines(log, entry), 1) << entry << "\nin\n" << log;
  }
}

inline std::string E(int line, const std::string& text) { return LogEntry('E', line, text); }
inline std::string W(int line, const std::string& text) { return LogEntry('W', line, text); }

// A component C with manufacturer and package (file lines 4 to 9); the text that follows
// starts on line 10.
inline const std::string kComponent =
    "[Component] C\n[Manufacturer] M\n[Package]\nR_pkg 1 1 1\nL_pkg 1n 1n 1n\nC_pkg 1p 1p 1p\n";

}  // namespace qv::test
