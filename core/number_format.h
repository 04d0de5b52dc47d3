#pragma once
// Number display formats: the user's choice of how a family of numbers is shown, kept as
// a short specifier text ("3", "4E", "5F", "6G") that circuit and settings files store.
// The digits are 0..16; the letter picks scientific (E), decimal (F) or the library's
// general form (G); no letter means engineering with a SPICE scale suffix. Plot axes
// choose one common scale for all labels with ChooseScale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr int kNumberFormatMaxDigits = 16;

// FormatValue modes.
inline constexpr int kFormatValueScaled = 1;          // common scale with its suffix letter
inline constexpr int kFormatValueScaledNoSuffix = 2;  // common scale, no suffix letter

struct NumberFormat {
  char specifier[10] = "3";     // at most 9 characters
  std::int16_t digits = 3;      // 0..16
  int kind = 0;                 // 'E', 'F', 'G' or 0 for engineering
  int outOfSuffixRange = 0;     // reference value beyond the suffixes' range
  double scaleFactor = 1;       // common factor chosen by ChooseScale
  int suffixLetter = 0;         // 'f' ... 'T' of that factor, 0 for none

  // Copies at most 9 characters into the specifier and parses it; returns whether the
  // specifier was normalised into a different text.
  bool SetSpec(std::string_view text);
  // Normalises the specifier and decodes digits and kind; returns whether the text
  // changed.
  bool Parse();
  // Chooses the common factor and suffix letter for a reference value (normally an
  // axis's largest magnitude).
  void ChooseScale(double value);
  // Writes a value with this format; mode 0 formats it on its own, the scaled modes use
  // the factor of ChooseScale. Returns buffer.
  char* FormatValue(char* buffer, std::size_t size, double value, int mode, int flags) const;
  // "%d Digit %s": 4E -> "4 Digit Scientific".
  std::string Describe() const;
};

}  // namespace qv
