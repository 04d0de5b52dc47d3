#pragma once
// Number text in SPICE notation. Every number the user types or a circuit or model text
// holds is read by ParseNumber (scale suffixes f p n u m K MEG G T, "4K7" decimals, unit
// letters after the number), and every number shown is written by FormatNumber
// (scientific, fixed, general or engineering with a scale suffix). The small number-text
// helpers and the program's pseudo-random generator live here as well.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// One row of the scale suffixes: the factor, the suffix written and the alternative
// (single-letter) suffix.
struct ScaleSuffix {
  double factor;
  const char* suffix;
  const char* alternative;
};

inline constexpr int kScaleSuffixCount = 10;
inline constexpr int kUnitSuffixRow = 5;  // factor 1, suffix one blank
extern const ScaleSuffix ScaleSuffixTable[kScaleSuffixCount];

// FormatNumber flags.
inline constexpr int kFormatCommasOrShortSuffix = 0x01;  // F: thousands commas; eng: "M" not "MEG"
inline constexpr int kFormatKeepZeros = 0x04;            // engineering: keep trailing zeros
inline constexpr int kFormatSignBlank = 0x08;            // blank before non-negative values
inline constexpr int kFormatCompactExponent = 0x10;      // 1.5E+003 -> 1.5E3
inline constexpr int kFormatNoSuffix = 0x20;             // engineering without scale suffix

// Module state: the cycle-unit flag of the last ParseNumber and the random generator.
struct NumberTextState {
  int g_parsedCycleUnit = 0;          // 1 when the last number was followed by C or c
  std::uint32_t g_randomSeed = 1;
  std::uint32_t lastSeedTick = 0;     // tick count last used by SeedRandom
  std::uint32_t seedRepeatCount = 1;  // SeedRandom calls within one tick
};
// Test seam.
NumberTextState& NumberTextGlobals();

// Reads a number in SPICE notation. Sets *error (when given) to 1 when the text holds no
// number or an exponent above 300 (result 0), or when something other than unit letters
// and blanks follows the number (the value is still returned); otherwise to 0.
// A null text gives 0 with no error.
double ParseNumber(const char* text, int* error = nullptr);

// ParseNumber without an error out, then ClampToInt.
int ParseInt(const char* text);

// The scale suffix at text: "MEG" in any case gives 1e6 and 3; otherwise the first
// character matched without case against each row's suffix (so m and M are milli and a
// blank is the unit row) gives that row's factor and 1; else factor 1 and 0.
int ParseScaleSuffix(double* factor, const char* text);

// The suffix to show a value with: *factor is what the value is multiplied by before
// it is written (1e3 for "m"). Flag 1 picks the single-letter alternative ("M").
const char* ChooseScaleSuffix(double* factor, int flags, double value, int precision);

// Writes value into buffer (size bytes, size > 0). kind: 'E'/'e' scientific, 'G'/'g'
// general, 'F'/'f' fixed, anything else engineering with a scale suffix. A text that did
// not fit ends in '#'. Returns buffer.
char* FormatNumber(char* buffer, std::size_t size, double value, int precision, int kind,
                   int flags);

// Exponent shortening in place: CompactExponent turns 1.5E+003 into 1.5E3.
void CompactExponentOnce(char* text);
void CompactExponent(char* text);

// Removes leading zeros, trailing decimal zeros and a bare point (0.50 -> .5), keeping
// an exponent part.
void TrimNumberText(char* text);

// Inserts commas between groups of three digits before the point, as far as the buffer
// of size bytes allows.
void InsertThousandsCommas(char* text, std::size_t size);

// Saturating conversions; the fractional part is truncated and NaN gives 0.
int ClampToInt(double value);
unsigned ClampToUnsigned(double value);

// The program's linear congruential generator with one global seed.
std::uint32_t SetRandomSeed(std::uint32_t seed);  // returns the previous seed
std::uint32_t SeedRandom(std::int64_t seed);      // seed <= 0: from the tick count
double NextRandom();                              // in [0, 1], both ends possible
int NextRandomInt();                              // in [0, 32767]

}  // namespace qv
