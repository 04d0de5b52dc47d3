#include "netlist/reader/part_name_index.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "core/state_registry.h"
#include "netlist/reader/part_name_chars.h"

namespace qv {
namespace {

struct Alphabet {
  std::array<int, 256> index{};
  int size = 0;
};

const Alphabet& Letters() {
  static const Alphabet alphabet = [] {
    Alphabet a;
    for (int c = 0; c < 256; ++c) {
      const char ch = static_cast<char>(c);
      const bool member = c != 0 && !(ch >= 'a' && ch <= 'z') && IsLabelChar(ch, kNameAllowDot);
      a.index[c] = member ? a.size++ : -1;
    }
    return a;
  }();
  return alphabet;
}

// A trie over the alphabet. The root has one entry per character code; inner tables have
// one entry per alphabet letter. An entry keeps the value of the name that ends there.
template <typename Value>
class NameTrie {
 public:
  explicit NameTrie(Value none) : none_(none) { Clear(); }

  void Clear() {
    root_ = NewTable(256);
    tables_ = 0;
  }
  int TableCount() const { return tables_; }

  // False when memory runs out; a name outside the alphabet is not stored (true).
  bool Insert(std::string_view name, Value value) {
    if (name.empty()) return true;
    for (char c : name)
      if (NameAlphabetIndex(c) < 0) return true;
    Table* table = root_.get();
    for (std::size_t i = 0;; ++i) {
      const int slot = i == 0 ? static_cast<unsigned char>(name[i]) : NameAlphabetIndex(name[i]);
      Entry& entry = (*table)[slot];
      if (i + 1 == name.size()) {
        entry.value = value;
        return true;
      }
      if (!entry.child) {
        try {
          entry.child = NewTable(NameAlphabetSize());
        } catch (const std::bad_alloc&) {
          return false;
        }
        ++tables_;
      }
      table = entry.child.get();
    }
  }

  Value Find(std::string_view name) const {
    if (name.empty()) return none_;
    const Table* table = root_.get();
    for (std::size_t i = 0;; ++i) {
      const int slot = i == 0 ? static_cast<unsigned char>(name[i]) : NameAlphabetIndex(name[i]);
      if (slot < 0 || NameAlphabetIndex(name[i]) < 0) return none_;
      const Entry& entry = (*table)[slot];
      if (i + 1 == name.size()) return entry.value;
      if (!entry.child) return none_;
      table = entry.child.get();
    }
  }

 private:
  struct Entry;
  using Table = std::vector<Entry>;
  struct Entry {
    std::unique_ptr<Table> child;
    Value value;
  };
  // A table whose entries hold no child and no value.
  std::unique_ptr<Table> NewTable(int size) const {
    auto table = std::make_unique<Table>(size);
    for (Entry& entry : *table) entry.value = none_;
    return table;
  }

  Value none_;
  std::unique_ptr<Table> root_;
  int tables_ = 0;
};

struct NameIndexes {
  NameTrie<CircuitElement*> parts{nullptr};
  NameTrie<int> nodes{-1};
};

NameIndexes& Indexes() {
  static NameIndexes indexes;
  return indexes;
}

[[maybe_unused]] const bool g_registered = RegisterStateReset(ClearNameIndexes);

}  // namespace

void BuildNameAlphabets() { (void)Letters(); }
int NameAlphabetIndex(char c) { return Letters().index[static_cast<unsigned char>(c)]; }
int NameAlphabetSize() { return Letters().size; }

MessageId InsertPartName(std::string_view name, CircuitElement* part) {
  return Indexes().parts.Insert(name, part) ? kMsgOk : kMsgOutOfMemory;
}
CircuitElement* LookUpPartName(std::string_view name) { return Indexes().parts.Find(name); }
int PartNameIndexSize() { return Indexes().parts.TableCount(); }

MessageId InsertNodeName(std::string_view name, int index) {
  return Indexes().nodes.Insert(name, index) ? kMsgOk : kMsgOutOfMemory;
}
int LookUpNodeName(std::string_view name) { return Indexes().nodes.Find(name); }
int NodeNameIndexSize() { return Indexes().nodes.TableCount(); }

void ClearNameIndexes() {
  Indexes().parts.Clear();
  Indexes().nodes.Clear();
}

}  // namespace qv
