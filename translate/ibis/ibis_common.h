#pragma once
// Common routines of the IBIS reader: bounded text copies with their messages, reserved
// words, IBIS numbers with scale suffixes, value-or-NA fields, splitting a line into
// words, the R/L/C section tokens, reading one line and opening a file by its type.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace qv::ibis {

// Blank for the reader: any white-space character.
inline bool IbisIsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// ---- Texts ------------------------------------------------------------------------------
// Copies at most n characters.
void CMN_CopyString(std::string& destination, std::string_view source, std::size_t n);
// As CMN_CopyString, reporting a cut ("%s string '%s' is too long, ...") and an empty
// source ("Zero length value for keyword '%s'.").
void CMN_CopyText(std::string& destination, std::string_view source, std::size_t n,
                  const char* name);
// Refuses a filled destination ("Duplicate '%s' keyword.", result 0), else CMN_CopyText.
int CMN_CopyKeywordText(std::string& destination, std::string_view source, std::size_t n,
                        const char* keyword);
// Reports a missing required keyword of the parsed file.
void CMN_RequireKeyword(int seen, const char* keyword);
bool CMN_EqualNoCase(std::string_view a, std::string_view b);
bool CMN_EqualNoCaseN(std::string_view a, std::string_view b, std::size_t n);

// Cursor moves over a text view.
void CMN_SkipSpace(std::string_view& text);
void CMN_SkipWord(std::string_view& text);
// Past the first ']' and the white space after it; false when there is none.
bool CMN_SkipKeyword(std::string_view& text);
std::string_view CMN_TrimRight(std::string_view text);

// Reserved words: GND, NC, POWER, NA in any case.
bool CMN_IsNotReserved(std::string_view word);
void CMN_CheckReserved(std::string_view word);

// A word compared with a table of names: the code of an exact match; for a match only
// without regard to case "Invalid %s (\"%s\") (try \"%s\")", for none "Invalid %s
// (\"%s\")" (errors at the line, what names the setting), and -1.
struct IbisNamedCode {
  const char* name;
  int code;
};
int CMN_MatchName(std::string_view word, const IbisNamedCode* table, int count, const char* what);

// ---- Numbers ------------------------------------------------------------------------------
// 0 no decimal number at the start (or a leading '-'), 2 text follows the number, 1 else.
int CMN_GetUnsigned(std::string_view text, unsigned& value);
// The factor of the suffix at the start of the text; false for a character that is
// neither a table suffix nor a letter.
bool CMN_GetScale(std::string_view text, double& factor);
// 0 not a number, 1 a number, 2 a number whose suffix part holds digits.
int CMN_GetValue(std::string_view text, double& value);
int CMN_GetValueOrNA(std::string_view text, double& value, int& isNA);
// Reads an optional value (no text leaves it absent) with the messages of a bad or
// suspicious number; result 0 only for an invalid value.
int CMN_ReadValueOrNA(const std::string_view* text, const char* owner, const char* field,
                      double& value, int& state);

// A "name = value" line: three words with '=' as a word of its own. The forms of its
// messages differ by keyword; a null suspiciousOwner reads a number with digits in its
// suffix silently. Result 0 for a line without the form, 2 for a bad number, 1 read.
struct CMN_EqualsForm {
  const char* invalidLine;     // format with one %s, e.g. "Invalid %s Line"
  const char* invalidArg;      // its argument
  const char* countName;       // name in "Incorrect Number of Line Items"
  const char* valueName;       // name in "Invalid %s Value"
  const char* suspiciousOwner; // first name in the "Suspicious" warning, or null
  const char* suspiciousField; // second name in it
};
int CMN_ReadEqualsLine(std::string_view line, const CMN_EqualsForm& form, double& value);

// ---- Words ------------------------------------------------------------------------------
inline constexpr int kMaxIbisTokens = 8;
struct CMN_TokenList {
  int maximum = 0;
  int kept = 0;
  int found = 0;
  std::array<std::string_view, kMaxIbisTokens> words{};
};
// Splits at blanks and tabs (a word starting with the delimiter is that one character; 0
// for none); keeps at most `maximum` words (at most kMaxIbisTokens) and counts all.
int CMN_Tokenize(std::string_view text, int maximum, char delimiter, CMN_TokenList& list);
inline int CMN_TokenizeLine(std::string_view text, int maximum, CMN_TokenList& list) {
  return CMN_Tokenize(text, maximum, 0, list);
}

// R/L/C section tokens.
inline constexpr int kRlcError = 0;
inline constexpr int kRlcLen = 1;
inline constexpr int kRlcR = 2;
inline constexpr int kRlcC = 3;
inline constexpr int kRlcL = 4;
inline constexpr int kRlcEnd = 5;
inline constexpr int kRlcNothing = 6;
int CMN_GetRlcToken(std::string_view text, double& value, std::string_view& rest);

// ---- Files ------------------------------------------------------------------------------
// A buffered reader of one IBIS file, line by line (CMN_ReadLine's rules).
class IbisLineReader {
 public:
  explicit IbisLineReader(std::FILE* file) : file_(file) {}
  IbisLineReader(const IbisLineReader&) = delete;
  IbisLineReader& operator=(const IbisLineReader&) = delete;
  // Reads the next line into buffer (at most size - 1 characters kept, the rest dropped);
  // illegal characters are reported (when report is set) and become blanks. False at end
  // of file before any character.
  bool ReadLine(std::string& buffer, std::size_t size, bool report = true);

 private:
  int Get();
  int Peek();
  std::FILE* file_;
  char data_[1 << 16];
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;
};

// File types.
inline constexpr int kIbisFileIbs = 1;
inline constexpr int kIbisFilePkg = 2;
inline constexpr int kIbisFileEbd = 3;

// Opens an IBIS file by its type (extension check or append, folder split, lower and upper
// case retries); the name without its folder goes to fileName.
int CMN_OpenFile(std::string_view path, int fileType, std::string& fileName, std::FILE*& stream);
std::FILE* CMN_OpenBinary(const std::string& path, const char* mode);
// The folder of the last IBIS file opened (with its trailing separator).
std::string CMN_GetDirectory();

}  // namespace qv::ibis
