#include "translate/ibis/ibis_common.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/paths.h"
#include "core/state_registry.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"

namespace qv::ibis {
namespace {

struct CommonState {
  std::string fileLocation;  // folder of the last IBIS file opened, with its separator
};
CommonState g_common;
void ResetCommon() { g_common = CommonState{}; }
const bool g_registered = RegisterStateReset(&ResetCommon);

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the decimal number at the start of the text, read as strtod reads one (sign,
// digits, point, exponent when digits follow it); 0 when there is none. Leading white
// space counts into the length.
std::size_t ScanDecimal(std::string_view text, std::size_t& numberStart) {
  std::size_t i = 0;
  while (i < text.size() && IbisIsSpace(text[i])) ++i;
  numberStart = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// The value of a scanned decimal number (overflow gives infinity, as strtod does).
double DecimalValue(std::string_view number) {
  bool negative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    number.remove_prefix(1);
  }
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Tell overflow from underflow by the exponent's sign.
    const std::size_t e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

}  // namespace

// ---- Texts ------------------------------------------------------------------------------

void CMN_CopyString(std::string& destination, std::string_view source, std::size_t n) {
  destination.assign(source.substr(0, n));
}

void CMN_CopyText(std::string& destination, std::string_view source, std::size_t n,
                  const char* name) {
  if (source.size() > n) {
    const std::string whole(source);
    IBIS_ErrorAtLine("%s string '%s' is too long, truncating to %u characters.", name, whole.c_str(),
                     static_cast<unsigned>(n));
  } else if (source.empty()) {
    IBIS_ErrorAtLine("Zero length value for keyword '%s'.", name);
  }
  CMN_CopyString(destination, source, n);
}

int CMN_CopyKeywordText(std::string& destination, std::string_view source, std::size_t n,
                        const char* keyword) {
  if (!destination.empty()) {
    IBIS_ErrorAtLine("Duplicate '%s' keyword.", keyword);
    return 0;
  }
  CMN_CopyText(destination, source, n, keyword);
  return 1;
}

void CMN_RequireKeyword(int seen, const char* keyword) {
  if (!seen) IBIS_Error("Required keyword '%s' not found in file '%s'.", keyword, PARSE_GetFilePath().c_str());
}

bool CMN_EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool CMN_EqualNoCaseN(std::string_view a, std::string_view b, std::size_t n) {
  return CMN_EqualNoCase(a.substr(0, n), b.substr(0, n));
}

void CMN_SkipSpace(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && IbisIsSpace(text[i])) ++i;
  text.remove_prefix(i);
}

void CMN_SkipWord(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && !IbisIsSpace(text[i])) ++i;
  text.remove_prefix(i);
}

bool CMN_SkipKeyword(std::string_view& text) {
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return false;
  text.remove_prefix(close + 1);
  CMN_SkipSpace(text);
  return true;
}

std::string_view CMN_TrimRight(std::string_view text) {
  while (!text.empty() && IbisIsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool CMN_IsNotReserved(std::string_view word) {
  return !(CMN_EqualNoCase(word, "GND") || CMN_EqualNoCase(word, "NC") ||
           CMN_EqualNoCase(word, "POWER") || CMN_EqualNoCase(word, "NA"));
}

void CMN_CheckReserved(std::string_view word) {
  if (!CMN_IsNotReserved(word)) {
    const std::string text(word);
    IBIS_ErrorAtLine("Illegal use of Reserved Word '%s'.", text.c_str());
  }
}

int CMN_MatchName(std::string_view word, const IbisNamedCode* table, int count, const char* what) {
  for (int i = 0; i < count; ++i)
    if (word == table[i].name) return table[i].code;
  const std::string text(word);
  for (int i = 0; i < count; ++i) {
    if (CMN_EqualNoCase(word, table[i].name)) {
      IBIS_ErrorAtLine("Invalid %s (\"%s\") (try \"%s\")", what, text.c_str(), table[i].name);
      return -1;
    }
  }
  IBIS_ErrorAtLine("Invalid %s (\"%s\")", what, text.c_str());
  return -1;
}

// ---- Numbers ------------------------------------------------------------------------------

int CMN_GetUnsigned(std::string_view text, unsigned& value) {
  if (text.empty() || text[0] == '-' || !IsDigit(text[0])) return 0;
  unsigned long long v = 0;
  std::size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    if (v > UINT_MAX) v = UINT_MAX;
    ++i;
  }
  value = static_cast<unsigned>(v);
  return i < text.size() ? 2 : 1;
}

bool CMN_GetScale(std::string_view text, double& factor) {
  if (text.empty()) return false;
  switch (text[0]) {
    case 'T': factor = 1e12; return true;
    case 'G': factor = 1e9; return true;
    case 'M': factor = 1e6; return true;
    case 'k': factor = 1e3; return true;
    case 'm': factor = 1e-3; return true;
    case 'u': factor = 1e-6; return true;
    case 'n': factor = 1e-9; return true;
    case 'p': factor = 1e-12; return true;
    case 'f': factor = 1e-15; return true;
    default: break;
  }
  if (IsLetter(text[0])) {
    factor = 1.0;
    return true;
  }
  return false;
}

int CMN_GetValue(std::string_view text, double& value) {
  std::size_t start = 0;
  const std::size_t end = ScanDecimal(text, start);
  if (!end) return 0;
  const double number = DecimalValue(text.substr(start, end - start));
  if (end == text.size()) {
    value = number;
    return 1;
  }
  double factor = 1.0;
  if (!CMN_GetScale(text.substr(end), factor)) return 0;
  value = number * factor;
  for (std::size_t i = end; i < text.size(); ++i)
    if (IsDigit(text[i])) return 2;
  return 1;
}

int CMN_GetValueOrNA(std::string_view text, double& value, int& isNA) {
  if (CMN_EqualNoCase(text, "NA")) {
    value = 0.0;
    isNA = 1;
    return 1;
  }
  isNA = 0;
  return CMN_GetValue(text, value);
}

int CMN_ReadValueOrNA(const std::string_view* text, const char* owner, const char* field,
                      double& value, int& state) {
  state = 0;
  if (!text) return 1;
  if (CMN_EqualNoCase(*text, "NA")) {
    value = 0.0;
    state = 2;
    return 1;
  }
  const std::string word(*text);
  switch (CMN_GetValue(*text, value)) {
    case 0:
      IBIS_ErrorAtLine("Invalid %s Value (\"%s\")", field, word.c_str());
      state = 0;
      return 0;
    case 2:
      IBIS_WarningAtLine("Suspicious %s %s Value (\"%s\"); Numeric in Scale", field, owner, word.c_str());
      state = 1;
      return 1;
    default:
      state = 1;
      return 1;
  }
}

// ---- Words ------------------------------------------------------------------------------

int CMN_Tokenize(std::string_view text, int maximum, char delimiter, CMN_TokenList& list) {
  if (maximum > kMaxIbisTokens) maximum = kMaxIbisTokens;
  list = CMN_TokenList{};
  list.maximum = maximum;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && IbisIsSpace(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t start = i;
    if (delimiter && text[i] == delimiter) {
      ++i;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && !(delimiter && text[i] == delimiter)) ++i;
    }
    if (list.kept < maximum) list.words[list.kept++] = text.substr(start, i - start);
    ++list.found;
  }
  return 1;
}

int CMN_GetRlcToken(std::string_view text, double& value, std::string_view& rest) {
  auto skipBlanks = [](std::string_view& t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    t.remove_prefix(i);
  };
  skipBlanks(text);
  if (text.empty()) {
    rest = text;
    return kRlcNothing;
  }
  if (text[0] == '/') {
    text.remove_prefix(1);
    skipBlanks(text);
    rest = text;
    return kRlcEnd;
  }
  if (text[0] == '=') {
    text.remove_prefix(1);
    skipBlanks(text);
    rest = text;
    IBIS_ErrorAtLine("Unexpected '=' found");
    return kRlcError;
  }
  std::size_t n = 0;
  while (n < text.size() && text[n] != ' ' && text[n] != '\t' && text[n] != '/' && text[n] != '=') ++n;
  const std::string_view name = text.substr(0, n);
  int code = kRlcError;
  if (name == "Len") code = kRlcLen;
  else if (name == "L") code = kRlcL;
  else if (name == "R") code = kRlcR;
  else if (name == "C") code = kRlcC;
  text.remove_prefix(n);
  if (code == kRlcError) {
    const std::string word(name);
    IBIS_ErrorAtLine("Unexpected token '%s' found in R/L/C section", word.c_str());
    rest = text;
    return kRlcError;
  }
  skipBlanks(text);
  if (text.empty()) {
    IBIS_ErrorAtLine("Premature end of R/L/C section");
    rest = text;
    return kRlcNothing;
  }
  if (text[0] != '=') {
    IBIS_ErrorAtLine("Error parsing R/L/C section. Missing '='");
    const std::size_t slash = text.find('/');
    rest = slash == std::string_view::npos ? text.substr(text.size()) : text.substr(slash + 1);
    return kRlcError;
  }
  text.remove_prefix(1);
  skipBlanks(text);
  if (text.empty()) {
    IBIS_ErrorAtLine("Premature end of R/L/C section");
    rest = text;
    return kRlcNothing;
  }
  std::size_t v = 0;
  while (v < text.size() && text[v] != ' ' && text[v] != '\t' && text[v] != '/') ++v;
  const std::string_view number = text.substr(0, v);
  if (number.empty()) {
    IBIS_ErrorAtLine("Numerical value expected");
    value = 0.0;
  } else {
    double read = 0.0;
    if (CMN_GetValue(number, read) != 1) {
      const std::string word(number);
      IBIS_ErrorAtLine("Illegal number found '%s'", word.c_str());
    }
    value = read;
  }
  text.remove_prefix(v);
  skipBlanks(text);
  rest = text;
  return code;
}

int CMN_ReadEqualsLine(std::string_view line, const CMN_EqualsForm& form, double& value) {
  CMN_TokenList words;
  CMN_Tokenize(line, 3, '=', words);
  if (words.found < 3) {
    IBIS_ErrorAtLine(form.invalidLine, form.invalidArg);
    return 0;
  }
  if (words.found > 3)
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, form.countName, 3);
  if (words.words[1] != "=") {
    IBIS_ErrorAtLine(form.invalidLine, form.invalidArg);
    return 0;
  }
  const std::string text(words.words[2]);
  switch (CMN_GetValue(words.words[2], value)) {
    case 0:
      IBIS_ErrorAtLine("Invalid %s Value (\"%s\")", form.valueName, text.c_str());
      return 2;
    case 2:
      if (form.suspiciousOwner)
        IBIS_WarningAtLine("Suspicious %s %s Value (\"%s\"); Numeric in Scale", form.suspiciousOwner,
                           form.suspiciousField, text.c_str());
      return 1;
    default:
      return 1;
  }
}

// ---- Files ------------------------------------------------------------------------------

int IbisLineReader::Get() {
  if (position_ >= length_) {
    if (ended_) return EOF;
    length_ = std::fread(data_, 1, sizeof data_, file_);
    position_ = 0;
    if (!length_) {
      ended_ = true;
      return EOF;
    }
  }
  return static_cast<unsigned char>(data_[position_++]);
}

int IbisLineReader::Peek() {
  const int c = Get();
  if (c != EOF) --position_;
  return c;
}

bool IbisLineReader::ReadLine(std::string& buffer, std::size_t size, bool report) {
  buffer.clear();
  int c = Get();
  if (c == EOF) return false;
  const std::size_t keep = size ? size - 1 : 0;
  for (; c != EOF && c != '\n'; c = Get()) {
    const char* kind = nullptr;
    if (c == '\r') {
      if (Peek() == '\n') continue;
      kind = "control";
    } else if (c == 0x1A) {
      if (Peek() == EOF) continue;
      kind = "control";
    } else if (c == 0) {
      kind = "NUL";
    } else if (c > 127) {
      kind = "non-7-bit ASCII";
    } else if (c < 32 && c != '\t') {
      kind = "control";
    }
    const bool room = buffer.size() < keep;
    if (kind) {
      if (report)
        IBIS_ErrorAtLine("Found illegal %s character (code %x).%s", kind, static_cast<unsigned>(c),
                         room ? "  Converting to space." : "");
      c = ' ';
    }
    if (room) buffer.push_back(static_cast<char>(c));
  }
  return true;
}

int CMN_OpenFile(std::string_view path, int fileType, std::string& fileName, std::FILE*& stream) {
  (void)g_registered;
  stream = nullptr;
  const char* extension = fileType == kIbisFileIbs ? ".ibs" : fileType == kIbisFileEbd ? ".ebd" : ".pkg";
  const std::size_t separator = path.find_last_of("\\/");
  std::string name(separator == std::string_view::npos ? path : path.substr(separator + 1));
  if (name.size() > 1024) name.resize(1024);
  if (separator != std::string_view::npos) g_common.fileLocation.assign(path.substr(0, separator + 1));
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    if (!CMN_EqualNoCase(std::string_view(name).substr(dot), extension)) {
      IBIS_Error("File Name Requires '%s' Extension.", extension);
      return 0;
    }
  } else {
    if (name.size() + 4 > 1024) {
      IBIS_Error("Unable to append filename extension.");
      return 0;
    }
    name += extension;
  }
  fileName = name;
  if (g_common.fileLocation.size() + name.size() > 1024) {
    IBIS_Error("Unable to assemble filename.");
    return 0;
  }
  const std::string full = g_common.fileLocation + name;
  stream = std::fopen(NativePath(full).c_str(), "rb");
  if (!stream) {
    std::string lower = full;
    for (char& ch : lower) ch = Lower(ch);
    stream = std::fopen(NativePath(lower).c_str(), "rb");
    if (stream) {
      for (char& ch : g_common.fileLocation) ch = Lower(ch);
    } else {
      std::string upper = full;
      for (char& ch : upper) ch = Upper(ch);
      stream = CMN_OpenBinary(upper, "r");
      if (stream) {
        for (char& ch : g_common.fileLocation) ch = Upper(ch);
      }
    }
  }
  // Names are matched without regard to case in their folder as a last resort.
  if (!stream) stream = OpenFileIgnoringCase(full, "rb");
  if (!stream) {
    IBIS_Error("Unable To Open File '%s%s'", g_common.fileLocation.c_str(), name.c_str());
    return 0;
  }
  return 1;
}

std::FILE* CMN_OpenBinary(const std::string& path, const char* mode) {
  std::string binaryMode;
  if (mode && *mode) {
    binaryMode.push_back(mode[0]);
    binaryMode.push_back('b');
    binaryMode.append(mode + 1);
  }
  return std::fopen(NativePath(path).c_str(), binaryMode.c_str());
}

std::string CMN_GetDirectory() { return g_common.fileLocation; }

}  // namespace qv::ibis
