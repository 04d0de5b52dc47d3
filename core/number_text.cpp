/*
 * Converts between numbers and SPICE-style text, and runs a small random generator. Reading goes
 * from ParseNumber through ParseScaleSuffix and ConvertNumber; writing goes from FormatNumber to
 * printf forms or to FormatEngineering, which asks ChooseScaleSuffix for a scale. Both directions
 * use ScaleSuffixTable, one searching it in order and the other computing a row index, so its
 * order matters to both. The cycle-unit flag and the generator's seed share one global state that
 * is changed without locking.
 */
#include "core/number_text.h"

#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/char_class.h"
#include "core/state_registry.h"

namespace qv {
namespace {

NumberTextState g_numberText;

// Puts the seed back to 1 as well, so the random sequence starts over after a reset.
void ResetNumberText() { g_numberText = NumberTextState{}; }
const bool g_registered = RegisterStateReset(&ResetNumberText);

bool IsDigit(char c) { return IsInClass(c, kClassDigit); }
bool IsUnitChar(char c) { return IsInClass(c, kClassIdentStart); }  // letters and '_'

// Text to double over [first, last), the way the C library reads it; a leading '+' is
// allowed. Values outside the double range read as strtod reads them (0 or infinity).
double ConvertNumber(const char* first, const char* last) {
  // std::from_chars accepts a leading '-' but not a '+'.
  if (first < last && *first == '+') ++first;
  double value = 0;
  auto result = std::from_chars(first, last, value);
  // std::from_chars leaves value unchanged when the result is out of range, so without this branch
  // such a text would read as 0 even when it is huge.
  if (result.ec == std::errc::result_out_of_range) {
    return std::strtod(std::string(first, last).c_str(), nullptr);
  }
  return value;
}

// Digits of an exponent, saturating so that a long run of digits cannot overflow.
long ReadExponentDigits(const char*& p) {
  long exponent = 0;
  while (IsDigit(*p)) {
    // The value stops growing at 9999999 at most, which fits a 32-bit long; p still moves past the
    // remaining digits.
    if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
    ++p;
  }
  return exponent;
}

}  // namespace

// Rows rise by a factor of 1000, so a row's index is its power of ten divided by 3, plus
// kUnitSuffixRow. The milli row stands before the MEG row, which is why a lone M reads as milli.
const ScaleSuffix ScaleSuffixTable[kScaleSuffixCount] = {
    {1e-15, "f", "f"}, {1e-12, "p", "p"}, {1e-9, "n", "n"},   {1e-6, "u", "u"},
    {1e-3, "m", "m"},  {1, " ", " "},     {1e3, "K", "K"},    {1e6, "MEG", "M"},
    {1e9, "G", "G"},   {1e12, "T", "T"},
};

NumberTextState& NumberTextGlobals() {
  (void)g_registered;
  return g_numberText;
}

int ParseScaleSuffix(double* factor, const char* text) {
  if (UpperChar(text[0]) == 'M' && UpperChar(text[1]) == 'E' && UpperChar(text[2]) == 'G') {
    *factor = 1e6;
    return 3;
  }
  for (const ScaleSuffix& row : ScaleSuffixTable) {
    if (text[0] != '\0' && UpperChar(text[0]) == UpperChar(row.suffix[0])) {
      *factor = row.factor;
      return 1;
    }
  }
  *factor = 1;
  return 0;
}

double ParseNumber(const char* text, int* error) {
  int localError = 0;
  int& failed = error ? *error : localError;
  failed = 0;
  // Cleared on each call, even for a null text, so a caller has to read the flag before the next
  // number is parsed.
  g_numberText.g_parsedCycleUnit = 0;
  if (!text) return 0;

  const char* p = text;
  while (*p == ' ') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int mantissaDigits = 0;
  while (IsDigit(*p)) ++p, ++mantissaDigits;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, ++mantissaDigits;
  }
  // Digits on either side of the point are enough: ".5" and "5." are numbers, "." is not.
  if (mantissaDigits == 0) {
    failed = 1;
    return 0;
  }
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    // Without a digit the e is no exponent and p stays on it, so "5e" reads as 5 with e as a unit
    // letter.
    if (IsDigit(*q)) {
      long exponent = ReadExponentDigits(q);
      // Only positive exponents are limited; a large negative one goes on to ConvertNumber and
      // reads as 0.
      if (!negative && exponent > 300) {
        failed = 1;
        return 0;
      }
      p = q;
    }
  }
  double value = ConvertNumber(start, p);

  // Scale factor: R and V (upper case only) mark the decimal point of "2R2" or "3V3".
  double factor = 1;
  const char* suffixAt = p;
  int suffixLength = 0;
  if (*p == 'R' || *p == 'V') suffixLength = 1;
  else if (*p != '\0') suffixLength = ParseScaleSuffix(&factor, p);
  p += suffixLength;

  // Digits after the suffix are decimals: 4K7 is 4.7K.
  constexpr std::ptrdiff_t kDecimalSuffixLimit = 100;
  // Fewer than 100 characters before the suffix leave room in joined for them, the point and over
  // 60 decimals; further decimals are skipped. "4K7" is joined to "4.7" and then multiplied by
  // 1000. In "4.5K7" the second point ends the conversion, giving 4500.
  if (suffixLength > 0 && IsDigit(*p) && suffixAt - text < kDecimalSuffixLimit) {
    char joined[kDecimalSuffixLimit + 64];
    std::size_t length = static_cast<std::size_t>(suffixAt - start);
    std::memcpy(joined, start, length);
    joined[length++] = '.';
    while (IsDigit(*p)) {
      if (length < sizeof joined) joined[length++] = *p;
      ++p;
    }
    value = ConvertNumber(joined, joined + length);
  }

  // Looks only at the character right after the suffix and its decimals; the loop below then skips
  // it with the other unit letters.
  if (*p == 'C' || *p == 'c') g_numberText.g_parsedCycleUnit = 1;
  while (IsUnitChar(*p)) ++p;
  while (*p == ' ') ++p;
  if (*p != '\0') failed = 1;
  return value * factor;
}

int ParseInt(const char* text) { return ClampToInt(ParseNumber(text)); }

const char* ChooseScaleSuffix(double* factor, int flags, double value, int precision) {
  double magnitude = std::fabs(value);
  int row = kUnitSuffixRow;
  // log10 has no usable result for zero, infinity or NaN, so these keep the unit row.
  if (magnitude != 0 && std::isfinite(magnitude)) {
    int e = static_cast<int>(std::floor(std::log10(magnitude)));
    if (e + precision >= -18 && e <= 16) {
      // Integer division rounds toward zero, so negative powers that are no multiple of 3 are
      // moved down first. For 0.047, e is -2, becomes -5 and gives row 4, which shows 47 m;
      // without this step it would stay in the unit row.
      if (e % 3 != 0 && magnitude < 1) e -= 3;
      row = e / 3 + kUnitSuffixRow;
      if (row < 0) row = 0;
      if (row > kScaleSuffixCount - 1) row = kScaleSuffixCount - 1;
    }
  }
  const ScaleSuffix& chosen = ScaleSuffixTable[row];
  *factor = 1 / chosen.factor;
  return (flags & kFormatCommasOrShortSuffix) ? chosen.alternative : chosen.suffix;
}

void CompactExponentOnce(char* text) {
  char* e = std::strpbrk(text, "eE");
  if (!e) return;
  char* p = e + 1;
  if (p[0] == '+' && p[1] == '0') std::memmove(p, p + 2, std::strlen(p + 2) + 1);
  else if (p[0] == '+') std::memmove(p, p + 1, std::strlen(p + 1) + 1);
  else if (p[0] == '-' && p[1] == '0') std::memmove(p + 1, p + 2, std::strlen(p + 2) + 1);
}

void CompactExponent(char* text) {
  CompactExponentOnce(text);
  // The second pass matters for three-digit negative exponents: E-005 becomes E-05, then E-5.
  CompactExponentOnce(text);
  // A three-digit exponent keeps one leading zero after the two passes (E+005 -> E05);
  // drop it, but never the only digit, so E+00 and E+000 both end as E0.
  char* e = std::strpbrk(text, "eE");
  if (e && e[1] == '0' && IsDigit(e[2])) std::memmove(e + 1, e + 2, std::strlen(e + 2) + 1);
}

void TrimNumberText(char* text) {
  char* exponentAt = std::strpbrk(text, "eE");
  // The exponent is copied before the text is cut, since the moves below overwrite its place.
  std::string exponent = exponentAt ? std::string(exponentAt) : std::string();
  if (exponentAt) *exponentAt = '\0';
  char* mantissa = text[0] == '-' ? text + 1 : text;
  std::size_t zeros = 0;
  while (mantissa[zeros] == '0' && mantissa[zeros + 1] != '\0') ++zeros;
  std::memmove(mantissa, mantissa + zeros, std::strlen(mantissa + zeros) + 1);
  // Zeros are cut from the end only behind a point, so "100" keeps its value.
  if (std::strchr(mantissa, '.')) {
    std::size_t length = std::strlen(mantissa);
    while (length > 0 && mantissa[length - 1] == '0') mantissa[--length] = '\0';
    if (length > 0 && mantissa[length - 1] == '.') mantissa[--length] = '\0';
  }
  // "0.00" has lost all its characters by now. An empty text grows to "0" here, so its buffer must
  // hold two bytes.
  if (mantissa[0] == '\0') std::strcpy(mantissa, "0");
  std::strcat(text, exponent.c_str());
}

void InsertThousandsCommas(char* text, std::size_t size) {
  std::size_t length = std::strlen(text);
  const char* point = std::strchr(text, '.');
  std::size_t position = point ? static_cast<std::size_t>(point - text) : length;
  // Works from the right: "1234567.8" becomes "1234,567.8", then "1,234,567.8". The digit test
  // stops at a minus sign, so "-123456" does not get a comma behind its sign.
  while (position > 3 && IsDigit(text[position - 4]) && length + 2 < size) {
    char* at = text + position - 3;
    std::memmove(at + 1, at, std::strlen(at) + 1);
    *at = ',';
    ++length;
    position -= 3;
  }
}

namespace {

// Marks a text that did not fit its buffer by making its last character '#'.
void MarkOverflow(char* text) {
  std::size_t length = std::strlen(text);
  if (length > 0) text[length - 1] = '#';
}

// True when snprintf's result n fit a buffer of size bytes.
bool Fitted(int n, std::size_t size) { return n >= 0 && static_cast<std::size_t>(n) < size; }

// The engineering form: a mantissa with a scale suffix.
bool FormatEngineering(char* out, std::size_t size, double magnitude, int precision,
                       int flags) {
  double factor = 1;
  const char* suffix = "";
  if (!(flags & kFormatNoSuffix)) suffix = ChooseScaleSuffix(&factor, flags, magnitude, precision);
  if (factor == 1 && magnitude != 0 && (magnitude < 1e-15 || magnitude >= 1e15)) {
    return Fitted(std::snprintf(out, size, "%1.*E", precision, magnitude), size);
  }
  // printf takes a negative precision as 6 decimals; the padding below needs the same number.
  int decimals = precision < 0 ? 6 : precision;
  bool fits = Fitted(std::snprintf(out, size, "%.*f", decimals, magnitude * factor), size);
  // A nonzero value must not show as zero: with precision 3, 1e-19 scaled to femto prints "0.000"
  // and is rewritten as "1.000E-19".
  bool roundedToZero = magnitude != 0 && std::strtod(out, nullptr) == 0;
  if (roundedToZero) {
    fits = Fitted(std::snprintf(out, size, "%.*E", decimals, magnitude), size);
    suffix = "";
  } else if (flags & kFormatKeepZeros) {
    std::size_t length = std::strlen(out);
    const char* point = std::strchr(out, '.');
    // With 0 decimals printf writes no point, so one is added and 5000 shows as "5.K".
    if (!point && length + 1 < size) {
      out[length++] = '.';
      out[length] = '\0';
      point = out + length - 1;
    }
    if (point) {
      while (static_cast<int>(length - (point - out) - 1) < decimals && length + 1 < size) {
        out[length++] = '0';
        out[length] = '\0';
      }
    }
  } else if (std::strchr(out, '.')) {
    std::size_t length = std::strlen(out);
    while (out[length - 1] == '0') out[--length] = '\0';
    if (out[length - 1] == '.') out[--length] = '\0';
  }
  std::size_t length = std::strlen(out);
  if (length + std::strlen(suffix) < size) std::strcat(out, suffix);
  return fits;
}

}  // namespace

char* FormatNumber(char* buffer, std::size_t size, double value, int precision, int kind,
                   int flags) {
  if (size == 0) return buffer;
  char* out = buffer;
  std::size_t room = size;
  double magnitude = value;
  if ((flags & kFormatSignBlank) || value < 0) {
    // The sign is written apart from the digits, so the code below formats a magnitude into one
    // byte less. With a size of 1 the next line overwrites it and the text is empty.
    buffer[0] = value < 0 ? '-' : ' ';
    buffer[size > 1 ? 1 : 0] = '\0';
    if (size < 2) return buffer;
    out = buffer + 1;
    room = size - 1;
    magnitude = std::fabs(value);
  }
  bool fits = true;
  switch (kind) {
    case 'E':
    case 'e':
      fits = Fitted(std::snprintf(out, room, "%1.*E", precision, magnitude), room);
      break;
    case 'G':
    case 'g':
      fits = Fitted(std::snprintf(out, room, "%.*G", precision, magnitude), room);
      break;
    case 'F':
    case 'f':
      fits = Fitted(std::snprintf(out, room, "%.*f", precision, magnitude), room);
      if (flags & kFormatCommasOrShortSuffix) InsertThousandsCommas(out, room);
      break;
    default:
      fits = FormatEngineering(out, room, magnitude, precision, flags);
      break;
  }
  if (flags & kFormatCompactExponent) CompactExponent(out);
  // Marking comes after shortening so that '#' ends up last. With room for 7 bytes, "1.5E+03" is
  // cut to "1.5E+0", shortened to "1.5E" and marked "1.5#".
  if (!fits) MarkOverflow(out);
  return buffer;
}

int ClampToInt(double value) {
  // The tests come before the cast because converting NaN or an out-of-range double to int is
  // undefined.
  if (std::isnan(value)) return 0;
  if (value > 2147483647.0) return 2147483647;
  if (value < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

unsigned ClampToUnsigned(double value) {
  if (std::isnan(value) || value < 0) return 0;
  if (value > 4294967295.0) return 4294967295u;
  return static_cast<unsigned>(value);
}

std::uint32_t SetRandomSeed(std::uint32_t seed) {
  std::uint32_t previous = g_numberText.g_randomSeed;
  g_numberText.g_randomSeed = seed;
  return previous;
}

std::uint32_t SeedRandom(std::int64_t seed) {
  std::uint32_t previous = g_numberText.g_randomSeed;
  if (seed > 0) {
    // Keeps the low 32 bits of the seed and leaves the tick bookkeeping alone.
    g_numberText.g_randomSeed = static_cast<std::uint32_t>(seed);
    return previous;
  }
  // Seed from the millisecond tick count; two calls within one tick still differ.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  std::uint32_t tick = static_cast<std::uint32_t>(ms.count());
  std::uint32_t mixed;
  if (tick == g_numberText.lastSeedTick) {
    ++g_numberText.seedRepeatCount;
    // The divisor grows with each repeat in the same tick: 2, then 3, and so on.
    mixed = ~tick / g_numberText.seedRepeatCount;
  } else {
    g_numberText.seedRepeatCount = 1;
    mixed = (tick & 1) ? tick << 16 : tick;
  }
  // Swaps the 16-bit halves. The even tick 0x00012346 gives 0x23460001; the odd tick 0x00012345
  // was shifted first and gives 0x00002345.
  g_numberText.g_randomSeed = (mixed << 16) | (mixed >> 16);
  g_numberText.lastSeedTick = tick;
  return previous;
}

int NextRandomInt() {
  // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From seed 1 the new seed
  // is 2745024, and its bits 16 to 30 give 41.
  g_numberText.g_randomSeed = g_numberText.g_randomSeed * 214013u + 2531011u;
  return static_cast<int>((g_numberText.g_randomSeed >> 16) & 0x7FFF);
}

double NextRandom() { return NextRandomInt() / 32767.0; }

}  // namespace qv
