#include "core/text_utils.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/state_registry.h"

namespace qv {
namespace {

// Position NextToken continues from when it is called with a null text.
char* g_nextTokenPosition = nullptr;
void ResetNextToken() { g_nextTokenPosition = nullptr; }
const bool g_nextTokenRegistered = RegisterStateReset(&ResetNextToken);

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }

// Removes the first `count` characters by moving the rest (terminator included) left.
void DropFront(char* text, std::size_t count) {
  if (count) std::memmove(text, text + count, std::strlen(text + count) + 1);
}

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
    if (value >= INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

}  // namespace

// ---- trimming and editing ----

char* TrimRightSpace(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && IsWhite(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

char* TrimLeftSpace(char* text) {
  std::size_t n = 0;
  while (text[n] && IsWhite(text[n])) ++n;
  DropFront(text, n);
  return text;
}

char* TrimSpace(char* text) { return TrimLeftSpace(TrimRightSpace(text)); }

char* TrimRightBlanks(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
  return text;
}

char* TrimLeftBlanks(char* text) {
  std::size_t n = 0;
  while (text[n] == ' ') ++n;
  DropFront(text, n);
  return text;
}

char* TrimBlanks(char* text) { return TrimLeftBlanks(TrimRightBlanks(text)); }

char* CollapseBlanks(char* text) {
  if (*text == '\0') return text;  // also the shared empty text, which is never written
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (!(*in == ' ' && out > text && out[-1] == ' ')) *out++ = *in;
  *out = '\0';
  return text;
}

char* ReplaceChar(char* text, char from, char to) {
  for (char* p = text; *p; ++p)
    if (*p == from) *p = to;
  return text;
}

char* RemoveChar(char* text, char c) {
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (*in != c) *out++ = *in;
  *out = '\0';
  return text;
}

char* RemoveWhiteSpace(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (!IsWhite(*in)) *out++ = *in;
  *out = '\0';
  return text;
}

char* AppendChar(char* text, char c) {
  std::size_t n = std::strlen(text);
  text[n] = c;
  text[n + 1] = '\0';
  return text;
}

char* PadToWidth(char* text, int width) {
  if (width < 0) width = 0;
  std::size_t w = static_cast<std::size_t>(width);
  std::size_t n = std::strlen(text);
  for (; n < w; ++n) text[n] = ' ';
  text[w] = '\0';
  return text;
}

char* StripQuotes(char* text) {
  if (text[0] != '"') return text;
  DropFront(text, 1);
  std::size_t n = std::strlen(text);
  if (n > 0 && text[n - 1] == '"') text[n - 1] = '\0';
  return text;
}

char* UnquoteText(char* text) { return StripQuotes(text); }

char* SplitAtChar(char* text, char c) {
  char* p = std::strchr(text, c);
  if (!p || c == '\0') return nullptr;
  *p = '\0';
  return p + 1;
}

// ---- copying and case ----

char* CopyTextN(char* destination, const char* source, std::size_t size) {
  if (size == 0) return destination;
  std::size_t n = 0;
  while (n + 1 < size && source[n]) {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = '\0';
  return destination;
}

char* CopyUntilChar(char* destination, const char* source, char c) {
  std::size_t n = 0;
  for (; source[n] && source[n] != c; ++n) destination[n] = source[n];
  destination[n] = '\0';
  return destination;
}

char* CopyFirstWord(char* destination, const char* source) {
  return CopyUntilChar(destination, source, ' ');
}

char* CopyUpper(char* destination, const char* source) {
  std::size_t n = 0;
  if (source)
    for (; source[n]; ++n) destination[n] = UpperChar(source[n]);
  destination[n] = '\0';
  return destination;
}

char* CopyUpperOutsideQuotes(char* destination, const char* source) {
  bool quoted = false;
  std::size_t n = 0;
  if (source)
    for (; source[n]; ++n) {
      if (source[n] == '"') quoted = !quoted;
      destination[n] = quoted ? source[n] : UpperChar(source[n]);
    }
  destination[n] = '\0';
  return destination;
}

const char* CopyWhileInClass(char* destination, const char* source, CharClassMask mask,
                             std::size_t size) {
  if (size == 0) return source;
  std::size_t n = 0;
  while (n + 1 < size && *source && IsInClass(*source, mask)) destination[n++] = *source++;
  destination[n] = '\0';
  return source;
}

const char* SkipCharsInClass(const char* text, CharClassMask mask) {
  while (*text && IsInClass(*text, mask)) ++text;
  return text;
}

void SkipWhiteSpaceCursor(const char*& cursor) {
  while (*cursor && IsWhite(*cursor)) ++cursor;
}
void SkipWhiteSpaceCursor(char*& cursor) {
  while (*cursor && IsWhite(*cursor)) ++cursor;
}
void SkipBlanksAndCommas(const char*& cursor) {
  while (*cursor && (IsWhite(*cursor) || *cursor == ',')) ++cursor;
}
void SkipBlanksAndCommas(char*& cursor) {
  while (*cursor && (IsWhite(*cursor) || *cursor == ',')) ++cursor;
}

void SwapDoubles(double& a, double& b) {
  double t = a;
  a = b;
  b = t;
}

// ---- formatting ----

char* FormatText(char* destination, const char* format, ...) {
  char buffer[kFormatTextMax + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::memcpy(destination, buffer, std::strlen(buffer) + 1);
  return destination;
}

int FormatArgList(char* destination, std::size_t size, const char* format, va_list args) {
  if (size == 0) return 0;
  int n = std::vsnprintf(destination, size, format, args);
  destination[size - 1] = '\0';
  if (n < 0) {
    destination[0] = '\0';
    return 0;
  }
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

int FormatTextN(char* destination, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatArgList(destination, size, format, args);
  va_end(args);
  return n;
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

const char* FindCharNoCase(const char* text, char c) {
  const char upper = UpperChar(c);
  for (; *text; ++text)
    if (UpperChar(*text) == upper) return text;
  return nullptr;
}

bool AllCharsInClass(const char* text, CharClassMask mask) {
  for (; *text; ++text)
    if (!IsInClass(*text, mask)) return false;
  return true;
}

bool IsAllDigits(const char* text) { return *text && AllCharsInClass(text, kClassDigit); }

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
const char* FindGroupEnd(const char* text, char open, char close) {
  int depth = 0;
  for (; *text; ++text) {
    if (*text == open) {
      ++depth;
    } else if (*text == close) {
      if (--depth == 0) return text + 1;
    }
  }
  return text;
}
}  // namespace

const char* FindParenEnd(const char* text) { return FindGroupEnd(text, '(', ')'); }
const char* FindBraceEnd(const char* text) { return FindGroupEnd(text, '{', '}'); }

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
  if (!*a || !*b) return CompareNoCase(b, a);
  bool digits = true;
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
  auto isDelimiter = [&](char c) { return !(braces && c == '{') && IsInClass(c, mask); };
  while (*p && isDelimiter(*p)) ++p;
  if (!*p) {
    g_nextTokenPosition = p;
    return nullptr;
  }
  char* token = p;
  while (*p && !isDelimiter(*p)) {
    if (braces && *p == '{') {
      p = const_cast<char*>(FindBraceEnd(p));  // the group stays inside the token
    } else {
      ++p;
    }
  }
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
