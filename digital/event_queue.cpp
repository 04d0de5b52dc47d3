#include "digital/event_queue.h"

#include <new>
#include <tuple>

#include "core/state_registry.h"
#include "solver/event_list.h"

namespace qv {
namespace {

ChangeBuckets g_pending;
std::vector<std::vector<QueuedChange>> g_spare;  // emptied buckets, their storage kept
// The bucket the last change went into: changes come in runs of one tick (a clock edge
// schedules every flip-flop it reaches with the same delay).
ChangeBuckets::iterator g_last = g_pending.end();
const bool g_registered = RegisterStateReset([] {
  g_pending.clear();
  g_spare.clear();
  g_last = g_pending.end();
});

}  // namespace

MessageId MarkDigitalTick(std::int32_t tick) {
  return ScheduleEvent(static_cast<std::uint32_t>(tick), 0, 0, kEventNodeChange, 0, kMarkerPrimitive, 0);
}

ChangeBuckets& PendingChanges() { return g_pending; }

ChangeBuckets::iterator RemoveBucket(ChangeBuckets::iterator bucket) {
  if (bucket == g_last) g_last = g_pending.end();
  bucket->second.clear();
  try {
    g_spare.push_back(std::move(bucket->second));
  } catch (const std::bad_alloc&) {
  }
  return g_pending.erase(bucket);
}
void ClearPendingChanges() {
  g_pending.clear();
  g_last = g_pending.end();
}

MessageId QueueChange(std::int32_t tick, const QueuedChange& change, bool mayReplace) {
  if (tick < 0) return 0;
  try {
    bool fresh = false;
    ChangeBuckets::iterator it = g_last;
    if (it == g_pending.end() || it->first != tick) {
      std::tie(it, fresh) = g_pending.try_emplace(tick);
      g_last = it;
    }
    std::vector<QueuedChange>& bucket = it->second;
    if (fresh && !g_spare.empty()) {
      bucket = std::move(g_spare.back());
      g_spare.pop_back();
    }
    if (mayReplace && !fresh)
      for (QueuedChange& c : bucket)
        if (c.node == change.node && c.primitive == change.primitive) {
          c = change;
          return 0;
        }
    bucket.push_back(change);
    if (fresh) {
      const MessageId r = MarkDigitalTick(tick);
      if (r) {
        RemoveBucket(it);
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
  return MarkDigitalTick(g_pending.begin()->first);
}

}  // namespace qv
