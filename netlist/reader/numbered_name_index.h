#pragma once
// An index of the names of a table's rows for netlists whose names are mostly numbered:
// node names "1", "2", ... and part names "RS1", "RS2", ... A name that ends in a decimal
// number written without leading zeros (the prefix before it is the name's family) finds
// its row in an array of its family indexed by that number, so names read in order touch
// neighbouring memory instead of a hashed slot each (a hashed look-up misses the cache
// once per new name). Other names, and numbers far beyond the family's count, go to a
// hashed RowNameIndex. Same contract as RowNameIndex: each name is stored once, in its
// row; nameOf(row) reads it, and a row the table no longer has answers a different name.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/row_name_index.h"

namespace qv {

class NumberedNameIndex {
 public:
  // The row whose name equals name, or -1.
  template <typename NameOf>
  int Find(std::string_view name, const NameOf& nameOf) const {
    const Numbered split = Split(name);
    if (split.number < 0) return hashed_.Find(name, nameOf);
    const Family* family = FamilyOf(split.prefix);
    if (!family) return familiesFull_ ? hashed_.Find(name, nameOf) : -1;
    const std::size_t n = static_cast<std::size_t>(split.number);
    if (n < family->rows.size()) {
      const int row = family->rows[n];
      if (row >= 0 && nameOf(row) == name) return row;
    }
    return family->hashedNames > 0 ? hashed_.Find(name, nameOf) : -1;
  }

  // From now on name finds row (which replaces the row an equal name found until now).
  // May throw std::bad_alloc; the index then still finds what it found before.
  template <typename NameOf>
  void Assign(std::string_view name, int row, const NameOf& nameOf) {
    const Numbered split = Split(name);
    if (split.number < 0) return hashed_.Assign(name, row, nameOf);
    Family* family = FamilyFor(split.prefix);
    if (!family) return hashed_.Assign(name, row, nameOf);
    const std::size_t n = static_cast<std::size_t>(split.number);
    // A name stored in the hashed index while its number was out of reach stays there.
    if (family->hashedNames > 0 && hashed_.Find(name, nameOf) >= 0) return hashed_.Assign(name, row, nameOf);
    if (n >= family->rows.size()) {
      if (n >= kSpan * (family->count + kSpanSlack)) {
        hashed_.Assign(name, row, nameOf);
        ++family->hashedNames;
        return;
      }
      family->rows.resize(std::max(n + 1, family->rows.size() * 2), -1);
    }
    int& slot = family->rows[n];
    if (slot < 0 || nameOf(slot) != name) ++family->count;  // a new name, or one whose row went
    slot = row;
  }

  // The row name finds; when it finds none, from now on it finds row (returned). One
  // look-up where Find and Assign take two. May throw std::bad_alloc (nothing added).
  template <typename NameOf>
  int AddIfAbsent(std::string_view name, int row, const NameOf& nameOf) {
    const Numbered split = Split(name);
    Family* family = split.number < 0 ? nullptr : FamilyFor(split.prefix);
    if (family) {
      const std::size_t n = static_cast<std::size_t>(split.number);
      if (n < family->rows.size()) {
        const int found = family->rows[n];
        if (found >= 0 && nameOf(found) == name) return found;
      }
      if (family->hashedNames == 0 && n < kSpan * (family->count + kSpanSlack)) {
        if (n >= family->rows.size()) family->rows.resize(std::max(n + 1, family->rows.size() * 2), -1);
        family->rows[n] = row;
        ++family->count;
        return row;
      }
    }
    const int found = Find(name, nameOf);
    if (found >= 0) return found;
    Assign(name, row, nameOf);
    return row;
  }

  void Clear() {
    families_ = std::vector<Family>();
    familiesFull_ = false;
    lastFamily_ = previousFamily_ = 0;
    hashed_.Clear();
  }

 private:
  // A family's array may reach kSpan times its names (plus the slack): sparse numbers go
  // to the hashed index instead of growing the array without bound.
  static constexpr std::size_t kSpan = 4;
  static constexpr std::size_t kSpanSlack = 4096;
  // Families beyond this many (a hierarchy makes one per scope) use the hashed index.
  static constexpr std::size_t kMaxFamilies = 64;
  static constexpr std::size_t kMaxDigits = 9;  // numbers below 10^9

  struct Numbered {
    std::string_view prefix;
    long number = -1;  // -1: the name is not numbered
  };
  struct Family {
    std::string prefix;
    std::vector<std::int32_t> rows;  // by number; -1 none
    std::size_t count = 0;           // numbers given a row (an upper bound once rows went)
    std::size_t hashedNames = 0;     // names of the family kept in the hashed index
  };

  static Numbered Split(std::string_view name) {
    std::size_t digits = 0;
    while (digits < name.size() && IsDigit(name[name.size() - 1 - digits])) ++digits;
    if (digits == 0 || digits > kMaxDigits) return {};
    const std::string_view number = name.substr(name.size() - digits);
    if (number.size() > 1 && number.front() == '0') return {};  // "R01" is not "R1"
    long value = 0;
    for (char c : number) value = value * 10 + (c - '0');
    return {name.substr(0, name.size() - digits), value};
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  static bool SamePrefix(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  // The family of a prefix: the two found last first (names come in runs, or alternate
  // between two families as "RS1", "RP1", "RS2" do), then by the hash of the prefix.
  const Family* FamilyOf(std::string_view prefix) const {
    if (lastFamily_ < families_.size() && SamePrefix(families_[lastFamily_].prefix, prefix)) return &families_[lastFamily_];
    if (families_.empty()) return nullptr;
    std::size_t found = families_.size();
    if (previousFamily_ < families_.size() && SamePrefix(families_[previousFamily_].prefix, prefix)) {
      found = previousFamily_;
    } else {
      // The families by the hash of their prefix (a hierarchy fills all of them).
      for (std::size_t i = HashName(prefix) % kFamilySlots;; i = (i + 1) % kFamilySlots) {
        const int slot = familySlots_[i];
        if (slot < 0) return nullptr;
        if (SamePrefix(families_[static_cast<std::size_t>(slot)].prefix, prefix)) {
          found = static_cast<std::size_t>(slot);
          break;
        }
      }
    }
    previousFamily_ = lastFamily_;
    lastFamily_ = found;
    return &families_[found];
  }
  Family* FamilyFor(std::string_view prefix) {
    if (const Family* found = FamilyOf(prefix)) return const_cast<Family*>(found);
    if (families_.size() >= kMaxFamilies) {
      familiesFull_ = true;
      return nullptr;
    }
    if (families_.empty()) familySlots_.fill(-1);
    families_.push_back(Family{std::string(prefix), {}, 0, 0});
    previousFamily_ = lastFamily_;
    lastFamily_ = families_.size() - 1;
    std::size_t i = HashName(prefix) % kFamilySlots;
    while (familySlots_[i] >= 0) i = (i + 1) % kFamilySlots;
    familySlots_[i] = static_cast<int>(lastFamily_);
    return &families_.back();
  }

  static constexpr std::size_t kFamilySlots = 2 * kMaxFamilies;
  std::vector<Family> families_;
  std::array<int, kFamilySlots> familySlots_{};  // family numbers by prefix hash; -1 free
  bool familiesFull_ = false;         // a numbered name of no family may be hashed
  mutable std::size_t lastFamily_ = 0;      // the family found last
  mutable std::size_t previousFamily_ = 0;  // the one found before it
  RowNameIndex hashed_;
};

}  // namespace qv
