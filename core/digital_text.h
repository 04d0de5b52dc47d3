#pragma once
// Digital value texts: the seven state characters and their indices, bus values in the
// radix a BIN, OCT, DEC or HEX function asked for, and the option bit of a plot window's
// View menu command.
#include <cstdint>
#include <iterator>
#include <string>

namespace qv {

// The state characters in index order 0 to 6.
inline constexpr char DigitalStateChars[] = "0RF1XZ?";

// Radix bits of a compiled expression's usage2 word, set by the radix functions.
inline constexpr std::uint32_t kRadixBinary = 0x2000000;
inline constexpr std::uint32_t kRadixOctal = 0x1000000;
inline constexpr std::uint32_t kRadixDecimal = 0x10000000;
inline constexpr std::uint32_t kRadixHex = 0x800000;
inline constexpr std::uint32_t kRadixBits = kRadixBinary | kRadixOctal | kRadixDecimal | kRadixHex;

inline constexpr int kCommandViewBaseline = 18406;

// Position of the character (upper case) in "0RF1XZ?", -1 for any other.
int DigitalStateIndex(char c);
// The state character of an index 0 to 6; '?' for any other index.
char DigitalStateChar(int index);

// The bus value in the radix of the usage2 bits (a later bit of binary, octal, decimal,
// hexadecimal overrides an earlier one), padded with '0' to the digits the bus width
// needs; decimal is not padded. Values are taken as unsigned 32-bit numbers.
std::string FormatBusValue(std::uint32_t usage2, std::uint32_t value, int widthBits);
// A radix bus value when usage2 has a radix bit, else the character of the value as a
// node state (level in bits 0-2, 'Z' without strength in bits 3-8).
std::string GetNodeStateText(std::uint32_t usage2, std::uint32_t value, int widthBits);

// 0x10000 for View > Baseline, otherwise 1 << (command % 32).
std::uint32_t ViewOptionBit(int commandId);

// The opcode of the radix functions BIN, BINARY, OCT, DEC and HEX.
inline constexpr int kOpRadixFunction = 121;

// Checks on compiled expressions that the plot windows use. They work on any range of
// postfix tokens with an `opcode`, a numeric operand `number()` and the operand words
// `cell` (two doubles), `pointer` and `index`, as the expression engine's tokens have.

// The largest numeric operand (truncated to int) of a token directly followed by a radix
// function: the bus width to show; 0 when there is none.
template <typename TokenRange>
int MaxOperandBeforeOpcode(const TokenRange& tokens) {
  int widest = 0;
  for (auto it = std::begin(tokens); it != std::end(tokens); ++it) {
    auto next = std::next(it);
    if (next == std::end(tokens) || next->opcode != kOpRadixFunction) continue;
    const int width = static_cast<int>(it->number());
    if (width > widest) widest = width;
  }
  return widest;
}

}  // namespace qv
