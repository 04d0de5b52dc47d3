#pragma once
// The entries of the transient run's event list in time order (the order rules are the
// scheduler's, solver/event_list.cpp): linked entries in one pool, and beside them a
// sorted map from each tick to its first and last entry, so that finding where an entry
// goes takes a look-up, not a walk over the list, and adding or taking an entry
// allocates nothing once the pool has grown to the run's most entries. A digital run
// keeps an entry for every tick at which changes are pending: thousands of them while
// edges travel through a long network.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/message_id.h"
#include "core/sorted_chunk_map.h"

namespace qv {

enum EventKind : std::uint8_t {
  kEventBreakpoint = 0,
  kEventNodeChange = 1,
  kEventSecondaryBreakpoint = 4,  // does not restart the step history
};

struct DigitalEvent {
  std::int32_t tag = 0;
  std::uint32_t tick = 0;
  std::int32_t node = 0;   // digital node of a node change; 0 for breakpoints
  std::int32_t pin = 0;
  std::int32_t state = 0;
  std::uint8_t kind = kEventBreakpoint;
  std::uint8_t attrA = 0;
  std::uint8_t attrB = 0;
};

class EventList {
 public:
  using Entry = std::int32_t;  // an entry's place in the pool; stable while it is listed
  static constexpr Entry kNone = -1;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DigitalEvent;
    using difference_type = std::ptrdiff_t;
    using pointer = const DigitalEvent*;
    using reference = const DigitalEvent&;
    const_iterator() = default;
    const DigitalEvent& operator*() const { return list_->nodes_[static_cast<std::size_t>(at_)].event; }
    const DigitalEvent* operator->() const { return &**this; }
    const_iterator& operator++() {
      at_ = list_->Next(at_);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class EventList;
    const_iterator(const EventList* list, Entry at) : list_(list), at_(at) {}
    const EventList* list_ = nullptr;
    Entry at_ = kNone;
  };

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  const DigitalEvent& front() const { return At(head_); }
  const DigitalEvent& back() const { return At(tail_); }
  const_iterator begin() const { return const_iterator(this, head_); }
  const_iterator end() const { return const_iterator(this, kNone); }

  Entry First() const { return head_; }
  Entry Last() const { return tail_; }
  Entry Next(Entry e) const { return nodes_[static_cast<std::size_t>(e)].next; }
  Entry Prev(Entry e) const { return nodes_[static_cast<std::size_t>(e)].prev; }
  const DigitalEvent& At(Entry e) const { return nodes_[static_cast<std::size_t>(e)].event; }
  // An entry's fields; its tick must not change (ShiftTicks moves them all).
  DigitalEvent& At(Entry e) { return nodes_[static_cast<std::size_t>(e)].event; }

  // The first entry whose tick is not below `tick`; kNone when there is none.
  Entry FirstAtOrAfter(std::uint32_t tick);
  // Adds an entry of `tick` between the neighbours `prev` and `next` (kNone at either end
  // of the list); the tick must lie between theirs. May throw std::bad_alloc, leaving the
  // list as it was.
  Entry InsertBetween(Entry prev, Entry next, std::uint32_t tick);
  void PopFront();
  void clear();
  // Moves every entry back by `shift` ticks (to tick 0 at the earliest); 15002 when the
  // tick map cannot be rebuilt (the list is then emptied).
  MessageId ShiftTicks(std::uint32_t shift);

 private:
  struct Node {
    DigitalEvent event;
    Entry prev = kNone, next = kNone;
  };
  struct Span {  // the entries of one tick
    Entry first = kNone, last = kNone;
  };
  Entry NewNode();  // may throw std::bad_alloc

  std::vector<Node> nodes_;
  Entry free_ = kNone;  // unused nodes, linked through next
  Entry head_ = kNone, tail_ = kNone;
  std::size_t count_ = 0;
  SortedChunkMap<std::uint32_t, Span> ticks_;
};

}  // namespace qv
