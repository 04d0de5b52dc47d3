/*
 * Holds the lookup tables that turn characters into levels and bit positions into weights, and the
 * function that turns a packed node state into its display character.
 */
#include "digital/digital_state.h"

#include <array>

namespace qv {
namespace {

constexpr char kStateChars[] = "0RF1XZ?";

// Not an exact inverse of kStateChars: '?' reads as 5, while 'Z' is left at 0xFF.
constexpr std::array<std::uint8_t, 256> MakeLevelTable() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = 0xFF;
  t['0'] = 0;
  t['R'] = 1;
  t['F'] = 2;
  t['1'] = 3;
  t['X'] = 4;
  t['?'] = 5;
  return t;
}
constexpr std::array<std::uint8_t, 256> kLevelTable = MakeLevelTable();

}  // namespace

// The macros spell out 16 rows of 16 entries from the table computed at compile time.
const std::uint8_t StateLevelTable[256] = {
#define QV_ROW(i) kLevelTable[i], kLevelTable[i + 1], kLevelTable[i + 2], kLevelTable[i + 3]
#define QV_ROW16(i) QV_ROW(i), QV_ROW(i + 4), QV_ROW(i + 8), QV_ROW(i + 12)
    QV_ROW16(0),   QV_ROW16(16),  QV_ROW16(32),  QV_ROW16(48),  QV_ROW16(64),  QV_ROW16(80),
    QV_ROW16(96),  QV_ROW16(112), QV_ROW16(128), QV_ROW16(144), QV_ROW16(160), QV_ROW16(176),
    QV_ROW16(192), QV_ROW16(208), QV_ROW16(224), QV_ROW16(240)
#undef QV_ROW16
#undef QV_ROW
};

const std::int32_t BitWeightTable[31] = {
    1,       2,       4,        8,        16,       32,        64,        128,
    256,     512,     1024,     2048,     4096,     8192,      16384,     32768,
    65536,   131072,  262144,   524288,   1048576,  2097152,   4194304,   8388608,
    16777216, 33554432, 67108864, 134217728, 268435456, 536870912, 1073741824};

char DigitalNodeStateChar(int state) {
  if (!HasStrength(state)) return 'Z';
  // State 507 has strength 63 and level 3 and shows '1'. Level 7 fits the three bits but has no
  // character.
  const int level = LevelOf(state);
  return level < 7 ? kStateChars[level] : '?';
}

}  // namespace qv
