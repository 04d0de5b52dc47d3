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

namespace qv {

// The hash of a name, the same on every machine and in every run.
inline std::uint32_t HashName(std::string_view name) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  const char* p = name.data();
  std::size_t n = name.size();
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

class RowNameIndex {
 public:
  // The row whose name equals name, or -1.
  template <typename NameOf>
  int Find(std::string_view name, const NameOf& nameOf) const {
    if (slots_.empty()) return -1;
    const std::uint32_t hash = HashName(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.row < 0) return -1;
      if (slot.hash == hash && std::string_view(nameOf(slot.row)) == name) return slot.row;
    }
  }

  // From now on name finds row (which replaces the row an equal name found until now).
  // May throw std::bad_alloc; the index is then unchanged.
  template <typename NameOf>
  void Assign(std::string_view name, int row, const NameOf& nameOf) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::uint32_t hash = HashName(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.row < 0) {
        slot = Slot{hash, row};
        ++count_;
        return;
      }
      if (slot.hash == hash && std::string_view(nameOf(slot.row)) == name) {
        slot.row = row;
        return;
      }
    }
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

  // Doubles the slots (at least 16); the stored hashes place the rows again.
  void Grow() {
    std::vector<Slot> bigger(slots_.empty() ? 16 : slots_.size() * 2, Slot{0, -1});
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.row < 0) continue;
      std::size_t i = slot.hash & mask;
      while (bigger[i].row >= 0) i = (i + 1) & mask;
      bigger[i] = slot;
    }
    slots_.swap(bigger);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace qv
