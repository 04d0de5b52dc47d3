/*
 * Keeps one 16-bit style word per graphic object type in a function-local table; for types outside
 * 0 to 15 reads give zero and writes are dropped. Being built on first use, the table does not
 * depend on the initialization order of other static objects.
 */
#include "circuit/object_style_words.h"

#include <array>
#include <cstddef>

#include "core/state_registry.h"

namespace qv {
namespace {

// Indexed by the object type code (1 Line ... 15 BothCurlyBrackets).
std::array<std::uint16_t, 16>& StyleWords() {
  static std::array<std::uint16_t, 16> words{};
  return words;
}

const bool g_registered = RegisterStateReset([] { ResetGraphicObjectStyleWords(); });

bool InRange(int type) { return type >= 0 && type < 16; }

constexpr int kMeasureV = 7, kTag = 8, kMeasureH = 9;

}  // namespace

std::uint16_t GetGraphicObjectStyleWord(int type) { return InRange(type) ? StyleWords()[static_cast<std::size_t>(type)] : 0; }

void SetGraphicObjectStyleWord(int type, std::uint16_t word) {
  if (InRange(type)) StyleWords()[static_cast<std::size_t>(type)] = word;
}

void ResetGraphicObjectStyleWords() {
  StyleWords().fill(0);
  StyleWords()[kMeasureV] = StyleWords()[kTag] = StyleWords()[kMeasureH] = 1;
}

}  // namespace qv
