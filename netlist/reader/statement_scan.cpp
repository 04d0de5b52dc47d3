/*
 * Cuts one statement text into words, values and brace groups, and tests how a text begins. The
 * word readers share one path: skip blanks and comments, find the end of the run with WordEnd or
 * BraceGroupEnd, copy it, then move the caller's pointer to that end. Position lives in the
 * caller's pointer or StatementScanner, so calls must follow the order of the text. Syntax
 * failures go through ReportStatementError, whose result tells the caller that the message is
 * already out.
 */
#include "netlist/reader/statement_scan.h"

#include <cstring>

#include "core/char_class.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/statement_report.h"

namespace qv {
namespace {

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }

char Upper(char c) { return UpperChar(c); }

// Copies [from, to) into the buffer, cut to size - 1 characters, and terminates it.
char* CopyCut(char* buffer, std::size_t size, const char* from, const char* to) {
  if (size == 0) return buffer;
  std::size_t length = static_cast<std::size_t>(to - from);
  if (length > size - 1) length = size - 1;
  std::memcpy(buffer, from, length);
  buffer[length] = '\0';
  return buffer;
}

// End of the brace group that opens at text (which holds "{"): after its matching "}",
// or the end of the text when it never closes. closed tells which.
const char* BraceGroupEnd(const char* text, bool& closed) {
  // The text starts at "{", so depth is 1 after the first character. In "{a{b}c}d" the first "}"
  // takes depth from 2 to 1 and the second to 0, which ends the group in front of d.
  int depth = 0;
  const char* p = text;
  for (; *p; ++p) {
    if (*p == '{') ++depth;
    else if (*p == '}' && --depth == 0) {
      closed = true;
      return p + 1;
    }
  }
  closed = false;
  return p;
}

const char* WordEnd(const char* p) {
  while (*p && IsStatementWordChar(*p)) ++p;
  return p;
}

// The command must be given in upper case. A text shorter than the command fails at its
// terminator, so nothing behind it is read. The test of the next character keeps ".SUBCKT1" from
// passing as ".SUBCKT".
bool StartsWithCommand(const char* text, const char* command) {
  if (!text) return false;
  std::size_t n = std::strlen(command);
  for (std::size_t i = 0; i < n; ++i)
    if (Upper(text[i]) != command[i]) return false;
  char next = text[n];
  return next == '\0' || next == ';' || IsWhite(next);
}

}  // namespace

bool IsStatementWordChar(char c) { return IsInClass(c, kClassNameCharDot); }

std::size_t SkipBlanksAndComments(const char* text, bool comments) {
  if (!text) return 0;
  const char* p = text;
  for (;;) {
    char c = *p;
    if (c == '\0') break;
    // Tested before general white space, because the start of the next line decides what is
    // skipped. A "*" line is skipped up to its line feed, not past it, so the next round examines
    // the following line in the same way. The "+" must be taken here: it is also a word character
    // and would otherwise begin the next word.
    if (comments && c == '\n') {
      ++p;
      while (*p == ' ' || *p == '\t') ++p;
      if (*p == '*') {
        while (*p && *p != '\n') ++p;
      } else if (*p == '+') {
        ++p;
      }
      continue;
    }
    if (IsWhite(c)) {
      ++p;
      continue;
    }
    if (comments && c == ';') {
      while (*p && *p != '\n') ++p;
      continue;
    }
    break;
  }
  return static_cast<std::size_t>(p - text);
}

std::size_t SkipBlanks(const char*& text, bool comments) {
  std::size_t n = SkipBlanksAndComments(text, comments);
  text += n;
  return n;
}

// The word may be empty: at "=" the buffer gets an empty string and the pointer stays there, so a
// loop over words has to step over such characters itself.
char* NextWord(char* buffer, std::size_t size, const char*& text, bool comments) {
  SkipBlanks(text, comments);
  const char* end = WordEnd(text);
  CopyCut(buffer, size, text, end);
  text = end;
  return buffer;
}

char* NextValueWord(char* buffer, std::size_t size, const char*& text, bool comments) {
  SkipBlanks(text, comments);
  if (*text != '{') return NextWord(buffer, size, text, comments);
  bool closed = false;
  const char* end = BraceGroupEnd(text, closed);
  CopyCut(buffer, size, text, end);
  text = end;
  return buffer;
}

void NextWordToString(bool comments, const char*& text, std::string& word) {
  SkipBlanks(text, comments);
  const char* end = WordEnd(text);
  word.assign(text, end);
  text = end;
}

std::string NextValueWordToString(const char*& text, bool comments) {
  SkipBlanks(text, comments);
  bool closed = false;
  const char* end = *text == '{' ? BraceGroupEnd(text, closed) : WordEnd(text);
  std::string word(text, end);
  text = end;
  return word;
}

// Blanks in front of the sign are not skipped. After NextWord has read W from "W = 2" the pointer
// stands on the blank, so the caller skips blanks before calling this.
MessageId ExpectEquals(const char*& text, const void* part) {
  if (*text != '=') return ReportStatementError(kMsgExpecting, part, "=");
  ++text;
  SkipBlanks(text, true);
  return kMsgOk;
}

MessageId CheckNoExtraText(const char* text, const void* part) {
  text += SkipBlanksAndComments(text, true);
  if (*text == '\0') return kMsgOk;
  return ReportStatementError(kMsgExtraText, part, text);
}

// Leading blanks are not skipped either. On failure the result and the scanner keep their values;
// position and count move together, after a closed group.
MessageId ReadBraceGroup(StatementScanner& scanner, std::string& result) {
  const void* part = Compile().g_currentStatementPart;
  const char* text = scanner.position;
  if (!text || *text != '{') return ReportStatementError(kMsgExpecting, part, "{");
  bool closed = false;
  const char* end = BraceGroupEnd(text, closed);
  if (!closed) return ReportStatementError(kMsgExpecting, part, "}");
  result.assign(text, end);
  scanner.position = end;
  ++scanner.itemCount;
  return kMsgOk;
}

// "-.5" and "1k" give true; "+x", an empty text and a text with a leading blank give false.
bool StartsWithNumber(const char* text) {
  if (!text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p >= '0' && *p <= '9') return true;
    if (*p != '+' && *p != '-' && *p != '.') return false;
  }
  return false;
}

// Writing in place works because out never overtakes in. "A\r\n+B" becomes "A B", the blank coming
// from the carriage return; the line feed itself leaves none.
char* JoinContinuationLines(char* text) {
  if (!text) return text;
  char* out = text;
  for (const char* in = text; *in; ++in) {
    if (*in == '\n') {
      if (in[1] == '+') ++in;  // the mark goes with its line feed
      continue;
    }
    *out++ = *in == '\r' ? ' ' : *in;
  }
  *out = '\0';
  return text;
}

bool IsSubcktLine(const char* text) { return StartsWithCommand(text, ".SUBCKT"); }
bool IsEndsLine(const char* text) { return StartsWithCommand(text, ".ENDS"); }

int FreqOptionIndex(std::string_view word) {
  static constexpr std::string_view kNames[] = {"MAG", "DB", "DEG", "RAD", "R_I"};
  for (int i = 0; i < 5; ++i)
    if (word == kNames[i]) return i;
  return -1;
}

int AnalysisKindFromName(std::string_view word) {
  if (word == "TRAN") return 0;
  if (word == "AC" || word == "NOISE") return 1;
  if (word == "DC") return 2;
  if (word == "DISTO") return 3;
  return -1;
}

}  // namespace qv
