#include "digital/event_queue.h"

#include <new>
#include <tuple>

#include "core/state_registry.h"
#include "solver/event_list.h"

namespace qv {

std::pair<ChangeBuckets::iterator, bool> ChangeBuckets::Open(std::int32_t tick) {
  // A bucket number is taken before the tick is added, so that a failure leaves both alone.
  if (free_.empty()) {
    free_.reserve(buckets_.size() + 1);  // Remove and clear then never allocate
    buckets_.emplace_back();
    free_.push_back(static_cast<std::int32_t>(buckets_.size() - 1));
  }
  auto made = ticks_.try_emplace(tick);
  if (made.second) {
    made.first->value = free_.back();
    free_.pop_back();
  }
  return made;
}

ChangeBuckets::iterator ChangeBuckets::Remove(iterator it) {
  const std::int32_t number = it->value;
  buckets_[static_cast<std::size_t>(number)].clear();
  free_.push_back(number);
  return ticks_.erase(it);
}

void ChangeBuckets::MakeRoom(ChangeBucket& full) {
  if (free_.empty()) return;
  ChangeBucket& spare = buckets_[static_cast<std::size_t>(free_.back())];
  if (spare.capacity() <= full.size()) return;
  spare.assign(full.begin(), full.end());  // within its capacity: no allocation
  spare.swap(full);
  spare.clear();
}

void ChangeBuckets::clear() {
  for (auto it = ticks_.begin(); it != ticks_.end(); ++it) {
    buckets_[static_cast<std::size_t>(it->value)].clear();
    free_.push_back(it->value);
  }
  ticks_.clear();
}

namespace {

ChangeBuckets g_pending;
// The ticks the last changes went into, with their bucket numbers: changes come in runs
// of a few ticks (a clock edge schedules every flip-flop it reaches with the same one or
// two delays).
constexpr int kRecent = 4;
struct Recent {
  std::int32_t tick = -1;
  std::int32_t bucket = -1;  // -1: none
};
Recent g_recent[kRecent];
int g_nextRecent = 0;
void ForgetRecent() {
  for (Recent& r : g_recent) r = Recent{};
}
const bool g_registered = RegisterStateReset([] {
  g_pending = ChangeBuckets{};
  ForgetRecent();
});

}  // namespace

MessageId MarkDigitalTick(std::int32_t tick) {
  return ScheduleEvent(static_cast<std::uint32_t>(tick), 0, 0, kEventNodeChange, 0, kMarkerPrimitive, 0);
}

ChangeBuckets& PendingChanges() { return g_pending; }

ChangeBuckets::iterator RemoveBucket(ChangeBuckets::iterator bucket) {
  for (Recent& r : g_recent)
    if (r.bucket == bucket->value) r = Recent{};
  return g_pending.Remove(bucket);
}

void ClearPendingChanges() {
  g_pending.clear();
  ForgetRecent();
}

MessageId QueueChange(std::int32_t tick, const QueuedChange& change, bool mayReplace) {
  if (tick < 0) return 0;
  try {
    ChangeBucket* bucket = nullptr;
    for (const Recent& r : g_recent)
      if (r.bucket >= 0 && r.tick == tick) bucket = &g_pending.BucketNumbered(r.bucket);
    bool fresh = false;
    ChangeBuckets::iterator it;
    if (!bucket) {
      std::tie(it, fresh) = g_pending.Open(tick);
      g_recent[g_nextRecent] = Recent{tick, it->value};
      g_nextRecent = (g_nextRecent + 1) % kRecent;
      bucket = &g_pending.Bucket(it);
    }
    if (mayReplace && !fresh)
      for (QueuedChange& c : *bucket)
        if (c.node == change.node && c.primitive == change.primitive) {
          c = change;
          return 0;
        }
    if (bucket->size() == bucket->capacity()) g_pending.MakeRoom(*bucket);
    bucket->push_back(change);
    if (fresh) {
      const MessageId r = MarkDigitalTick(tick);
      if (r) {
        RemoveBucket(g_pending.find(tick));
        return r;
      }
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return 0;
}

MessageId MarkEarliestPendingTick() {
  if (g_pending.empty()) return 0;
  return MarkDigitalTick(ChangeBuckets::Tick(g_pending.begin()));
}

}  // namespace qv
