#include "netlist/reader/part_name_index.h"

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "netlist/reader/numbered_name_index.h"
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

// Names of the alphabet with their values: the names kept once, end to end, in one text;
// an open-addressed index over the rows finds them (a large netlist's part names cost a
// few bytes each, where a trie of alphabet-wide tables cost hundreds per name).
template <typename Value>
class NameTable {
 public:
  explicit NameTable(Value none) : none_(none) {}

  void Clear() {
    text_ = std::string();
    rows_ = std::vector<Row>();
    index_.Clear();
  }
  int Count() const { return static_cast<int>(rows_.size()); }

  // False when memory runs out; a name outside the alphabet is not stored (true). A name
  // stored again takes the new value.
  bool Insert(std::string_view name, Value value) {
    if (!InAlphabet(name)) return true;
    try {
      if (text_.size() + name.size() > UINT32_MAX) return false;
      if (rows_.size() == rows_.capacity()) rows_.reserve(rows_.empty() ? 64 : rows_.size() * 2);
      // The new row, findable once the index takes it; a name found already keeps its row.
      text_.append(name);
      rows_.push_back(Row{static_cast<std::uint32_t>(text_.size() - name.size()), static_cast<std::uint32_t>(name.size()), value});
      const int added = static_cast<int>(rows_.size()) - 1;
      int row = -1;
      try {
        row = index_.AddIfAbsent(name, added, Names{this});
      } catch (const std::bad_alloc&) {
        row = -2;
      }
      if (row != added) {
        rows_.pop_back();
        text_.resize(text_.size() - name.size());
        if (row < 0) return false;
        rows_[static_cast<std::size_t>(row)].value = value;
      }
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void Reserve(std::size_t names, std::size_t bytes) {
    try {
      rows_.reserve(names);
      text_.reserve(bytes);
    } catch (const std::bad_alloc&) {
      // Only a hint: the table grows as it did.
    }
  }

  Value Find(std::string_view name) const {
    if (!InAlphabet(name)) return none_;
    const int row = index_.Find(name, Names{this});
    return row < 0 ? none_ : rows_[static_cast<std::size_t>(row)].value;
  }

 private:
  struct Row {
    std::uint32_t start, length;  // in text_
    Value value;
  };
  struct Names {
    const NameTable* table;
    std::string_view operator()(int row) const {
      const Row& r = table->rows_[static_cast<std::size_t>(row)];
      return std::string_view(table->text_).substr(r.start, r.length);
    }
  };
  static bool InAlphabet(std::string_view name) {
    if (name.empty()) return false;
    const Alphabet& letters = Letters();  // once per name, not once per character
    for (char c : name)
      if (letters.index[static_cast<unsigned char>(c)] < 0) return false;
    return true;
  }

  Value none_;
  std::string text_;
  std::vector<Row> rows_;
  NumberedNameIndex index_;
};

bool IsAlphabetMember(char c) { return Letters().index[static_cast<unsigned char>(c)] >= 0; }

// Part names: names without a scope prefix in a numbered table (flat netlists name their
// parts R1, R2, ...), the names of prefixed scopes by scope and local name. A whole name
// lives in one of the two: a name with a point entered whole (kept flat) and the same name
// entered by scope are one name, whose latest part answers.
struct PartNames {
  NameTable<CircuitElement*> flat{nullptr};
  ScopedNameTable<CircuitElement*> scoped{IsAlphabetMember, nullptr};
  int flatWithPoint = 0;  // flat names holding a point: they may equal a scoped whole name

  void Clear() {
    flat.Clear();
    scoped.Clear();
    flatWithPoint = 0;
  }
  int Count() const { return flat.Count() + scoped.Count(); }

  bool InsertWhole(std::string_view name, CircuitElement* part) {
    const bool point = name.find('.') != std::string_view::npos;
    if (point && scoped.Replace(name, part)) return true;
    const int before = flat.Count();
    if (!flat.Insert(name, part)) return false;
    if (point && flat.Count() > before) ++flatWithPoint;
    return true;
  }
  CircuitElement* FindWhole(std::string_view name) const {
    if (name.find('.') == std::string_view::npos) return flat.Find(name);
    if (CircuitElement* part = scoped.FindWhole(name)) return part;
    return flatWithPoint > 0 ? flat.Find(name) : nullptr;
  }
  bool Insert(const PartScopeSource& scopes, int scope, std::string_view name, CircuitElement* part) {
    try {
      if (scope == 1 || !scoped.HasPrefix(scopes, scope)) return InsertWhole(name, part);
      if (flatWithPoint > 0) {
        const std::string whole = scoped.WholeName(scope, name);
        if (flat.Find(whole)) return flat.Insert(whole, part);
      }
      return scoped.Insert(scopes, scope, name, part);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  CircuitElement* Find(const PartScopeSource& scopes, int scope, std::string_view name) {
    if (scope == 1 || !scoped.HasPrefix(scopes, scope)) return FindWhole(name);
    if (CircuitElement* part = scoped.Find(scopes, scope, name)) return part;
    return flatWithPoint > 0 ? flat.Find(scoped.WholeName(scope, name)) : nullptr;
  }
};

PartNames& Parts() {
  static PartNames parts;
  return parts;
}

[[maybe_unused]] const bool g_registered = RegisterStateReset(ClearNameIndexes);

}  // namespace

MessageId InsertPartNameInScope(const PartScopeSource& scopes, int scope, std::string_view name, CircuitElement* part) {
  return Parts().Insert(scopes, scope, name, part) ? kMsgOk : kMsgOutOfMemory;
}
void ReservePartNames(std::size_t names, std::size_t bytes) { Parts().flat.Reserve(names, bytes); }
CircuitElement* LookUpPartName(std::string_view name) { return Parts().FindWhole(name); }
CircuitElement* LookUpPartNameInScope(const PartScopeSource& scopes, int scope, std::string_view name) {
  return Parts().Find(scopes, scope, name);
}
int PartNameIndexSize() { return Parts().Count(); }

void ClearNameIndexes() { Parts().Clear(); }

}  // namespace qv
