#pragma once
// The digital level tables: what NOT, AND, XOR and OR give for levels 0 "0", 1 "R",
// 2 "F", 3 "1", 4 "X", 5 "Z" (6 and 7 unused). The logic stack machines and the
// expression operators on digital states read these same tables, so a level combines
// alike in a digital primitive and in a plotted or evaluated expression.
#include <cstdint>

namespace qv {

inline constexpr std::uint8_t kLogicNot[8] = {3, 2, 1, 0, 4, 4, 4, 0};

// Level of the result by left level (row) and right level (column).
inline constexpr std::uint8_t kLogicAnd[8][8] = {
    {0, 0, 0, 0, 0, 4, 4, 4}, {0, 1, 1, 1, 4, 4, 4, 4}, {0, 1, 2, 2, 4, 4, 4, 4},
    {0, 1, 2, 3, 4, 4, 4, 4}, {0, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr std::uint8_t kLogicXor[8][8] = {
    {0, 2, 1, 3, 4, 4, 4, 4}, {2, 4, 1, 1, 4, 4, 4, 4}, {1, 1, 4, 2, 4, 4, 4, 4},
    {3, 1, 2, 0, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr std::uint8_t kLogicOr[8][8] = {
    {0, 1, 2, 3, 4, 4, 4, 4}, {1, 1, 2, 3, 4, 4, 4, 4}, {2, 2, 2, 3, 4, 4, 4, 4},
    {3, 3, 3, 3, 3, 4, 4, 4}, {4, 4, 4, 3, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};

// The level of a node state: its low three bits, or "X" when it carries no strength
// (bits 0x1F8 clear).
constexpr int LogicLevelOfState(std::uint32_t state) {
  return (state & 0x1F8) ? static_cast<int>(state & 7) : 4;
}

}  // namespace qv
