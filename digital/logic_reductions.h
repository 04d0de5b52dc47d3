#pragma once
// Reductions of the states of a range of pin-list entries to one level with the seven-level
// logic: 'R' and 'F' are edges in progress, and an input without strength, or at 'Z',
// counts as 'X'. Entries are node numbers; the programmable-array forms also take negative
// entries, the complement of that node.
#include <cstdint>

namespace qv {

// The level an input entry reads ('X' for no strength or 'Z').
int InputLevel(int entry);

// AND over the entries first..last; complemented for NAND and NAND3.
int AndLevels(int first, int last, int type);
// AND with complemented inputs; an 'R' with an 'F' gives 'F'; complemented for PLNAND(C).
int PldAndLevels(int first, int last, int type);
// OR; complemented for NOR and NOR3.
int OrLevels(int first, int last, int type);
// OR with complemented inputs; complemented for PLNOR(C).
int PldOrLevels(int first, int last, int type);
// Each input's level into out[], 'Z' (5) for an input without strength.
void InputLevels(int first, int last, std::uint8_t* out);
// 4 equal; 1 rising (new '1' or 'R'); 3 for a new 'Z', '?' or 7; a new 'X': 1 after '0',
// 'R' or 'F', else 2; 2 falling otherwise.
int TransitionClass(int oldLevel, int newLevel);

}  // namespace qv
