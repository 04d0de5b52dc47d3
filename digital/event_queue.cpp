#include "digital/event_queue.h"

#include <new>
#include <tuple>

#include "core/state_registry.h"
#include "solver/event_list.h"

namespace qv {
namespace {

ChangeBuckets g_pending;
std::vector<std::vector<QueuedChange>> g_spare;  // emptied buckets, their storage kept
// The buckets the last changes went into: changes come in runs of a few ticks (a clock
// edge schedules every flip-flop it reaches with the same one or two delays).
constexpr int kRecent = 4;
ChangeBuckets::iterator g_recent[kRecent];
int g_nextRecent = 0;
void ForgetRecent() {
  for (auto& it : g_recent) it = g_pending.end();
}
const bool g_registered = RegisterStateReset([] {
  g_pending.clear();
  g_spare.clear();
  ForgetRecent();
});
const bool g_recentSet = (ForgetRecent(), true);

}  // namespace

MessageId MarkDigitalTick(std::int32_t tick) {
  return ScheduleEvent(static_cast<std::uint32_t>(tick), 0, 0, kEventNodeChange, 0, kMarkerPrimitive, 0);
}

ChangeBuckets& PendingChanges() { return g_pending; }

ChangeBuckets::iterator RemoveBucket(ChangeBuckets::iterator bucket) {
  for (auto& it : g_recent)
    if (it == bucket) it = g_pending.end();
  bucket->second.clear();
  try {
    g_spare.push_back(std::move(bucket->second));
  } catch (const std::bad_alloc&) {
  }
  return g_pending.erase(bucket);
}
void ClearPendingChanges() {
  g_pending.clear();
  ForgetRecent();
}

MessageId QueueChange(std::int32_t tick, const QueuedChange& change, bool mayReplace) {
  if (tick < 0) return 0;
  try {
    bool fresh = false;
    ChangeBuckets::iterator it = g_pending.end();
    for (const auto& recent : g_recent)
      if (recent != g_pending.end() && recent->first == tick) it = recent;
    if (it == g_pending.end()) {
      std::tie(it, fresh) = g_pending.try_emplace(tick);
      g_recent[g_nextRecent] = it;
      g_nextRecent = (g_nextRecent + 1) % kRecent;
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
