#include "core/digital_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DigitalText, StateIndexAndChar) {
  const struct {
    char c;
    int index;
  } cases[] = {{'0', 0}, {'r', 1}, {'F', 2}, {'1', 3}, {'x', 4}, {'z', 5}, {'?', 6}, {'A', -1}, {'\0', -1}};
  for (const auto& c : cases) EXPECT_EQ(DigitalStateIndex(c.c), c.index) << c.c;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(DigitalStateIndex(DigitalStateChar(i)), i);
  EXPECT_EQ(DigitalStateChar(9), '?');
}

TEST(DigitalText, BusValues) {
  const struct {
    std::uint32_t radix;
    std::uint32_t value;
    int width;
    const char* text;
  } cases[] = {
      {kRadixBinary, 5, 8, "00000101"},
      {kRadixOctal, 5, 8, "005"},
      {kRadixHex, 5, 8, "05"},
      {kRadixDecimal, 5, 8, "5"},
      {kRadixHex, 255, 4, "ff"},  // longer than the width: left as it is
      {kRadixHex, 0xFFFFFFFFu, 32, "ffffffff"},
      {kRadixBinary | kRadixHex, 10, 8, "0a"},  // the later bit overrides
      {kRadixBinary, 0, 0, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatBusValue(c.radix, c.value, c.width), c.text) << c.value;
  EXPECT_EQ(GetNodeStateText(0, 4, 1), "X");
  EXPECT_EQ(GetNodeStateText(kRadixOctal, 8, 6), "10");
}

TEST(DigitalText, ViewOptionBit) {
  EXPECT_EQ(ViewOptionBit(18401), 2u);
  EXPECT_EQ(ViewOptionBit(18406), 0x10000u);
  EXPECT_EQ(ViewOptionBit(18400), 1u);
}

}  // namespace
}  // namespace qv
