/*
 * Checks the conversion between numbers and their text in both directions, mostly with tables of
 * cases. Parsing rows go through ParseNumber, which returns a value, an error flag and, in shared
 * state, a cycle-unit mark; formatting rows go through FormatNumber into a fixed buffer. Smaller
 * tables edit text in place, clamp doubles to integers and pick scale factors, and one test feeds
 * formatted text back through the parser. The random-number tests change a seed held in the same
 * shared state, so their fixture resets it after each test.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "core/state_registry.h"

namespace qv {
namespace {

// With error 1 the value is still the part read before the fault, if there was one: "3,5" expects
// 3 and error 1, "abc" expects 0 and error 1.
struct ParseCase {
  const char* text;
  double value;
  int error;
  int cycleUnit = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing row is shown as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseNumberTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsValueAndError) {
  const ParseCase& c = GetParam();
  // No row expects -1, so a parse that leaves the flag unwritten fails its row.
  int error = -1;
  double value = ParseNumber(c.text, &error);
  EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
  EXPECT_EQ(error, c.error) << '"' << c.text << '"';
  // Read straight after the call, because the next parse overwrites this shared mark.
  EXPECT_EQ(NumberTextGlobals().g_parsedCycleUnit, c.cycleUnit) << '"' << c.text << '"';
}

// Case is ignored in suffixes, so M is milli just like m, and mega needs the three letters MEG: 1M
// reads as 0.001 but 1MEG as 1000000.
INSTANTIATE_TEST_SUITE_P(
    Suffixes, ParseNumberTest,
    testing::Values(
        ParseCase{"1f", 1e-15, 0}, ParseCase{"1p", 1e-12, 0}, ParseCase{"1n", 1e-9, 0},
        ParseCase{"1u", 1e-6, 0}, ParseCase{"1m", 1e-3, 0}, ParseCase{"1M", 1e-3, 0},
        ParseCase{"10K", 1e4, 0}, ParseCase{"10k", 1e4, 0}, ParseCase{"1MEG", 1e6, 0},
        ParseCase{"1meg", 1e6, 0}, ParseCase{"1Meg", 1e6, 0}, ParseCase{"2G", 2e9, 0},
        ParseCase{"2g", 2e9, 0}, ParseCase{"3T", 3e12, 0}, ParseCase{"3t", 3e12, 0},
        ParseCase{"1F", 1e-15, 0}, ParseCase{"7P", 7e-12, 0}, ParseCase{"5N", 5e-9, 0}));

// Digits after a suffix are decimals of the number before it: 4K7 is 4.7 * 1000 = 4700. R and V
// can take the place of the decimal point with a factor of 1. Letters left over after the suffix
// are passed over as a unit, so 1Mohm is still milli.
INSTANTIATE_TEST_SUITE_P(
    SuffixDecimalsAndUnits, ParseNumberTest,
    testing::Values(
        ParseCase{"4K7", 4700, 0}, ParseCase{"2R2", 2.2, 0}, ParseCase{"3V3", 3.3, 0},
        ParseCase{"1MEG5", 1.5e6, 0}, ParseCase{"4u7F", 4.7e-6, 0}, ParseCase{"-4K7", -4700, 0},
        ParseCase{"5r", 5, 0}, ParseCase{"10uF", 1e-5, 0}, ParseCase{"100pF", 1e-10, 0},
        ParseCase{"1kohm", 1000, 0}, ParseCase{"1MEGohm", 1e6, 0}, ParseCase{"1Mohm", 1e-3, 0},
        ParseCase{"3 V", 3, 0}, ParseCase{"  3", 3, 0}, ParseCase{"3  ", 3, 0},
        ParseCase{"5Hz", 5, 0}, ParseCase{"2_volts", 2, 0}, ParseCase{"10V", 10, 0}));

// An exponent and a suffix multiply, so 1e3k is 1000 * 1000 = 1e6. An exponent letter with no
// digits after it does no harm (1e is 1), and an exponent too small for a double gives 0 without
// an error.
INSTANTIATE_TEST_SUITE_P(
    PlainNumbers, ParseNumberTest,
    testing::Values(
        ParseCase{"0", 0, 0}, ParseCase{"+5", 5, 0}, ParseCase{"-5", -5, 0},
        ParseCase{".5", 0.5, 0}, ParseCase{"5.", 5, 0}, ParseCase{"5.5", 5.5, 0},
        ParseCase{"1e3", 1e3, 0}, ParseCase{"1E+3", 1e3, 0}, ParseCase{"2.5e-3", 2.5e-3, 0},
        ParseCase{"1e300", 1e300, 0}, ParseCase{"1e-400", 0, 0}, ParseCase{"1e3k", 1e6, 0},
        ParseCase{"1e", 1, 0}));

// 1e301 is refused outright while 1e300 still passes. A lower-case r is no decimal point, so 2r2
// stops after the 2, unlike 2R2. Leading spaces are skipped but a leading tab is not.
INSTANTIATE_TEST_SUITE_P(
    BadTexts, ParseNumberTest,
    testing::Values(
        ParseCase{"", 0, 1}, ParseCase{"   ", 0, 1}, ParseCase{"abc", 0, 1},
        ParseCase{"-", 0, 1}, ParseCase{".", 0, 1}, ParseCase{"K5", 0, 1},
        ParseCase{"1e301", 0, 1}, ParseCase{"1e+999999999999", 0, 1},
        ParseCase{"3,", 3, 1}, ParseCase{"3,5", 3, 1}, ParseCase{"1k 2", 1000, 1},
        ParseCase{"2r2", 2, 1}, ParseCase{"1.5.5", 1.5, 1}, ParseCase{"\t3", 0, 1}));

// The c may follow a scale suffix (4Kc) or begin a longer word (10clk). The last row expects 0
// right after rows that set the mark, so a parse has to clear what an earlier one left.
INSTANTIATE_TEST_SUITE_P(
    CycleUnit, ParseNumberTest,
    testing::Values(ParseCase{"10c", 10, 0, 1}, ParseCase{"10C", 10, 0, 1},
                    ParseCase{"4Kc", 4000, 0, 1}, ParseCase{"10clk", 10, 0, 1},
                    ParseCase{"10", 10, 0, 0}));

TEST(ParseNumber, NullTextIsZeroWithoutError) {
  // Starts at a value other than 0 to show that the call writes the flag even for null text. The
  // last check leaves the error pointer out altogether.
  int error = 7;
  EXPECT_EQ(ParseNumber(nullptr, &error), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ParseNumber(nullptr), 0);
}

TEST(ParseNumber, LongMantissaBeforeSuffixStillReads) {
  // Beyond the first 100 characters, digits after a suffix are no longer decimals.
  std::string longText = std::string(120, '0') + "1K5";
  // Behind 120 zeros the K still scales the 1 to 1000, but the 5 becomes trailing text and raises
  // the error. Behind 50 zeros it is a decimal again: 1.5 * 1000 = 1500.
  int error = 0;
  EXPECT_DOUBLE_EQ(ParseNumber(longText.c_str(), &error), 1000);
  EXPECT_EQ(error, 1);
  std::string shortText = std::string(50, '0') + "1K5";
  EXPECT_DOUBLE_EQ(ParseNumber(shortText.c_str(), &error), 1500);
  EXPECT_EQ(error, 0);
}

// A 1 with 400 zeros exceeds the largest double, about 1.8e308, and comes back as infinity with
// error 0. The exponent form 1e301 is treated differently: it gives 0 and error 1.
TEST(ParseNumber, HugeMantissaOverflowsLikeTheCLibrary) {
  std::string text = "1" + std::string(400, '0');
  int error = 0;
  EXPECT_TRUE(std::isinf(ParseNumber(text.c_str(), &error)));
  EXPECT_EQ(error, 0);
}

TEST(ParseNumber, IntAndSuffixHelpers) {
  EXPECT_EQ(ParseInt("4K7"), 4700);
  // Out of range clamps to the largest int, and a fraction is cut toward zero, so -3.9 gives -3
  // and not -4.
  EXPECT_EQ(ParseInt("1e20"), 2147483647);
  EXPECT_EQ(ParseInt("-3.9"), -3);
  double factor = 0;
  // The result is the number of characters used up. "Me" is not the whole MEG, so just the M
  // counts, as milli. A space uses one character and puts the factor back to 1, while an unknown
  // letter uses none.
  EXPECT_EQ(ParseScaleSuffix(&factor, "mEg"), 3);
  EXPECT_EQ(factor, 1e6);
  EXPECT_EQ(ParseScaleSuffix(&factor, "Me"), 1);
  EXPECT_EQ(factor, 1e-3);
  EXPECT_EQ(ParseScaleSuffix(&factor, " x"), 1);
  EXPECT_EQ(factor, 1);
  EXPECT_EQ(ParseScaleSuffix(&factor, "x"), 0);
  EXPECT_EQ(factor, 1);
  EXPECT_EQ(ParseScaleSuffix(&factor, ""), 0);
}

// ---- Formatting ----

struct FormatCase {
  double value;
  int precision;
  // 0 asks for engineering text with a scale suffix; E, F and G, in either case, ask for
  // scientific, fixed and general text. An unknown letter such as 'x' is treated like 0.
  int kind;
  // Bits that can be combined. 1 writes M instead of MEG, or adds commas in fixed text; 4 keeps
  // trailing zeros in engineering text; 8 puts a space where a minus sign would stand; 0x10
  // shortens the exponent; 0x20 leaves the suffix out.
  int flags;
  const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }

class FormatNumberTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, WritesText) {
  const FormatCase& c = GetParam();
  char buffer[64];
  FormatNumber(buffer, sizeof buffer, c.value, c.precision, c.kind, c.flags);
  EXPECT_STREQ(buffer, c.text) << c.value << " p" << c.precision << " kind " << c.kind
                               << " flags " << c.flags;
}

// An unscaled value still carries a space in the suffix position, so 5 becomes "5 "; flag 0x20
// drops that space too. Past the last suffix the number itself grows: 5e15 is written as 5000T.
INSTANTIATE_TEST_SUITE_P(
    Engineering, FormatNumberTest,
    testing::Values(
        FormatCase{4700, 3, 0, 0, "4.7K"}, FormatCase{4700, 3, 0, 4, "4.700K"},
        FormatCase{1e6, 3, 0, 1, "1M"}, FormatCase{1e6, 3, 0, 0, "1MEG"},
        FormatCase{5, 3, 0, 0, "5 "}, FormatCase{0, 3, 0, 0, "0 "},
        FormatCase{0.5, 3, 0, 0, "500m"}, FormatCase{0.0005, 3, 0, 0, "500u"},
        FormatCase{5e15, 3, 0, 0, "5000T"}, FormatCase{1e-15, 3, 0, 0, "1f"},
        FormatCase{2.2e-12, 3, 0, 0, "2.2p"}, FormatCase{3.3e-9, 3, 0, 0, "3.3n"},
        FormatCase{2e9, 3, 0, 0, "2G"}, FormatCase{-4700, 3, 0, 0, "-4.7K"},
        FormatCase{4700, 3, 0, 8, " 4.7K"}, FormatCase{-4700, 3, 0, 8, "-4.7K"},
        FormatCase{123.456, 2, 0, 0, "123.46 "}, FormatCase{4700, 3, 0, 0x20, "4700"},
        FormatCase{0.015, 3, 0, 0x24, "0.015"}, FormatCase{1e6, 3, 'x', 0, "1MEG"}));

// Very small or large magnitudes switch to scientific text, which keeps its trailing zeros without
// flag 4. Without a suffix (0x20) 2e15 also needs an exponent, while 1.234e5 is written out in
// full.
INSTANTIATE_TEST_SUITE_P(
    EngineeringExponentForms, FormatNumberTest,
    testing::Values(
        FormatCase{-1e-20, 3, 0, 0, "-1.000E-20"}, FormatCase{2e20, 3, 0, 0x10, "2.000E20"},
        FormatCase{1e-20, 3, 0, 0x10, "1.000E-20"}, FormatCase{2e15, 3, 0, 0x30, "2.000E15"},
        FormatCase{1.234e5, 2, 0, 0x34, "123400.00"}, FormatCase{1.234e5, 2, 0, 0x30, "123400"}));

// Commas go into the integer part alone, counted from the decimal point: 1234567.891 with two
// decimals gives 1,234,567.89. Fixed text keeps its trailing zeros without flag 4, as 2.500 shows.
INSTANTIATE_TEST_SUITE_P(
    ScientificFixedGeneral, FormatNumberTest,
    testing::Values(
        FormatCase{1500, 1, 'E', 0x10, "1.5E3"}, FormatCase{2e-5, 0, 'e', 0x10, "2E-5"},
        FormatCase{1, 2, 'E', 0x10, "1.00E0"}, FormatCase{1234567.891, 2, 'F', 1, "1,234,567.89"},
        FormatCase{-1234.5, 1, 'f', 1, "-1,234.5"}, FormatCase{999, 0, 'F', 1, "999"},
        FormatCase{0.000123, 3, 'G', 0, "0.000123"}, FormatCase{1.5e10, 3, 'g', 0x10, "1.5E10"},
        FormatCase{2.5, 3, 'F', 8, " 2.500"}));

TEST(FormatNumber, EngineeringMatchesTheScaleSuffixSelection) {
  // The engineering text read back with ParseNumber is the value to its precision.
  const double values[] = {1.23e-14, 4.56e-11, 7.89e-8, 1.5e-5, 3.3e-2, 0.47, 8.2, 47e3,
                           2.2e6,    3.9e9,    6.8e12,  -1e-3,  -22e3};
  for (double v : values) {
    char buffer[40];
    // Flag 1 must stay off here. It would write 2.2e6 as 2.2M, which ParseNumber reads as 2.2
    // milli.
    FormatNumber(buffer, sizeof buffer, v, 6, 0, 0);
    EXPECT_NEAR(ParseNumber(buffer), v, std::fabs(v) * 1e-6) << buffer;
  }
}

TEST(FormatNumber, MarksTextsThatDoNotFit) {
  char buffer[6];
  // Six bytes hold five characters and the terminator. Text that is too long keeps its first four
  // characters and ends in #, so 123456789.00 becomes 1234#.
  FormatNumber(buffer, sizeof buffer, 123456789.0, 2, 'F', 0);
  EXPECT_STREQ(buffer, "1234#");
  FormatNumber(buffer, sizeof buffer, 1.5e-20, 6, 'E', 0);
  EXPECT_EQ(std::strlen(buffer), 5u);
  EXPECT_EQ(buffer[4], '#');
  // With the sign the magnitude gets one byte less.
  FormatNumber(buffer, sizeof buffer, -123456.0, 0, 'F', 0);
  EXPECT_STREQ(buffer, "-123#");
  // One byte has room for the terminator alone, so neither the sign nor the # mark is written.
  char tiny[1];
  FormatNumber(tiny, sizeof tiny, -5, 3, 0, 0);
  EXPECT_STREQ(tiny, "");
}

TEST(FormatNumber, DropsASuffixThatDoesNotFit) {
  char buffer[6];
  FormatNumber(buffer, sizeof buffer, 1234e6, 1, 0, 0);  // 1.234G needs 7 bytes
  EXPECT_STREQ(buffer, "1.2G");
  // With its terminator 1.5MEG takes 7 bytes. The suffix is dropped whole and without a # mark, so
  // the remaining 1.5 no longer shows its magnitude.
  FormatNumber(buffer, sizeof buffer, 1.5e6, 3, 0, 0);  // "1.5MEG" does not fit
  EXPECT_STREQ(buffer, "1.5");
}

struct ScaleCase {
  double value;
  int flags;
  // The multiplier that brings the value into the range of its suffix, so it is the inverse of the
  // suffix's own worth: 4700 * 1e-3 = 4.7, written with K.
  double factor;
  const char* suffix;
};

TEST(ChooseScaleSuffix, PicksRowsByDecade) {
  // Each range includes its lower end: 1000 already takes K and 999 takes nothing. The sign plays
  // no part. Zero, NaN, infinity and magnitudes as extreme as 1e17 or 1e-25 get factor 1 and a
  // space, while 1e-20 still takes f.
  const ScaleCase cases[] = {
      {0.5, 0, 1e3, "m"},     {0.0005, 0, 1e6, "u"},   {4700, 0, 1e-3, "K"},
      {5e15, 0, 1e-12, "T"},  {1e6, 0, 1e-6, "MEG"},   {1e6, 1, 1e-6, "M"},
      {0, 0, 1, " "},         {1e17, 0, 1, " "},       {1e-30, 0, 1, " "},
      {1e-20, 0, 1e15, "f"},  {-0.002, 0, 1e3, "m"},   {999, 0, 1, " "},
      {1000, 0, 1e-3, "K"},   {1e-25, 0, 1, " "},   {0.001, 0, 1e3, "m"},    {NAN, 0, 1, " "},
      {INFINITY, 0, 1, " "},
  };
  for (const ScaleCase& c : cases) {
    double factor = 0;
    EXPECT_STREQ(ChooseScaleSuffix(&factor, c.flags, c.value, 3), c.suffix) << c.value;
    EXPECT_NEAR(factor, c.factor, c.factor * 1e-12) << c.value;
  }
}

struct TextEditCase {
  const char* in;
  const char* out;
};

TEST(NumberTextEdits, CompactExponent) {
  // The plus sign and the leading zeros go, whether the exponent has two digits or three, but a
  // minus sign and the last digit stay: 1E+000 becomes 1E0.
  const TextEditCase cases[] = {{"1.5E+003", "1.5E3"}, {"2e-005", "2e-5"},  {"1.5E+03", "1.5E3"},
                                {"2e-05", "2e-5"},     {"1E+000", "1E0"},   {"1E+00", "1E0"},
                                {"1E+100", "1E100"},   {"1E-100", "1E-100"}, {"42", "42"}};
  for (const TextEditCase& c : cases) {
    char text[32];
    // The edit works in place and a string literal must not be written to, so each case is copied
    // into an array first.
    std::strcpy(text, c.in);
    CompactExponent(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
  char once[] = "1.5E+003";
  // Takes out the plus and a single zero, so one more zero is left than after CompactExponent.
  CompactExponentOnce(once);
  EXPECT_STREQ(once, "1.5E03");
}

TEST(NumberTextEdits, TrimNumberText) {
  // Zeros are cut at both ends, but at least one digit stays, and the zeros of 100 stay because no
  // decimal point precedes them. With an exponent the mantissa is trimmed and the exponent kept as
  // it is.
  const TextEditCase cases[] = {{"0.50", ".5"},    {"0", "0"},         {"0.0", "0"},
                                {"100", "100"},    {"-0.500", "-.5"},  {"007", "7"},
                                {"1.500E+03", "1.5E+03"}, {"12.", "12"}, {"2.000e-5", "2e-5"}};
  for (const TextEditCase& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    TrimNumberText(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST(NumberTextEdits, InsertThousandsCommas) {
  const TextEditCase cases[] = {{"1234567", "1,234,567"}, {"-123", "-123"}, {"-1234", "-1,234"},
                                {"1234.5678", "1,234.5678"}, {"123", "123"}, {"-123456", "-123,456"}};
  for (const TextEditCase& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    InsertThousandsCommas(text, sizeof text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
  // The text and its terminator fill all 7 bytes and 123,456 needs 8, so the text is left as it
  // was.
  char small[7] = "123456";  // no room for the comma
  InsertThousandsCommas(small, sizeof small);
  EXPECT_STREQ(small, "123456");
}

TEST(NumberConversions, Clamps) {
  EXPECT_EQ(ClampToInt(3e9), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int constant.
  EXPECT_EQ(ClampToInt(-3e9), -2147483647 - 1);
  EXPECT_EQ(ClampToInt(-2.9), -2);
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so these inputs
  // need results of their own: 0 for NaN and the nearest limit for the rest.
  EXPECT_EQ(ClampToInt(NAN), 0);
  EXPECT_EQ(ClampToUnsigned(-1), 0u);
  EXPECT_EQ(ClampToUnsigned(5e9), 4294967295u);
  EXPECT_EQ(ClampToUnsigned(4294967295.5), 4294967295u);
  EXPECT_EQ(ClampToUnsigned(7.9), 7u);
}

// The seed is shared state. The reset keeps one test's seed from reaching the next, which matters
// for the test that expects to find the starting seed 1.
class RandomTest : public testing::Test {
 protected:
  void TearDown() override { ResetAllState(); }
};

TEST_F(RandomTest, FollowsTheLinearCongruentialSequence) {
  SetRandomSeed(1);
  EXPECT_EQ(NextRandomInt(), 41);
  EXPECT_EQ(NextRandomInt(), 18467);
  EXPECT_EQ(NextRandomInt(), 6334);
  // Seeding again restarts the sequence, so NextRandom sees the same first draw, 41, and divides
  // it by 32767.
  SetRandomSeed(1);
  EXPECT_DOUBLE_EQ(NextRandom(), 41 / 32767.0);
}

TEST_F(RandomTest, SeedsReturnThePreviousSeed) {
  EXPECT_EQ(SetRandomSeed(99), 1u);
  EXPECT_EQ(SeedRandom(1234), 99u);
  EXPECT_EQ(NumberTextGlobals().g_randomSeed, 1234u);
  // Seeds from the tick count differ even when asked twice within one tick.
  SeedRandom(0);
  std::uint32_t first = NumberTextGlobals().g_randomSeed;
  SeedRandom(0);
  EXPECT_NE(NumberTextGlobals().g_randomSeed, first);
}

TEST_F(RandomTest, StaysInRange) {
  SetRandomSeed(12345);
  for (int i = 0; i < 1000; ++i) {
    double r = NextRandom();
    ASSERT_GE(r, 0.0);
    // The upper end is included: a draw of 32767 would give exactly 1.0.
    ASSERT_LE(r, 1.0);
  }
}

}  // namespace
}  // namespace qv
