// The common routines: numbers with scale suffixes, value-or-NA, words, R/L/C section
// tokens, reading a line with illegal characters, opening a file by its type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/state_registry.h"
#include "tests/support/recording_ui.h"
#include "tests/translate/ibis_test_support.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// Feeds short literal texts to the CMN_ routines and compares the return code and the value handed
// back, then runs whole files through the reader and looks for the expected lines in its log. For
// the number routines 1 means a number was taken, 2 that one was taken but characters were left
// over, and 0 that there was none, in which case the value is not compared. The log, the line
// number and the directory are shared between calls, so the tests that call the routines directly
// and depend on them reset the state first.
TEST(IbisCommon, NumbersWithScaleSuffixes) {
  struct Case {
    const char* text;
    int result;
    double value;
  };
  // Letters after the number or its suffix are ignored, so 2.5nsec is 2.5e-9 and 1500hm is 1500,
  // but a digit after the suffix makes 1.0m5 return 2 with 1e-3 kept. Case matters: 10M is 1e7
  // while 1.2mV is 1.2e-3. An exponent mark without digits leaves 1e as 1, and 1e400 and 1e-400
  // succeed with infinity and zero.
  const Case cases[] = {
      {"2.5n", 1, 2.5e-9},  {"10M", 1, 1e7},      {"1.2mV", 1, 1.2e-3}, {"3e-3", 1, 3e-3},
      {"2.5nsec", 1, 2.5e-9}, {"1.0m5", 2, 1e-3}, {"5%", 0, 0},         {"-1ns", 1, -1e-9},
      {"+.5", 1, 0.5},      {"1e", 1, 1},         {"1500hm", 1, 1500},  {"7T", 1, 7e12},
      {"4G", 1, 4e9},       {"3k", 1, 3e3},       {"2u", 1, 2e-6},      {"6p", 1, 6e-12},
      {"8f", 1, 8e-15},     {".", 0, 0},          {"-", 0, 0},          {"abc", 0, 0},
      {"1e400", 1, HUGE_VAL}, {"1e-400", 1, 0},
  };
  for (const Case& c : cases) {
    double value = 0.0;
    EXPECT_EQ(CMN_GetValue(c.text, value), c.result) << c.text;
    if (c.result) {
      // Scaling may round differently from the literal in the table, so a few units in the last
      // place are tolerated; two infinities compare equal.
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  // Both outputs start at something other than the expected result, which proves that NA writes
  // them: value goes from 1 to 0 and isNA from 0 to 1.
  double value = 1.0;
  int isNA = 0;
  EXPECT_EQ(CMN_GetValueOrNA("na", value, isNA), 1);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(isNA, 1);
}

TEST(IbisCommon, UnsignedNumbers) {
  struct Case {
    const char* text;
    int result;
    unsigned value;
  };
  // A number beyond 32 bits is clamped: 99999999999 still returns 1, with 4294967295. A minus sign
  // is refused rather than wrapped round.
  const Case cases[] = {{"12", 1, 12}, {"12x", 2, 12}, {"-3", 0, 0}, {"x1", 0, 0}, {"99999999999", 1, 4294967295u}};
  for (const Case& c : cases) {
    unsigned value = 0;
    EXPECT_EQ(CMN_GetUnsigned(c.text, value), c.result) << c.text;
    if (c.result) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(IbisCommon, WordsWithADelimiter) {
  CMN_TokenList words;
  CMN_Tokenize("a=b", 8, '=', words);
  ASSERT_EQ(words.found, 3);
  EXPECT_EQ(words.words[0], "a");
  EXPECT_EQ(words.words[1], "=");
  EXPECT_EQ(words.words[2], "b");
  // The limit bounds what is stored, not what is counted: three words are found and two kept. The
  // list is reused, so a call has to discard the results of the one before.
  CMN_Tokenize("a=b", 2, '=', words);
  EXPECT_EQ(words.kept, 2);
  EXPECT_EQ(words.found, 3);
  CMN_TokenizeLine("  x\t y  ", 8, words);
  EXPECT_EQ(words.found, 2);
  EXPECT_EQ(words.words[1], "y");
}

TEST(IbisCommon, SectionTokens) {
  ResetAllState();
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* log = open_memstream(&buffer, &size);
  IBIS_SetLogFile(log);
  struct Step {
    int code;
    double value;
  };
  auto tokens = [](std::string_view text) {
    std::vector<Step> steps;
    // The bound turns a tokenizer that fails to advance into a failed size check instead of an
    // endless loop. The closing code is stored before the break, so it is part of the result.
    for (int guard = 0; guard < 20; ++guard) {
      double value = 0.0;
      std::string_view rest;
      const int code = CMN_GetRlcToken(text, value, rest);
      steps.push_back({code, value});
      if (code == kRlcNothing || code == kRlcError) break;
      text = rest;
    }
    return steps;
  };
  const auto good = tokens("R=10m L = 2n /");
  ASSERT_EQ(good.size(), 4u);
  EXPECT_EQ(good[0].code, kRlcR);
  EXPECT_DOUBLE_EQ(good[0].value, 0.01);
  EXPECT_EQ(good[1].code, kRlcL);
  EXPECT_DOUBLE_EQ(good[1].value, 2e-9);
  EXPECT_EQ(good[2].code, kRlcEnd);
  EXPECT_EQ(good[3].code, kRlcNothing);
  double value = 0.0;
  std::string_view rest;
  // After an error the remainder starts behind the '/' that ends the section, so C=1p is skipped
  // and the caller can go on with Len=1.
  EXPECT_EQ(CMN_GetRlcToken("R 10m C=1p / Len=1", value, rest), kRlcError);
  EXPECT_EQ(rest, " Len=1");
  EXPECT_EQ(CMN_GetRlcToken("X=1", value, rest), kRlcError);
  // Text that ends before the value gives kRlcNothing, whereas C=/ and L=1x2 still give the code
  // of their letter. These calls log an error too, so the code alone does not tell a caller that
  // the value is good.
  EXPECT_EQ(CMN_GetRlcToken("C=", value, rest), kRlcNothing);
  EXPECT_EQ(CMN_GetRlcToken("C=/", value, rest), kRlcC);
  EXPECT_EQ(CMN_GetRlcToken("= 1", value, rest), kRlcError);
  EXPECT_EQ(CMN_GetRlcToken("L=1x2", value, rest), kRlcL);
  // The log is detached before its stream is closed, so that no later message goes to a closed
  // stream. Closing brings buffer and size up to date, and the buffer is then the caller's to
  // free.
  IBIS_SetLogFile(nullptr);
  std::fclose(log);
  const std::string written(buffer, size);
  std::free(buffer);
  // Comparing the whole text also proves that the well-formed section logged nothing.
  EXPECT_EQ(written,
            "ERROR (line    0) - Error parsing R/L/C section. Missing '='\n"
            "ERROR (line    0) - Unexpected token 'X' found in R/L/C section\n"
            "ERROR (line    0) - Premature end of R/L/C section\n"
            "ERROR (line    0) - Numerical value expected\n"
            "ERROR (line    0) - Unexpected '=' found\n"
            "ERROR (line    0) - Illegal number found '1x2'\n");
}

TEST(IbisCommon, IllegalCharactersBecomeBlanks) {
  // An e-acute (0xE9) on line 5, a NUL on line 6, a lone carriage return on line 7, and a
  // control-Z at the very end, which is dropped silently.
  std::string body = "[Notes] caf\xE9\n[Disclaimer] a";
  // The NUL is appended as a character because a string literal holding it would be cut off there.
  body += '\0';
  body += "b\n[Copyright] x\ry\n";
  std::string text = Ibs(body);
  text += '\x1A';
  const std::string log = IbisCheckLogOfText(text);
  EXPECT_EQ(CountLines(log, LogEntry('E', 4, "Found illegal non-7-bit ASCII character (code e9).  Converting to space.")), 1)
      << log;
  EXPECT_EQ(CountLines(log, LogEntry('E', 5, "Found illegal NUL character (code 0).  Converting to space.")), 1) << log;
  EXPECT_EQ(CountLines(log, LogEntry('E', 6, "Found illegal control character (code d).  Converting to space.")), 1) << log;
  EXPECT_EQ(log.find("code 1a"), std::string::npos) << log;
  int illegal = 0;
  // Stepping one past a match lets the search go on; a total of three shows that nothing else was
  // reported as illegal.
  for (std::size_t at = 0; (at = log.find("Found illegal", at)) != std::string::npos; ++at) ++illegal;
  EXPECT_EQ(illegal, 3) << log;
}

TEST(IbisCommon, LongLineKeepsItsFirst1023Characters) {
  // Beyond the buffer the characters are dropped; an illegal one there is still reported,
  // without "Converting to space.".
  const std::string text = Ibs("[Notes] " + std::string(1100, 'a') + "\xE9" + "\n[Date] d\n");
  const std::string log = IbisCheckLogOfText(text);
  // With the eight characters of "[Notes] " and 1100 letters before it, the illegal character is
  // the 1109th of its line, past the 1023 that are kept.
  EXPECT_EQ(CountLines(log, LogEntry('E', 4, "Found illegal non-7-bit ASCII character (code e9).")), 1) << log;
  EXPECT_EQ(CountLines(log, LogEntry('E', 4, "Exceeds 80 chararacters.")), 1) << log;
  EXPECT_EQ(log.find("line    5"), std::string::npos) << log;
}

TEST(IbisCommon, OpeningByFileType) {
  IbisFolder folder;
  folder.Write("part.ibs", "x");
  folder.Write("upper.IBS", "x");
  struct Case {
    std::string path;
    int type;
    int opened;
    std::string name;
  };
  // A path without an extension gets the one of the requested type, an upper case extension is
  // accepted and kept as written, and a wrong extension is refused even though part.ibs lies
  // beside it.
  const Case cases[] = {
      {(folder.path() / "part.ibs").string(), kIbisFileIbs, 1, "part.ibs"},
      {(folder.path() / "part").string(), kIbisFileIbs, 1, "part.ibs"},
      {(folder.path() / "upper.IBS").string(), kIbisFileIbs, 1, "upper.IBS"},
      {(folder.path() / "part.txt").string(), kIbisFileIbs, 0, ""},
      {(folder.path() / "missing.pkg").string(), kIbisFilePkg, 0, ""},
  };
  for (const Case& c : cases) {
    ResetAllState();
    std::string name;
    std::FILE* stream = nullptr;
    EXPECT_EQ(CMN_OpenFile(c.path, c.type, name, stream), c.opened) << c.path;
    if (stream) std::fclose(stream);
    if (c.opened) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(CMN_GetDirectory(), folder.path().string() + "/");
    }
  }
  // The check-log route refuses a name of no IBIS kind before it writes a log, by name.
  RecordingUi ui;
  const std::filesystem::path text = folder.Write("part.ibs", Ibs("")).parent_path() / "part.txt";
  const std::string wrong = IbisCheckLog(text);
  EXPECT_EQ(wrong, "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find(text.string() + " is not an IBIS file"), std::string::npos) << ui.messages[0].text;
}

}  // namespace
}  // namespace qv::test
