#pragma once
// A map from pointers to small values in one open-addressed array: no allocation per
// entry and, as a rule, one cache line per look-up, where a node-based map costs an
// allocation per entry and a pointer chase per look-up. Entries are never removed.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

template <typename Value>
class PointerMap {
 public:
  // The value of key, or null.
  const Value* Find(const void* key) const {
    if (slots_.empty() || !key) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.key == key) return &slot.value;
      if (!slot.key) return nullptr;
    }
  }

  // Stores value under key unless the key is there already; true when stored. A null key
  // is not stored. May throw std::bad_alloc.
  bool TryEmplace(const void* key, Value value) {
    if (!key) return false;
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.key == key) return false;
      if (!slot.key) {
        slot.key = key;
        slot.value = std::move(value);
        ++count_;
        return true;
      }
    }
  }

  std::size_t Count() const { return count_; }
  // Room for this many entries without growing.
  void Reserve(std::size_t entries) {
    while (entries * 2 > slots_.size()) Grow();
  }

 private:
  struct Slot {
    const void* key = nullptr;
    Value value{};
  };

  static std::size_t Hash(const void* key) {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(key);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }

  void Grow() {
    std::vector<Slot> bigger(slots_.empty() ? 16 : slots_.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (Slot& slot : slots_) {
      if (!slot.key) continue;
      std::size_t i = Hash(slot.key) & mask;
      while (bigger[i].key) i = (i + 1) & mask;
      bigger[i] = std::move(slot);
    }
    slots_.swap(bigger);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace qv
