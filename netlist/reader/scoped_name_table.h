#pragma once
// A table of the names (part names, node names) of scopes whose names carry a prefix (the
// instance path of a subcircuit or macro call: X1.X2.R1), keyed by scope and local name. The whole name is
// never stored: each scope keeps the hash of its path and, where its path is its caller's
// path, a point and a tail, only that tail and the caller. A row's hash is its scope's hash
// extended by a point and the local name, the same as the hash of the whole name written
// out, so a whole name finds its row as well; names are compared back to front, piece by
// piece, only where the hashes agree. Deep hierarchies thus cost memory and time in
// proportion to their parts, not to the parts times the depth.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct CircuitElement;

// What the table needs of a circuit's scopes. A scope's names are written after its path
// and a point; the path is kept as the path of an earlier scope (caller), a point and a
// tail, or (caller -1) as the tail alone. prefix(circuit, scope, tail, caller, length)
// gives the tail, the caller and the whole path's length; false: the scope's names carry
// no prefix, as scope 1 (the top level) never does.
struct PartScopeSource {
  const void* circuit = nullptr;
  bool (*prefix)(const void* circuit, int scope, std::string_view& tail, int& caller, std::size_t& length) = nullptr;
};

// The whole name of a local name in a scope (the scope's path, a point and the name), or
// the name itself where the scope carries no prefix; written out by walking the callers.
std::string WholeScopedName(const PartScopeSource& source, int scope, std::string_view name);
// Whether text is a scope's path (compared from its end, tail by tail).
bool IsScopePath(const PartScopeSource& source, int scope, std::string_view text);
// The length of that whole name; 0 where the scope carries no prefix.
std::size_t WholeScopedNameLength(const PartScopeSource& source, int scope, std::string_view name);

// The hash names are keyed by: a polynomial over the characters, so that the hash of a
// longer name follows from the hash of its beginning.
class NameHash {
 public:
  static std::uint64_t Extend(std::uint64_t hash, std::string_view text) {
    for (char c : text) hash = Step(hash, static_cast<unsigned char>(c));
    return hash;
  }
  static std::uint64_t Extend(std::uint64_t hash, char c) { return Step(hash, static_cast<unsigned char>(c)); }
  static std::uint64_t Of(std::string_view text) { return Extend(0, text); }

 private:
  static constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
  static constexpr std::uint64_t kBase = 0x2F1B6D0A3C5E97ull % kPrime;
  static std::uint64_t Step(std::uint64_t hash, unsigned c) {
    const unsigned __int128 product = static_cast<unsigned __int128>(hash) * kBase + c + 1;
    std::uint64_t folded = static_cast<std::uint64_t>(product & kPrime) + static_cast<std::uint64_t>(product >> 61);
    folded = (folded & kPrime) + (folded >> 61);
    return folded >= kPrime ? folded - kPrime : folded;
  }
};

// Value: what a name stands for (a part, a node-name table entry); none answers a name not
// stored.
template <typename Value>
class ScopedNameTable {
 public:
  // isMember(c): whether a character belongs to the names' alphabet; a name with another
  // character is neither stored nor found (null: every character does).
  // keyMask: the hash bits rows are told apart by (all; tests pass fewer to make names
  // collide).
  explicit ScopedNameTable(bool (*isMember)(char c), Value none, std::uint64_t keyMask = ~std::uint64_t{0})
      : isMember_(isMember), none_(none), keyMask_(keyMask) {}

  void Clear();
  int Count() const { return static_cast<int>(rows_.size()); }

  // Whether the scope's names carry a prefix (read from the source once per scope).
  bool HasPrefix(const PartScopeSource& source, int scope);
  // The whole name of a scope's local name: the path, a point and the name.
  std::string WholeName(int scope, std::string_view name) const;

  // Stores name in a scope with a prefix (another value for a name stored before). False
  // when memory runs out; a name outside the alphabet is not stored (true).
  bool Insert(const PartScopeSource& source, int scope, std::string_view name, Value value);
  // The scope and local name a value was stored under (a name may be found through
  // another split of the same whole name).
  struct Key {
    int scope = -1;
    std::string_view name;
  };
  // The value of a name in a scope with a prefix, or none; key (if given) tells under
  // which scope and local name it was found.
  Value Find(const PartScopeSource& source, int scope, std::string_view name, Key* key = nullptr);
  // The value of a whole name (X1.X2.R1), or none.
  Value FindWhole(std::string_view name, Key* key = nullptr) const;
  // Gives the row of a whole name another value; false when no row has that name.
  bool Replace(std::string_view name, Value value);

 private:
  struct Scope {
    bool known = false;
    bool hasPrefix = false;
    bool inAlphabet = true;      // the whole path is of the alphabet
    int parent = -1;             // the scope whose path, a point and the tail make this one's
    std::uint32_t tailStart = 0, tailLength = 0;  // in text_
    std::uint64_t hash = 0;      // of the whole path
  };
  struct Row {
    std::uint32_t start, length;  // the local name in text_
    int scope;
    std::uint64_t hash;           // of the whole name
    Value value;
  };

  const Scope* ScopeOf(const PartScopeSource& source, int scope);
  void ReadScope(const PartScopeSource& source, int number, bool hasPrefix, std::string_view path, int caller);
  bool InAlphabet(std::string_view text) const;
  std::string_view Text(std::uint32_t start, std::uint32_t length) const {
    return std::string_view(text_).substr(start, length);
  }
  // Whether a row's whole name is the given one, compared from its end.
  bool RowIs(const Row& row, std::string_view whole) const;
  int FindRow(std::uint64_t hash, int scope, std::string_view name, std::string_view whole) const;
  void Grow();
  // The first slot of a hash: its bits mixed, so that names alike in their last
  // characters spread over the whole array.
  std::size_t Slot(std::uint64_t hash, std::size_t mask) const {
    return static_cast<std::size_t>(((hash & keyMask_) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }

  bool (*isMember_)(char c);
  Value none_;
  std::uint64_t keyMask_;
  std::string text_;
  std::vector<Scope> scopes_;
  std::vector<Row> rows_;
  std::vector<std::int32_t> slots_;  // open addressing: row numbers, -1 empty
};

extern template class ScopedNameTable<CircuitElement*>;
extern template class ScopedNameTable<int>;

}  // namespace qv
