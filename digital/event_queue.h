#pragma once
// The pending node changes of the digital simulator, by tick. The analog time loop sees one
// node-change entry per pending tick in its own event list (node 0, a marker), so that a
// time point lands there; the changes themselves wait here, in buckets of equal tick kept
// in the order they were scheduled. Inserting costs a look-up among the pending ticks, not
// a walk over the pending changes: a tick of thousands of changes stays cheap. The ticks
// sit in a sorted map of chunks and the buckets in a pool whose storage is reused, so that
// a run allocates nothing per tick once the pool has grown to its most pending ticks.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/message_id.h"
#include "core/sorted_chunk_map.h"

namespace qv {

struct QueuedChange {
  std::int32_t node = 0;       // 0: voided (changes nothing when its tick comes)
  std::int32_t primitive = 0;
  std::int16_t value = 0;
  std::uint8_t low = 0, high = 0;
};

using ChangeBucket = std::vector<QueuedChange>;

// The pending ticks in rising order, each with its bucket.
class ChangeBuckets {
 public:
  using Ticks = SortedChunkMap<std::int32_t, std::int32_t>;  // tick, bucket number
  using iterator = Ticks::iterator;

  bool empty() const { return ticks_.empty(); }
  iterator begin() { return ticks_.begin(); }
  iterator end() { return ticks_.end(); }
  iterator find(std::int32_t tick) { return ticks_.find(tick); }
  iterator upper_bound(std::int32_t tick) { return ticks_.upper_bound(tick); }
  static std::int32_t Tick(iterator it) { return it->key; }
  ChangeBucket& Bucket(iterator it) { return BucketNumbered(it->value); }
  ChangeBucket& BucketNumbered(std::int32_t number) { return buckets_[static_cast<std::size_t>(number)]; }

  // The bucket of a tick, made (empty) when missing; second: made. May throw std::bad_alloc.
  std::pair<iterator, bool> Open(std::int32_t tick);
  // Removes a tick with its bucket (whose storage is kept for another tick); the next tick.
  iterator Remove(iterator it);
  // Makes room for one more change in a full bucket from the storage of a removed bucket
  // when that is larger (it takes the full one's smaller storage): ticks scheduled long
  // ahead (a clock's edges) fill up when their time comes, each growing step by step
  // otherwise while the storage of the ticks just taken lies unused.
  void MakeRoom(ChangeBucket& full);
  void clear();

 private:
  Ticks ticks_;
  std::vector<ChangeBucket> buckets_;
  std::vector<std::int32_t> free_;  // bucket numbers of removed ticks
};

// The pending changes.
ChangeBuckets& PendingChanges();
void ClearPendingChanges();

// Removes a bucket; the next one.
ChangeBuckets::iterator RemoveBucket(ChangeBuckets::iterator bucket);

// Adds a change at tick, with the time loop's marker for a new tick. With `mayReplace`, a
// change of the same node and primitive already at that tick takes the new value instead.
// 0 or 15002.
MessageId QueueChange(std::int32_t tick, const QueuedChange& change, bool mayReplace);

// The marker of a tick in the time loop's list: a node change of no node by a primitive
// that does not exist, so that it never stands for another entry of that list (a
// breakpoint at the same tick becomes a node change through it).
inline constexpr std::int32_t kMarkerPrimitive = -1;
MessageId MarkDigitalTick(std::int32_t tick);

// Marks the earliest pending tick in the time loop's list again (a marker may have been
// merged with a neighbouring entry of that list).
MessageId MarkEarliestPendingTick();

// Calls visit(tick, change) for the changes of node n by primitive p at ticks after `from`
// up to `to` (inclusive); visit returns true to remove the change.
template <typename Visit>
void ForPendingChangesOf(int n, int p, std::int32_t from, std::int32_t to, Visit visit) {
  ChangeBuckets& buckets = PendingChanges();
  for (auto it = buckets.upper_bound(from); it != buckets.end() && ChangeBuckets::Tick(it) <= to;) {
    ChangeBucket& bucket = buckets.Bucket(it);
    for (std::size_t i = 0; i < bucket.size();) {
      if (bucket[i].node == n && bucket[i].primitive == p && visit(ChangeBuckets::Tick(it), bucket[i])) {
        bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
    }
    if (bucket.empty()) it = RemoveBucket(it);
    else ++it;
  }
}

}  // namespace qv
