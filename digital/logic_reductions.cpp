/*
 * Reduces a run of pin-list entries to one logic level, reading the node states in the shared
 * store without changing them. The four exported AND and OR forms only choose the complement, and
 * for AND the rule for mixed edges, then hand over to two common loops. Those loops read each
 * entry through InputLevel, so a missing strength or a complemented entry is dealt with in one
 * place.
 */
#include "digital/logic_reductions.h"

#include <cstdlib>

#include "digital/digital_state.h"
#include "digital/digital_store.h"

namespace qv {
namespace {

int Complemented(int level, bool invert) { return invert ? InvertedLevelTable[level & 7] : level; }

// An empty range gives '1' before the complement.
int And(int first, int last, bool pld, bool invert) {
  const std::int32_t* pins = Digital().pinList.data();
  int result = kLevel1;
  int firstEdge = -1;
  bool rise = false, fall = false;
  for (int i = first; i <= last; ++i) {
    const int level = InputLevel(pins[i]);
    if (level == kLevelX) {
      // The scan goes on after an 'X' because a later '0' still decides the result.
      result = kLevelX;
      continue;
    }
    if (level == kLevel0) {
      result = kLevel0;
      break;
    }
    if (level == kLevelRise || level == kLevelFall) {
      if (firstEdge < 0) firstEdge = level;
      rise = rise || level == kLevelRise;
      fall = fall || level == kLevelFall;
    }
    // A '?' input leaves the result as it is, and an 'X' already found is not replaced by an edge.
    if (result != kLevelX && level != kLevelQuery && level < result) result = level;
  }
  // Inputs '1', 'R', 'F' give 'R', the first edge met, for a gate but 'F' for a programmable
  // array.
  if (result != kLevel0 && result != kLevelX && rise && fall) result = pld ? kLevelFall : firstEdge;
  return Complemented(result, invert);
}

int Or(int first, int last, bool invert) {
  const std::int32_t* pins = Digital().pinList.data();
  int result = kLevel0;
  for (int i = first; i <= last; ++i) {
    const int level = InputLevel(pins[i]);
    if (level == kLevelX) {
      result = kLevelX;
      continue;
    }
    if (level == kLevel1) {
      result = kLevel1;
      break;
    }
    if (level > result) result = level;
  }
  return Complemented(result, invert);
}

}  // namespace

int InputLevel(int entry) {
  const DigitalStore& d = Digital();
  // The sign only marks the complement, so entry -5 reads node 5 and inverts its level below.
  const int node = std::abs(entry);
  const int state = node <= d.nodeCount ? d.states[node] : kStateXStrong;
  const int level = LevelOf(state);
  if (!HasStrength(state) || level == kLevelZ) return kLevelX;
  return entry < 0 ? InvertedLevelTable[level] : level;
}

int AndLevels(int first, int last, int type) {
  return And(first, last, false, type == kNandType || type == kNand3Type);
}
int PldAndLevels(int first, int last, int type) {
  return And(first, last, true, type == kPlnandType || type == kPlnandcType);
}
int OrLevels(int first, int last, int type) { return Or(first, last, type == kNorType || type == kNor3Type); }
int PldOrLevels(int first, int last, int type) {
  return Or(first, last, type == kPlnorType || type == kPlnorcType);
}

void InputLevels(int first, int last, std::uint8_t* out) {
  const DigitalStore& d = Digital();
  for (int i = first; i <= last; ++i) {
    // The sign is dropped and no complement is applied here; out needs room for last - first + 1
    // bytes.
    const int node = std::abs(d.pinList[i]);
    const int state = node <= d.nodeCount ? d.states[node] : kStateXStrong;
    *out++ = static_cast<std::uint8_t>(HasStrength(state) ? LevelOf(state) : kLevelZ);
  }
}

int TransitionClass(int oldLevel, int newLevel) {
  // This test comes first so that 'X' to 'X' gives 4 and not the 2 of a new 'X'.
  if (oldLevel == newLevel) return 4;
  if (newLevel == kLevel1 || newLevel == kLevelRise) return 1;
  if (newLevel == kLevelZ || newLevel == kLevelQuery || newLevel == 7) return 3;
  if (newLevel == kLevelX)
    return oldLevel == kLevel0 || oldLevel == kLevelRise || oldLevel == kLevelFall ? 1 : 2;
  return 2;
}

}  // namespace qv
