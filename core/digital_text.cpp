/*
 * Turns digital values into text and state characters into indices: single states go through the
 * DigitalStateChars table, bus values through InBase in the radix that the usage2 bits select.
 * GetNodeStateText chooses between the two forms.
 */
#include "core/digital_text.h"

#include "core/char_class.h"

namespace qv {
namespace {

std::string InBase(std::uint32_t value, unsigned base, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  // Runs at least once, so 0 gives "0"; digits is a minimum, and longer numbers are not cut.
  do {
    text.insert(text.begin(), kDigits[value % base]);
    value /= base;
  } while (value);
  if (static_cast<int>(text.size()) < digits)
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

}  // namespace

int DigitalStateIndex(char c) {
  const char upper = UpperChar(c);
  for (int i = 0; DigitalStateChars[i]; ++i)
    if (DigitalStateChars[i] == upper) return i;
  return -1;
}

char DigitalStateChar(int index) {
  return index >= 0 && index < 7 ? DigitalStateChars[index] : '?';
}

std::string FormatBusValue(std::uint32_t usage2, std::uint32_t value, int widthBits) {
  if (widthBits < 0) widthBits = 0;
  std::string text;
  if (usage2 & kRadixBinary) text = InBase(value, 2, widthBits);
  // Digit counts round up: 10 bits need (10 + 2) / 3 = 4 octal or (10 + 3) / 4 = 3 hexadecimal
  // digits.
  if (usage2 & kRadixOctal) text = InBase(value, 8, (widthBits + 2) / 3);
  if (usage2 & kRadixDecimal) text = std::to_string(value);
  if (usage2 & kRadixHex) text = InBase(value, 16, (widthBits + 3) / 4);
  return text;
}

std::string GetNodeStateText(std::uint32_t usage2, std::uint32_t value, int widthBits) {
  if (usage2 & kRadixBits) return FormatBusValue(usage2, value, widthBits);
  // A node state: its level's character, 'Z' when it carries no strength (bits 3-8).
  if ((value & 0x1F8u) == 0) return "Z";
  return std::string(1, DigitalStateChar(static_cast<int>(value & 7u)));
}

std::uint32_t ViewOptionBit(int commandId) {
  // 18406 % 32 is 6, so without this case the command would give 0x40.
  if (commandId == kCommandViewBaseline) return 0x10000;
  return 1u << (static_cast<unsigned>(commandId) % 32);
}

}  // namespace qv
