#pragma once
// An ordered map from integer keys to small values, held as sorted runs of at most
// kChunkEntries entries (chunks) under a sorted directory of the chunks' first keys. A
// look-up is two binary searches over contiguous memory; an insert moves at most one
// chunk's entries (and the directory when a chunk splits); taking the first entry moves
// nothing. The event queues of a transient run take their entries at the front and add
// them mostly near the back, thousands of distinct keys at a time: an ordered tree would
// allocate a node per entry and chase pointers at every level.
//
// Inserting or erasing invalidates every iterator (erase returns the next one).
// Chunks that fall empty are kept for reuse; the map never shrinks until cleared.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

template <typename Key, typename Value>
class SortedChunkMap {
 public:
  static constexpr int kChunkEntries = 64;

  struct Entry {
    Key key;
    Value value;
  };

  class iterator {
   public:
    iterator() = default;
    Entry& operator*() const { return map_->chunks_[chunk_]->entries[slot_]; }
    Entry* operator->() const { return &**this; }
    iterator& operator++() {
      const Chunk& c = *map_->chunks_[chunk_];
      if (++slot_ == c.end && chunk_ + 1 < map_->chunks_.size()) slot_ = map_->chunks_[++chunk_]->begin;
      return *this;
    }
    bool operator==(const iterator& other) const { return chunk_ == other.chunk_ && slot_ == other.slot_; }

   private:
    friend class SortedChunkMap;
    iterator(SortedChunkMap* map, std::size_t chunk, int slot) : map_(map), chunk_(chunk), slot_(slot) {}
    SortedChunkMap* map_ = nullptr;
    std::size_t chunk_ = 0;
    int slot_ = 0;
  };

  SortedChunkMap() = default;
  SortedChunkMap(const SortedChunkMap&) = delete;
  SortedChunkMap& operator=(const SortedChunkMap&) = delete;
  SortedChunkMap(SortedChunkMap&&) noexcept = default;
  SortedChunkMap& operator=(SortedChunkMap&&) noexcept = default;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  iterator begin() { return chunks_.empty() ? end() : iterator(this, 0, chunks_[0]->begin); }
  // Past the last entry: the end slot of the last chunk (chunk 0, slot 0 when empty).
  iterator end() {
    if (chunks_.empty()) return iterator(this, 0, 0);
    return iterator(this, chunks_.size() - 1, chunks_.back()->end);
  }

  // The first entry whose key is not below `key` (upper_bound: above it).
  iterator lower_bound(Key key) { return Bound(key, false); }
  iterator upper_bound(Key key) { return Bound(key, true); }
  iterator find(Key key) {
    const iterator it = lower_bound(key);
    return it != end() && it->key == key ? it : end();
  }

  // The entry of `key`, made with a value-initialised value when missing (second: made).
  // May throw std::bad_alloc, leaving the map as it was.
  std::pair<iterator, bool> try_emplace(Key key) {
    if (chunks_.empty()) {
      chunks_.push_back(NewChunk());
      directory_.push_back(key);
    }
    // The chunk that holds the key or would: the last whose first key is not above it.
    std::size_t c = ChunkFor(key);
    Chunk* chunk = chunks_[c].get();
    int slot = SlotIn(*chunk, key);
    if (slot < chunk->end && chunk->entries[slot].key == key) return {iterator(this, c, slot), false};
    if (chunk->end - chunk->begin == kChunkEntries) {
      Split(c);  // may throw; the map is unchanged then
      if (slot - chunk->begin >= kChunkEntries / 2) {
        slot -= kChunkEntries / 2;
        chunk = chunks_[++c].get();
      }
    }
    slot = Open(*chunk, slot);
    chunk->entries[slot] = Entry{key, Value{}};
    if (slot == chunk->begin) directory_[c] = key;
    ++size_;
    return {iterator(this, c, slot), true};
  }

  // Removes the entry at `it`; the iterator of the entry after it.
  iterator erase(iterator it) {
    const std::size_t c = it.chunk_;
    Chunk& chunk = *chunks_[c];
    int next = it.slot_;
    if (it.slot_ == chunk.begin) {
      next = ++chunk.begin;
    } else {
      std::move(chunk.entries + it.slot_ + 1, chunk.entries + chunk.end, chunk.entries + it.slot_);
      --chunk.end;
    }
    --size_;
    if (chunk.begin == chunk.end) {
      if (chunks_.size() == 1) {
        chunk.begin = chunk.end = 0;
        return end();
      }
      RemoveChunk(c);
      return c == chunks_.size() ? end() : iterator(this, c, chunks_[c]->begin);
    }
    directory_[c] = chunk.entries[chunk.begin].key;
    if (next == chunk.end && c + 1 < chunks_.size()) return iterator(this, c + 1, chunks_[c + 1]->begin);
    return iterator(this, c, next);
  }

  void clear() {
    try {
      spare_.reserve(spare_.size() + chunks_.size());
      for (auto& c : chunks_) {
        c->begin = c->end = 0;
        spare_.push_back(std::move(c));
      }
    } catch (...) {  // the chunks are freed instead of kept
    }
    chunks_.clear();
    directory_.clear();
    size_ = 0;
  }

 private:
  struct Chunk {
    int begin = 0, end = 0;  // the live entries
    Entry entries[kChunkEntries];
  };

  std::unique_ptr<Chunk> NewChunk() {
    if (spare_.empty()) return std::make_unique<Chunk>();
    std::unique_ptr<Chunk> c = std::move(spare_.back());
    spare_.pop_back();
    return c;
  }

  // The chunk that holds the key or would: the last whose first key is not above it (the
  // last chunk at once for keys at the back, where most of them go).
  std::size_t ChunkFor(Key key) const {
    if (directory_.back() <= key) return directory_.size() - 1;
    const auto it = std::upper_bound(directory_.begin(), directory_.end(), key);
    return it == directory_.begin() ? 0 : static_cast<std::size_t>(it - directory_.begin() - 1);
  }
  static int SlotIn(const Chunk& c, Key key) {
    if (c.begin == c.end || c.entries[c.end - 1].key < key) return c.end;
    const Entry* first = c.entries + c.begin;
    const Entry* last = c.entries + c.end;
    return static_cast<int>(std::lower_bound(first, last, key, [](const Entry& e, Key k) { return e.key < k; }) -
                            c.entries);
  }

  iterator Bound(Key key, bool above) {
    if (chunks_.empty()) return end();
    // The last chunk whose first key is not above the key (for upper_bound: the same).
    std::size_t c = ChunkFor(key);
    const Chunk& chunk = *chunks_[c];
    int slot = chunk.end;
    if (chunk.begin < chunk.end && (above ? !(chunk.entries[chunk.end - 1].key <= key)
                                          : !(chunk.entries[chunk.end - 1].key < key))) {
      const Entry* first = chunk.entries + chunk.begin;
      const Entry* last = chunk.entries + chunk.end;
      const Entry* at = above ? std::upper_bound(first, last, key, [](Key k, const Entry& e) { return k < e.key; })
                              : std::lower_bound(first, last, key, [](const Entry& e, Key k) { return e.key < k; });
      slot = static_cast<int>(at - chunk.entries);
    }
    if (slot < chunk.end || c + 1 == chunks_.size()) return iterator(this, c, slot);
    return iterator(this, c + 1, chunks_[c + 1]->begin);
  }

  // Makes room for an entry at `slot` (the entries from there on move one place up, or
  // those before it one place down when the chunk has room at its front); the slot to
  // write. The chunk has fewer than kChunkEntries entries.
  static int Open(Chunk& c, int slot) {
    if (c.begin > 0 && (c.end == kChunkEntries || slot - c.begin < c.end - slot)) {
      std::move(c.entries + c.begin, c.entries + slot, c.entries + c.begin - 1);
      --c.begin;
      return slot - 1;
    }
    std::move_backward(c.entries + slot, c.entries + c.end, c.entries + c.end + 1);
    ++c.end;
    return slot;
  }

  // Moves the upper half of full chunk c (whose entries then fill it from slot 0) into a
  // new chunk after it. May throw std::bad_alloc before anything has changed.
  void Split(std::size_t c) {
    std::unique_ptr<Chunk> upper = NewChunk();
    directory_.reserve(directory_.size() + 1);
    chunks_.reserve(chunks_.size() + 1);
    Chunk& lower = *chunks_[c];
    const int half = kChunkEntries / 2;
    std::move(lower.entries + half, lower.entries + kChunkEntries, upper->entries);
    upper->begin = 0;
    upper->end = kChunkEntries - half;
    lower.begin = 0;
    lower.end = half;
    directory_.insert(directory_.begin() + static_cast<std::ptrdiff_t>(c) + 1, upper->entries[0].key);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(upper));
  }

  void RemoveChunk(std::size_t c) {
    std::unique_ptr<Chunk> gone = std::move(chunks_[c]);
    gone->begin = gone->end = 0;
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    directory_.erase(directory_.begin() + static_cast<std::ptrdiff_t>(c));
    try {
      spare_.push_back(std::move(gone));
    } catch (...) {
    }
  }

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<Key> directory_;  // the first key of each chunk
  std::vector<std::unique_ptr<Chunk>> spare_;
  std::size_t size_ = 0;
};

}  // namespace qv
