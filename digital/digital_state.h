#pragma once
// The state of a digital node: a level (an index into "0RF1XZ?") in bits 0-2 and a drive
// strength 0..63 in bits 3-8, packed into 16 bits; and the small tables over levels.
#include <cstdint>

namespace qv {

using DigitalNodeState = std::int16_t;

enum DigitalLevel : int {
  kLevel0 = 0,
  kLevelRise = 1,
  kLevelFall = 2,
  kLevel1 = 3,
  kLevelX = 4,
  kLevelZ = 5,
  kLevelQuery = 6,
};

inline constexpr int kLevelBits = 7;
inline constexpr int kStrengthBits = 0x1F8;
inline constexpr int kStrengthMax = 63;
inline constexpr int kStateZeroStrong = 504;  // '0' at strength 63
inline constexpr int kStateOneStrong = 507;   // '1' at strength 63
inline constexpr int kStateXStrong = 508;     // 'X' at strength 63: every node before a run

constexpr int LevelOf(int state) { return state & kLevelBits; }
// Test seam: the strength part of a state.
constexpr int StrengthOf(int state) { return (state >> 3) & kStrengthMax; }
constexpr bool HasStrength(int state) { return (state & kStrengthBits) != 0; }
constexpr int MakeState(int level, int strength) { return (level & kLevelBits) | ((strength & kStrengthMax) << 3); }

// The level an edge settles to: 'R' gives '1', 'F' gives '0'; other levels unchanged.
constexpr int FinalLevelOfState(int level) {
  return level == kLevelRise ? kLevel1 : level == kLevelFall ? kLevel0 : level;
}
// A level that settles to '0' ('0' or 'F'): driven with the low strength.
constexpr bool IsLowLevel(int level) { return level == kLevel0 || level == kLevelFall; }

// The display character of a state: 'Z' without strength, else its level's character.
char DigitalNodeStateChar(int state);

// Level by character code: '0' 0, 'R' 1, 'F' 2, '1' 3, 'X' 4, '?' 5; 0xFF for any other
// (including 'Z').
extern const std::uint8_t StateLevelTable[256];
// The complement of each level: '0'<->'1', 'R'<->'F', and 'X', 'Z', '?' to 'X'.
inline constexpr std::int16_t InvertedLevelTable[8] = {kLevel1, kLevelFall, kLevelRise, kLevel0,
                                                       kLevelX, kLevelX,    kLevelX,    kLevelX};
// 1, 2, 4 ... 2^30.
extern const std::int32_t BitWeightTable[31];

}  // namespace qv
