#pragma once
// Digital value texts: the seven state characters and their indices, bus values in the
// radix a BIN, OCT, DEC or HEX function asked for, and the option bit of a plot window's
// View menu command.
#include <cstdint>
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
// A radix bus value when usage2 has a radix bit, else the state character of the value.
std::string GetNodeStateText(std::uint32_t usage2, std::uint32_t value, int widthBits);

// 0x10000 for View > Baseline, otherwise 1 << (command % 32).
std::uint32_t ViewOptionBit(int commandId);

}  // namespace qv
