#pragma once
// An index of the names of a table's rows. Each name is stored once, in its row; the index
// keeps only row numbers and hashes in one open-addressed array, so a look-up costs one
// hash and, as a rule, one comparison, and inserting allocates nothing but the occasional
// doubling of the array. The caller hands in how a row's name is read (nameOf(row)); a
// row it no longer has may answer with any name that differs from the one sought.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/huge_page_allocator.h"

namespace qv {

// The hash of a name, the same on every machine and in every run. With foldCase, the
// letters a-z hash as A-Z (the names compare without case).
inline std::uint32_t HashName(std::string_view name, bool foldCase = false) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  const char* p = name.data();
  std::size_t n = name.size();
  // Clears bit 5 of every byte that holds a-z.
  const auto fold = [foldCase](std::uint64_t word) {
    if (!foldCase) return word;
    std::uint64_t out = word;
    for (int b = 0; b < 8; ++b) {
      const unsigned char c = static_cast<unsigned char>(word >> (8 * b));
      if (c >= 'a' && c <= 'z') out &= ~(std::uint64_t{0x20} << (8 * b));
    }
    return out;
  };
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ fold(word)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  h = (h ^ fold(tail)) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Equal names; with foldCase, a-z equal A-Z.
inline bool SameName(std::string_view a, std::string_view b, bool foldCase) {
  if (!foldCase) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

template <bool FoldCase>
class BasicRowNameIndex {
 public:
  // The row whose name equals name, or -1.
  template <typename NameOf>
  int Find(std::string_view name, const NameOf& nameOf) const {
    if (slots_.empty()) return -1;
    const std::uint32_t hash = HashName(name, FoldCase);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.row < 0) return -1;
      if (slot.hash == hash && SameName(nameOf(slot.row), name, FoldCase)) return slot.row;
    }
  }

  // From now on name finds row (which replaces the row an equal name found until now).
  // May throw std::bad_alloc; the index is then unchanged.
  template <typename NameOf>
  void Assign(std::string_view name, int row, const NameOf& nameOf) {
    Slot& slot = SlotFor(name, nameOf);
    slot.row = row;
  }
  // Makes name find row unless an equal name finds a row already (the first row of a name
  // stays the one found). May throw std::bad_alloc.
  template <typename NameOf>
  void AddIfAbsent(std::string_view name, int row, const NameOf& nameOf) {
    Slot& slot = SlotFor(name, nameOf);
    if (slot.row < 0) slot.row = row;
  }

  void Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
  }
  // How many distinct names the index holds.
  std::size_t Count() const { return count_; }
  // Room for this many names without growing.
  void Reserve(std::size_t names) {
    while (names * 2 > slots_.size()) Grow();
  }

 private:
  struct Slot {
    std::uint32_t hash;
    std::int32_t row;  // -1: empty
  };

  // The slot of name: the one that holds it, else a new one (row -1) counted in.
  template <typename NameOf>
  Slot& SlotFor(std::string_view name, const NameOf& nameOf) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::uint32_t hash = HashName(name, FoldCase);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.row < 0) {
        slot.hash = hash;
        ++count_;
        return slot;
      }
      if (slot.hash == hash && SameName(nameOf(slot.row), name, FoldCase)) return slot;
    }
  }

  // Doubles the slots (at least 16); the stored hashes place the rows again.
  void Grow() {
    std::vector<Slot, HugePageAllocator<Slot>> bigger(slots_.empty() ? 16 : slots_.size() * 2, Slot{0, -1});
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.row < 0) continue;
      std::size_t i = slot.hash & mask;
      while (bigger[i].row >= 0) i = (i + 1) & mask;
      bigger[i] = slot;
    }
    slots_.swap(bigger);
  }

  std::vector<Slot, HugePageAllocator<Slot>> slots_;
  std::size_t count_ = 0;
};

using RowNameIndex = BasicRowNameIndex<false>;
// Names that compare without case (a-z as A-Z).
using RowNameIndexNoCase = BasicRowNameIndex<true>;

}  // namespace qv
