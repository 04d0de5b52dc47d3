#pragma once
// The style word new graphic objects of a type take, schematic and plot objects alike:
// the arrow ends, round corners and lock last chosen for that type in Change Object. Kept
// for the session only.
#include <cstdint>

namespace qv {

// Zero for every type at start; resetting sets MeasureV, Tag and MeasureH to an end arrow.
std::uint16_t GetGraphicObjectStyleWord(int type);
void SetGraphicObjectStyleWord(int type, std::uint16_t word);
void ResetGraphicObjectStyleWords();

}  // namespace qv
