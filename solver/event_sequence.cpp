/*
 * Keeps linked entries in a pooled vector, with a map from each tick to its first and last entry.
 * Inserting and popping update the links and the map together, since look-ups by tick trust the
 * map to name listed entries. Freed nodes are chained for reuse through their next field.
 */
#include "solver/event_sequence.h"

#include <new>

namespace qv {

// A reused node still holds its old event, which InsertBetween resets. Growing the vector can move
// the nodes, so references from At do not outlast an insert, while Entry numbers do.
EventList::Entry EventList::NewNode() {
  if (free_ != kNone) {
    const Entry e = free_;
    free_ = nodes_[static_cast<std::size_t>(e)].next;
    return e;
  }
  nodes_.emplace_back();
  return static_cast<Entry>(nodes_.size() - 1);
}

EventList::Entry EventList::FirstAtOrAfter(std::uint32_t tick) {
  const auto it = ticks_.lower_bound(tick);
  return it == ticks_.end() ? kNone : it->value.first;
}

EventList::Entry EventList::InsertBetween(Entry prev, Entry next, std::uint32_t tick) {
  const Entry e = NewNode();
  try {
    auto [span, fresh] = ticks_.try_emplace(tick);
    if (fresh) {
      span->value.first = span->value.last = e;
    } else {
      if (span->value.last == prev) span->value.last = e;
      if (span->value.first == next) span->value.first = e;
    }
  } catch (const std::bad_alloc&) {
    // The links are still untouched here, so returning the node to the free chain restores the
    // list.
    nodes_[static_cast<std::size_t>(e)].next = free_;
    free_ = e;
    throw;
  }
  Node& node = nodes_[static_cast<std::size_t>(e)];
  node.event = DigitalEvent{};
  node.event.tick = tick;
  node.prev = prev;
  node.next = next;
  (prev == kNone ? head_ : nodes_[static_cast<std::size_t>(prev)].next) = e;
  (next == kNone ? tail_ : nodes_[static_cast<std::size_t>(next)].prev) = e;
  ++count_;
  return e;
}

void EventList::PopFront() {
  if (head_ == kNone) return;
  const Entry e = head_;
  Node& node = nodes_[static_cast<std::size_t>(e)];
  // The first entry belongs to the earliest tick, the map's first.
  const auto span = ticks_.begin();
  // When the front entry is also its tick's last, the tick has no entries left and leaves the map.
  if (span->value.last == e) ticks_.erase(span);
  else span->value.first = node.next;
  head_ = node.next;
  (head_ == kNone ? tail_ : nodes_[static_cast<std::size_t>(head_)].prev) = kNone;
  // The head has already moved on, so next can now serve the free chain.
  node.next = free_;
  free_ = e;
  --count_;
}

void EventList::clear() {
  nodes_.clear();
  free_ = head_ = tail_ = kNone;
  count_ = 0;
  ticks_.clear();
}

// Rebuilds the map in list order. With shift 100, ticks 40, 100 and 130 become 0, 0 and 30, and
// the first two now share one span.
MessageId EventList::ShiftTicks(std::uint32_t shift) {
  ticks_.clear();
  try {
    for (Entry e = head_; e != kNone; e = Next(e)) {
      DigitalEvent& event = At(e);
      event.tick = event.tick > shift ? event.tick - shift : 0;
      // The ticks keep their order: a tick's entries stay together.
      auto [span, fresh] = ticks_.try_emplace(event.tick);
      if (fresh) span->value.first = e;
      span->value.last = e;
    }
  } catch (const std::bad_alloc&) {
    clear();
    return kMsgOutOfMemory;
  }
  return 0;
}

}  // namespace qv
