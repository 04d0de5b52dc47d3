/*
 * Compares, searches, splits and edits texts, with the shared class and upper-case tables deciding
 * what is a digit, white space or the same letter. The functions keep no state except NextToken,
 * whose place is one file-wide pointer: one split must finish before another starts, and its text
 * must stay alive and writable until then. CompareNatural takes both texts apart with TakeRun and
 * ranks the pieces through RunValue and CompareNoCase.
 */
#include "core/text_utils.h"

#include <climits>
#include <cstring>

#include "core/state_registry.h"

namespace qv {
namespace {

// Position NextToken continues from when it is called with a null text.
char* g_nextTokenPosition = nullptr;
void ResetNextToken() { g_nextTokenPosition = nullptr; }
// Registers the hook that drops the remembered position; after it has run, a null call of
// NextToken returns null instead of continuing in an old text.
const bool g_nextTokenRegistered = RegisterStateReset(&ResetNextToken);

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }

// Reads a run of at most 199 characters that are (or are not) digits. A digit run is
// returned as its value (saturating at INT_MAX); `present` tells whether the run exists.
const char* TakeRun(const char* text, bool digits, std::string_view& run) {
  const char* start = text;
  while (*text && text - start < 199 && (IsInClass(*text, kClassDigit) == digits)) ++text;
  run = std::string_view(start, static_cast<std::size_t>(text - start));
  return text;
}

int RunValue(std::string_view run) {
  if (run.empty()) return INT_MAX;  // a missing run counts as the largest int
  long long value = 0;
  for (char c : run) {
    value = value * 10 + (c - '0');
    // Stopping here also prevents overflow on long runs, since value is below INT_MAX before each
    // multiplication.
    if (value >= INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

}  // namespace

// ---- editing ----

char* CollapseBlanks(char* text) {
  if (*text == '\0') return text;  // also the shared empty text, which is never written
  // out never passes in, so the text can be rewritten in place. "a   b" becomes "a b"; tabs stay
  // as they are.
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (!(*in == ' ' && out > text && out[-1] == ' ')) *out++ = *in;
  *out = '\0';
  return text;
}

// ---- copying and case ----

char* CopyTextN(char* destination, const char* source, std::size_t size) {
  if (size == 0) return destination;
  std::size_t n = 0;
  // n + 1 < size keeps one place for the terminator: size 4 copies "abc" of "abcdef".
  while (n + 1 < size && source[n]) {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = '\0';
  return destination;
}

// ---- searching and testing ----

const char* FindTextNoCase(const char* text, const char* pattern) {
  if (!*pattern) return text;
  for (; *text; ++text) {
    std::size_t i = 0;
    while (pattern[i] && text[i] && UpperChar(text[i]) == UpperChar(pattern[i])) ++i;
    if (!pattern[i]) return text;
  }
  return nullptr;
}

bool IsAllDigits(const char* text) {
  if (!*text) return false;
  for (; *text; ++text)
    if (!IsInClass(*text, kClassDigit)) return false;
  return true;
}

std::size_t TrailingDigitsStart(const char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && IsInClass(text[n - 1], kClassDigit)) --n;
  return n;
}

int WildcardMismatch(const char* pattern, const char* text) {
  for (;; ++pattern, ++text) {
    if (*pattern == '\0' || *pattern == '*') return 0;
    if (*text == '\0') {
      for (; *pattern; ++pattern)
        if (*pattern != '*' && *pattern != '?') return 1;
      return 0;
    }
    if (*pattern != '?' && UpperChar(*pattern) != UpperChar(*text)) return 1;
  }
}

namespace {
// The position after the brace that closes the group opened at text, or the terminator.
char* FindBraceEnd(char* text) {
  int depth = 0;
  for (; *text; ++text) {
    if (*text == '{') {
      ++depth;
    } else if (*text == '}') {
      if (--depth == 0) return text + 1;
    }
  }
  return text;
}
}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int d = UpperCaseTable[static_cast<unsigned char>(a[i])] -
            UpperCaseTable[static_cast<unsigned char>(b[i])];
    if (d) return d;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareNatural(const char* a, const char* b) {
  // The swapped arguments put an empty text last: for an empty a and b "x" the result is positive.
  if (!*a || !*b) return CompareNoCase(b, a);
  bool digits = true;
  // Digit runs and other runs alternate, digits first. For R2 and R10 both leading digit runs are
  // missing and tie at INT_MAX, R equals R, and 2 against 10 gives -1. R1 comes before R, whose
  // missing number counts as INT_MAX.
  while (*a || *b) {
    std::string_view runA, runB;
    a = TakeRun(a, digits, runA);
    b = TakeRun(b, digits, runB);
    if (digits) {
      int va = RunValue(runA), vb = RunValue(runB);
      if (va != vb) return va > vb ? 1 : -1;
    } else {
      int d = CompareNoCase(runA, runB);
      if (d) return d;
    }
    digits = !digits;
  }
  return 0;
}

char* NextToken(char* text, CharClassMask mask) {
  (void)g_nextTokenRegistered;
  if (text) g_nextTokenPosition = text;
  char* p = g_nextTokenPosition;
  if (!p) return nullptr;
  const bool braces = (mask & kClassOpenBrace) != 0;
  // With braces asked for, '{' opens a group instead of ending a token: "a{b c}d e" split at
  // blanks gives "a{b c}d" and "e".
  auto isDelimiter = [&](char c) { return !(braces && c == '{') && IsInClass(c, mask); };
  while (*p && isDelimiter(*p)) ++p;
  if (!*p) {
    // The position stays on the terminator, so further null calls keep returning null.
    g_nextTokenPosition = p;
    return nullptr;
  }
  char* token = p;
  while (*p && !isDelimiter(*p)) {
    if (braces && *p == '{') {
      p = FindBraceEnd(p);  // the group stays inside the token
    } else {
      ++p;
    }
  }
  // At the end of the text p must stay on the terminator, or the next call would read beyond it.
  if (*p) *p++ = '\0';
  g_nextTokenPosition = p;
  return token;
}

// ---- std::string forms ----

std::string& TrimSpace(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsWhite(text[end - 1])) --end;
  std::size_t start = 0;
  while (start < end && IsWhite(text[start])) ++start;
  text = text.substr(start, end - start);
  return text;
}

std::vector<std::string> TextLinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final line feed opens no further line: "a\r\nb\n" gives two lines here, where
  // TextBuffer::LineCount counts three.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = end + 1;
  }
  return lines;
}

std::string& MakeUpper(std::string& text) {
  for (char& c : text) c = UpperChar(c);
  return text;
}

}  // namespace qv
