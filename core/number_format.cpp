/*
 * Turns a short specifier text into a digit count and a kind, then writes numbers in that form
 * through FormatNumber. Parse sets digits and kind, which the other methods read, so it must run
 * after each change of specifier; SetSpec does both steps. For the scaled modes ChooseScale has to
 * come before FormatValue, because it leaves the factor, the suffix letter and the out-of-range
 * flag in the object. Parse does not touch those three, so a new specifier needs a new
 * ChooseScale.
 */
#include "core/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/char_class.h"
#include "core/number_text.h"

namespace qv {
namespace {

bool IsDigit(char c) { return IsInClass(c, kClassDigit); }

std::size_t FindLetter(const std::string& text, char upper) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperChar(text[i]) == upper) return i;
  }
  return std::string::npos;
}

bool Contains(const char* text, char upper) {
  for (; *text; ++text) {
    if (UpperChar(*text) == upper) return true;
  }
  return false;
}

std::size_t LeadingDigits(const std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return n;
}

// Whether a digit string is a number above 16 (leading zeros allowed, any length).
bool ExceedsMaxDigits(const std::string& number) {
  std::size_t first = number.find_first_not_of('0');
  if (first == std::string::npos) return false;
  // At most two significant digits reach std::stoi, so a long digit string cannot make it throw.
  if (number.size() - first > 2) return true;
  return std::stoi(number.substr(first)) > kNumberFormatMaxDigits;
}

void TrimBlanks(char* text) {
  std::size_t start = 0;
  while (text[start] == ' ') ++start;
  std::size_t length = std::strlen(text + start);
  while (length > 0 && text[start + length - 1] == ' ') --length;
  std::memmove(text, text + start, length);
  text[length] = '\0';
}

}  // namespace

bool NumberFormat::SetSpec(std::string_view text) {
  std::size_t length = text.size() < sizeof specifier - 1 ? text.size() : sizeof specifier - 1;
  std::memcpy(specifier, text.data(), length);
  specifier[length] = '\0';
  return Parse();
}

bool NumberFormat::Parse() {
  const std::string original = specifier;
  std::string text = original;
  std::size_t start = text.find_first_not_of(' ');
  std::size_t end = text.find_last_not_of(' ');
  text = start == std::string::npos ? std::string() : text.substr(start, end - start + 1);

  std::size_t letterAt = std::string::npos;
  // E wins over G and G over F, wherever they stand in the text: "2FE" becomes "2E".
  for (char letter : {'E', 'G', 'F'}) {
    letterAt = FindLetter(text, letter);
    if (letterAt != std::string::npos) break;
  }
  std::size_t digitCount = LeadingDigits(text);
  if (letterAt != std::string::npos) {
    char letter = text[letterAt];
    // Only the leading digits and the one letter survive, and the letter keeps its case: "12.5e"
    // becomes "12e" and "20F" becomes "16F".
    if (digitCount > 0) {
      std::string number = text.substr(0, digitCount);
      if (ExceedsMaxDigits(number)) number = "16";
      text = number + letter;
    } else {
      text = std::string("3") + letter;
    }
  } else if (text.size() > 3 || ExceedsMaxDigits(text.substr(0, digitCount))) {
    text = "16";
  } else {
    // Cuts off what follows the digits: "5x" becomes "5", while "x" has no digits and falls back
    // to "3".
    text.resize(digitCount);
    if (text.empty()) text = "3";
  }

  std::snprintf(specifier, sizeof specifier, "%s", text.c_str());
  digits = static_cast<std::int16_t>(std::atoi(specifier));
  if (Contains(specifier, 'G')) kind = 'G';
  else if (Contains(specifier, 'E')) kind = 'E';
  else if (Contains(specifier, 'F')) kind = 'F';
  else kind = 0;
  // Trimmed blanks count as a change too: " 4E" gives true.
  return text != original;
}

void NumberFormat::ChooseScale(double value) {
  double factor = 1;
  const char* suffix = ChooseScaleSuffix(&factor, kFormatCommasOrShortSuffix, value, digits);
  double magnitude = std::fabs(value);
  outOfSuffixRange = magnitude != 0 && (magnitude < 1e-15 || magnitude > 1e15) ? 1 : 0;
  if (Contains(specifier, 'E') || Contains(specifier, 'F')) {
    scaleFactor = 1;
    suffixLetter = 0;
  } else {
    scaleFactor = factor;
    // The unit row's suffix is a blank, kept as 0 so that FormatValue appends nothing. With 3
    // digits a reference of 4700 gives factor 0.001 and 'K'.
    suffixLetter = suffix[0] == ' ' ? 0 : suffix[0];
  }
}

char* NumberFormat::FormatValue(char* buffer, std::size_t size, double value, int mode,
                                int flags) const {
  if (size == 0) return buffer;
  constexpr int kKeepZerosCompact = kFormatKeepZeros | kFormatCompactExponent;
  // The flag comes before mode, so even mode 0 writes the E form once the reference value was out
  // of range.
  if (outOfSuffixRange) {
    FormatNumber(buffer, size, value, digits, 'E', flags | kKeepZerosCompact);
  } else if (mode & (kFormatValueScaled | kFormatValueScaledNoSuffix)) {
    // kFormatNoSuffix keeps FormatNumber from choosing a second scale on top of the common one.
    // With a reference of 5e6, 3 digits, mode 1 and flags 0, 2.5e6 becomes "2.500" here and
    // "2.500M" below.
    FormatNumber(buffer, size, value * scaleFactor, digits, kind,
                 flags | kKeepZerosCompact | kFormatNoSuffix);
    if (!(mode & kFormatValueScaledNoSuffix) && suffixLetter != 0) {
      char letter[2] = {static_cast<char>(suffixLetter), '\0'};
      const char* suffix = (flags == 2 && suffixLetter == 'M') ? "MEG" : letter;
      if (std::strlen(buffer) + std::strlen(suffix) < size) std::strcat(buffer, suffix);
    }
  } else {
    FormatNumber(buffer, size, value, digits, kind, flags | kKeepZerosCompact);
  }
  // Removes the blank that the engineering form appends as the unit suffix, and the leading one of
  // kFormatSignBlank.
  TrimBlanks(buffer);
  return buffer;
}

std::string NumberFormat::Describe() const {
  const char* name = kind == 'E' ? "Scientific"
                     : kind == 'F' ? "Decimal"
                     : kind == 'G' ? "Default"
                                   : "Engineering";
  return std::to_string(digits) + " Digit " + name;
}

}  // namespace qv
