/*
 * Finds where a model parameter's value text ends, computes its number and writes numbers back
 * with a scale suffix. Evaluation goes through the document's hook when there is one and otherwise
 * through the plain number parser here. Parser and formatter agree on the suffixes: MEG stands for
 * 1e6 because a lone M, in either case, is milli.
 */
#include "netlist/model_value_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netlist/model_document.h"

namespace qv {

// Returns the length of the value at the start of the text. Blanks and % end it only outside
// brackets and quotes, so "{a + b} c" gives 7. A closing bracket without an opening one also ends
// it: "1K)" gives 2. Bracket kinds share one depth counter, and an unclosed quote or bracket runs
// to the end of the text.
std::size_t ScanModelValueToken(std::string_view text) {
  int depth = 0;
  char quote = 0;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"') {
      quote = c;
      continue;
    }
    if (c == '(' || c == '{' || c == '[') {
      ++depth;
      continue;
    }
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) break;
      --depth;
      continue;
    }
    if (depth == 0 && (std::isspace(static_cast<unsigned char>(c)) || c == '%')) break;
  }
  return i;
}

namespace {

// A plain SPICE number: sign, digits, point, exponent, then a scale suffix (MEG before M,
// digits after a suffix are further decimals: 4K7) and unit letters.
bool ParsePlainNumber(std::string_view text, double* value) {
  std::string copy(text);
  const char* s = copy.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // Nothing numeric at the start, or an infinite or overflowing number, is refused; *value is
  // written only on success.
  if (end == s || !std::isfinite(v)) return false;
  // strtod accepts forms a SPICE number does not (hex, inf, nan).
  for (const char* p = s; p < end; ++p)
    if (std::isalpha(static_cast<unsigned char>(*p)) && *p != 'e' && *p != 'E') return false;
  const char* p = end;
  double factor = 1;
  auto starts = [&](const char* word) {
    for (std::size_t k = 0; word[k]; ++k)
      if (std::toupper(static_cast<unsigned char>(p[k])) != word[k]) return false;
    return true;
  };
  std::size_t skip = 0;
  // Tested before the single letters, or 1MEG would be read as 1 milli with unit letters.
  if (starts("MEG")) factor = 1e6, skip = 3;
  else {
    switch (std::toupper(static_cast<unsigned char>(*p))) {
      case 'F': factor = 1e-15; skip = 1; break;
      case 'P': factor = 1e-12; skip = 1; break;
      case 'N': factor = 1e-9; skip = 1; break;
      case 'U': factor = 1e-6; skip = 1; break;
      case 'M': factor = 1e-3; skip = 1; break;
      case 'K': factor = 1e3; skip = 1; break;
      case 'G': factor = 1e9; skip = 1; break;
      case 'T': factor = 1e12; skip = 1; break;
      case 'R': case 'V': factor = 1; skip = 1; break;
      default: break;
    }
  }
  p += skip;
  if (skip && std::isdigit(static_cast<unsigned char>(*p))) {
    // Digits after the suffix are further decimals of the number (4K7 = 4.7K).
    double scale = 0.1;
    // For 4K7, v goes from 4 to 4.7 here and the factor 1e3 then makes it 4700.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, scale /= 10) v += (*p - '0') * scale;
  }
  while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
  while (*p == ' ' || *p == '\t') ++p;
  // Text left after the unit letters and blanks means this is no plain number, such as an
  // expression.
  if (*p) return false;
  *value = v * factor;
  return true;
}

}  // namespace

// On failure *value is 0, so callers never see a stale number. runTime may be null; it is set to
// false without a hook, and with one it is filled even when the evaluation fails.
MessageId EvaluateModelValueText(ModelDocument& doc, std::string_view text, double* value,
                                 bool* runTime) {
  if (runTime) *runTime = false;
  if (doc.hooks.evaluateValue) {
    bool dependsOnRun = false;
    MessageId id = doc.hooks.evaluateValue(text, value, &dependsOnRun);
    if (runTime) *runTime = dependsOnRun;
    if (id != 0) *value = 0.0;
    return id;
  }
  if (!ParsePlainNumber(text, value)) {
    *value = 0.0;
    return 11861;
  }
  return 0;
}

std::string FormatModelNumber(double value, int precision) {
  static const struct {
    double factor;
    const char* suffix;
  } kSuffixes[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "MEG"}, {1e3, "K"}, {1, ""},
                   {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}, {1e-15, "f"}};
  char buffer[64];
  double magnitude = std::fabs(value);
  if (value == 0) return "0";
  // Outside the range of the suffixes the number is written with an exponent where needed.
  if (magnitude < 1e-15 || magnitude >= 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    return buffer;
  }
  for (const auto& s : kSuffixes) {
    // The tiny tolerance lets a value that rounding left just under a factor still take that
    // suffix. The table runs from large to small, so the first hit is the largest that fits: 4700
    // at precision 4 becomes "4.7K".
    if (magnitude >= s.factor * (1 - 1e-15)) {
      std::snprintf(buffer, sizeof buffer, "%.*g%s", precision, value / s.factor, s.suffix);
      return buffer;
    }
  }
  // Reached by NaN, for which every comparison above is false.
  std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
  return buffer;
}

}  // namespace qv
