/*
 * Checks the texts of digital states and bus values, the bits behind view option ids, and the bus
 * width found among postfix tokens. The first two tests run tables of cases; the last builds token
 * lists from a local Token type, which MaxOperandBeforeOpcode accepts in a vector.
 */
#include "core/digital_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

TEST(DigitalText, StateIndexAndChar) {
  const struct {
    char c;
    int index;
  } cases[] = {{'0', 0}, {'r', 1}, {'F', 2}, {'1', 3}, {'x', 4}, {'z', 5}, {'?', 6}, {'A', -1}, {'\0', -1}};
  for (const auto& c : cases) EXPECT_EQ(DigitalStateIndex(c.c), c.index) << c.c;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(DigitalStateIndex(DigitalStateChar(i)), i);
  // An index beyond the seven states falls back to '?', whose own index is 6.
  EXPECT_EQ(DigitalStateChar(9), '?');
}

TEST(DigitalText, BusValues) {
  // Width counts bits, and padding fills the digits they need: 8 bits take 8 binary, 3 octal or 2
  // hex digits. Decimal is not padded.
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
  // The low three bits hold the state and the bits above them the strength: 508 = 63 * 8 + 4, and
  // index 4 is X. The value 3 has state 1 but strength 0, so it reads Z.
  EXPECT_EQ(GetNodeStateText(0, 508, 1), "X");  // a node state: 'X' at strength 63
  EXPECT_EQ(GetNodeStateText(0, 507, 1), "1");
  EXPECT_EQ(GetNodeStateText(0, 3, 1), "Z");    // no strength
  EXPECT_EQ(GetNodeStateText(kRadixOctal, 8, 6), "10");
}

TEST(DigitalText, ViewOptionBit) {
  EXPECT_EQ(ViewOptionBit(18401), 2u);
  // The bits do not simply follow the ids: 18401 gives bit 1, but 18406 gives bit 16.
  EXPECT_EQ(ViewOptionBit(18406), 0x10000u);
  EXPECT_EQ(ViewOptionBit(18400), 1u);
}

// The operand layout of the expression engine's postfix tokens.
struct Token {
  int opcode = 0;
  double cell[2] = {0, 0};
  void* pointer = nullptr;
  int index = 0;
  std::string text;
  double number() const { return cell[0]; }
};

// The initialisers follow the field order of Token, so the fields cannot be reordered alone.
Token Number(double v) { return Token{7, {v, 0}, nullptr, 0, std::to_string(v)}; }
Token Op(int opcode, std::string text = "") { return Token{opcode, {0, 0}, nullptr, 0, text}; }

TEST(DigitalText, BusWidthFromRadixFunctions) {
  std::vector<Token> plain = {Number(3), Number(4), Op(30)};
  EXPECT_EQ(MaxOperandBeforeOpcode(plain), 0);
  std::vector<Token> buses = {Number(8.9), Op(kOpRadixFunction), Number(16), Op(kOpRadixFunction),
                              Number(99), Op(30)};
  // 8.9 and 16 stand directly before a radix function and the larger wins; 99 precedes another
  // opcode and does not count.
  EXPECT_EQ(MaxOperandBeforeOpcode(buses), 16);
}

}  // namespace
}  // namespace qv
