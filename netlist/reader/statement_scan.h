#pragma once
// Scanners over one statement text. Statement texts are plain zero-terminated strings;
// between their words there may still be white space, "+" continuation marks and
// comments (a statement read raw, or text taken from an attribute). Words are runs of
// letters, digits and $ % * + - / _ . ; values may be brace groups.
//
// The scanners keep no position of their own: the position is the caller's text pointer
// (or StatementScanner), so a scan nested inside another scan cannot move the outer one.
// Word buffers have fixed sizes; a longer word is cut to the buffer and the pointer still
// moves past the whole word, so its tail never reads as the next word.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

inline constexpr std::size_t kWordBufferSize = 100;   // callers' word buffers
inline constexpr std::size_t kPathBufferSize = 260;   // file names taken from statements

inline constexpr MessageId kMsgExpecting = 11900;     // "%EExpecting '%s'."
inline constexpr MessageId kMsgExtraText = 11903;     // "%EExtra text '%s' found."

// A word character: letter, digit or one of $ % * + - / _ .
bool IsStatementWordChar(char c);

// Characters at text that are white space or, with comments, also a ";" comment to its
// line end, and at each line feed the blanks of the next line followed by a whole "*"
// comment line or one "+" continuation mark. Returns the count.
std::size_t SkipBlanksAndComments(const char* text, bool comments);

// Advances the pointer by SkipBlanksAndComments; returns the count.
std::size_t SkipBlanks(const char*& text, bool comments);

// Skips as above, copies the following run of word characters (possibly empty) into the
// buffer, cut to size - 1 characters, and leaves the pointer after the whole run.
char* NextWord(char* buffer, std::size_t size, const char*& text, bool comments);
template <std::size_t N>
char* NextWord(char (&buffer)[N], const char*& text, bool comments) {
  return NextWord(buffer, N, text, comments);
}

// As NextWord, but a "{" takes the whole brace group through its matching "}" (nesting
// counted; to the end of the text when it never closes), braces included.
char* NextValueWord(char* buffer, std::size_t size, const char*& text, bool comments);
template <std::size_t N>
char* NextValueWord(char (&buffer)[N], const char*& text, bool comments) {
  return NextValueWord(buffer, N, text, comments);
}

// As NextWord into a growable string (never cut).
void NextWordToString(bool comments, const char*& text, std::string& word);
// As NextValueWord, the whole word or brace group however long (a value must never be
// cut: a cut value is another number).
std::string NextValueWordToString(const char*& text, bool comments);

// The next character must be "=": then the pointer moves past it and past following
// blanks, continuation marks and comments, result 0. Otherwise 11900 with "=" is
// reported for the part and the result is 15055.
MessageId ExpectEquals(const char*& text, const void* part);

// After blanks, continuation marks and comments nothing may remain; otherwise 11903 with
// the rest of the text is reported for the part and the result is 15055.
MessageId CheckNoExtraText(const char* text, const void* part);

// A position in a statement with a count of the items taken so far.
struct StatementScanner {
  const char* position = nullptr;
  int itemCount = 0;
};

// The text at the scanner must begin with "{"; the group through its matching "}"
// becomes the result, the scanner moves past it and counts one more item. A text that
// does not begin with "{" reports 11900 with "{", a group that never closes reports it
// with "}", both for the current statement part; 15055.
MessageId ReadBraceGroup(StatementScanner& scanner, std::string& result);


// True when the text begins with a run of digits, signs and points that reaches a digit
// before any other character.
bool StartsWithNumber(const char* text);

// Removes each line feed directly followed by "+" together with the "+", then every
// other line feed, and turns carriage returns into blanks; in place, returns the text.
char* JoinContinuationLines(char* text);

// The text begins with the command (case-insensitive) followed by its end, ";" or white
// space.
bool IsSubcktLine(const char* text);
bool IsEndsLine(const char* text);



// 0 to 4 for "MAG", "DB", "DEG", "RAD", "R_I"; -1 otherwise.
int FreqOptionIndex(std::string_view word);
// 0 "TRAN", 1 "AC" and "NOISE", 2 "DC", 3 "DISTO", else -1 (exact upper case).
int AnalysisKindFromName(std::string_view word);

}  // namespace qv
