/*
 * Table-driven tests of a number format, from its short specifier to the finished text. SetSpec
 * parses and normalises the specifier, ChooseScale then derives a factor and suffix letter from a
 * reference value, and FormatValue uses both, so the calls have to come in that order.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// The flag changed is about more than letter case: "5f" becomes "5F" and still counts as
// unchanged. A kind of 0 means no letter was given.
struct SpecCase {
  const char* text;
  const char* specifier;
  int digits;
  int kind;
  bool changed;
};

TEST(NumberFormat, ParsesAndNormalisesSpecifiers) {
  // Digits are capped at 16 and default to 3 when missing. Of two letters the last one wins, so
  // "8FE" gives "8E"; blanks and unknown characters are dropped.
  const SpecCase cases[] = {
      {"3", "3", 3, 0, false},       {"4E", "4E", 4, 'E', false},   {"5f", "5f", 5, 'F', false},
      {"6G", "6G", 6, 'G', false},   {"20E", "16E", 16, 'E', true}, {"E", "3E", 3, 'E', true},
      {"12345", "16", 16, 0, true},  {"4X", "4", 4, 0, true},       {"", "3", 3, 0, true},
      {"4 E", "4E", 4, 'E', true},   {"4Ex", "4E", 4, 'E', true},   {" 7 ", "7", 7, 0, true},
      {"16", "16", 16, 0, false},    {"17", "16", 16, 0, true},     {"0", "0", 0, 0, false},
      {"2g", "2g", 2, 'G', false},   {"8FE", "8E", 8, 'E', true},   {"x", "3", 3, 0, true},
      {"099E", "16E", 16, 'E', true}, {"123456789E", "16", 16, 0, true},
  };
  for (const SpecCase& c : cases) {
    NumberFormat format;
    EXPECT_EQ(format.SetSpec(c.text), c.changed) << '"' << c.text << '"';
    EXPECT_STREQ(format.specifier, c.specifier) << '"' << c.text << '"';
    EXPECT_EQ(format.digits, c.digits) << '"' << c.text << '"';
    EXPECT_EQ(format.kind, c.kind) << '"' << c.text << '"';
  }
}

TEST(NumberFormat, ParsingANormalisedSpecifierChangesNothing) {
  for (const char* text : {"20E", "E", "12345", "4X", "", "4 E", "8FE"}) {
    NumberFormat format;
    format.SetSpec(text);
    // Copied before Parse, which works on the specifier buffer itself.
    std::string first = format.specifier;
    EXPECT_FALSE(format.Parse()) << text;
    EXPECT_EQ(first, format.specifier);
  }
}

TEST(NumberFormat, Describe) {
  const std::pair<const char*, const char*> cases[] = {{"4E", "4 Digit Scientific"},
                                                       {"3", "3 Digit Engineering"},
                                                       {"5F", "5 Digit Decimal"},
                                                       {"6g", "6 Digit Default"}};
  for (const auto& [spec, text] : cases) {
    NumberFormat format;
    format.SetSpec(spec);
    EXPECT_EQ(format.Describe(), text);
  }
}

// The reference, not the value, sets the common scale, so a value may show more than three digits
// before the point, or fewer.
struct ValueCase {
  const char* spec;
  double reference;
  double value;
  int mode;
  int flags;
  const char* text;
};

TEST(NumberFormat, FormatsValuesOnACommonScale) {
  // Mode 2 leaves the suffix off but keeps the scale, giving "15.000" for 0.015. With mode 0 and
  // flag 8 the value gets its own scale, so -0.001 prints as "-1.000m" despite the reference 4700.
  // A reference outside the suffix range switches to exponents.
  const ValueCase cases[] = {
      {"3", 0.02, 0.015, 1, 0, "15.000m"},
      {"3", 0.02, 0.015, 2, 0, "15.000"},
      {"3", 0.02, 0.015, 0, 0, "15.000m"},
      {"3", 0.02, 0.2, 1, 0, "200.000m"},
      {"2", 5e6, 2.5e6, 1, 0, "2.50M"},
      {"2", 5e6, 2.5e6, 1, 2, "2.50MEG"},
      {"2", 5e6, 2.5e6, 1, 3, "2.50M"},
      {"2", 5, 2.5, 1, 0, "2.50"},
      {"2", 1e-16, 2.5, 1, 0, "2.50E0"},
      {"2", 1e-16, 3e-17, 0, 0, "3.00E-17"},
      {"2", 2e16, 4e3, 2, 0, "4.00E3"},
      {"3E", 0.02, 0.015, 1, 0, "1.500E-2"},
      {"2F", 0.02, 0.016, 1, 0, "0.02"},
      {"2F", 0.02, -1234.5, 0, 1, "-1,234.50"},
      {"4G", 0.02, 0.015, 0, 0, "0.015"},
      {"3", 4700, 4700, 0, 0, "4.700K"},
      {"3", 4700, -0.001, 0, 8, "-1.000m"},
      {"3", 1, 5, 0, 8, "5.000"},
  };
  for (const ValueCase& c : cases) {
    NumberFormat format;
    format.SetSpec(c.spec);
    format.ChooseScale(c.reference);
    char buffer[40];
    format.FormatValue(buffer, sizeof buffer, c.value, c.mode, c.flags);
    EXPECT_STREQ(buffer, c.text) << c.spec << " ref " << c.reference << " value " << c.value
                                 << " mode " << c.mode;
  }
}

TEST(NumberFormat, ChooseScaleRecordsFactorAndLetter) {
  NumberFormat format;
  format.SetSpec("3");
  format.ChooseScale(0.02);
  // The factor multiplies the value: 0.02 * 1000 is shown as 20 with the letter m.
  EXPECT_DOUBLE_EQ(format.scaleFactor, 1000);
  EXPECT_EQ(format.suffixLetter, 'm');
  EXPECT_EQ(format.outOfSuffixRange, 0);
  format.ChooseScale(5);
  EXPECT_DOUBLE_EQ(format.scaleFactor, 1);
  EXPECT_EQ(format.suffixLetter, 0);
  format.ChooseScale(1e-16);
  EXPECT_EQ(format.outOfSuffixRange, 1);
  // Zero has no magnitude to scale by, yet it counts as in range and clears the mark left by
  // 1e-16.
  format.ChooseScale(0);
  EXPECT_EQ(format.outOfSuffixRange, 0);
  // The exponent carries the magnitude in this kind, so no factor or letter is applied.
  format.SetSpec("3E");
  format.ChooseScale(0.02);
  EXPECT_DOUBLE_EQ(format.scaleFactor, 1);
  EXPECT_EQ(format.suffixLetter, 0);
}

}  // namespace
}  // namespace qv
