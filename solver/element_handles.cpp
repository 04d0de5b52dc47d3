/*
 * Grows one array of matrix-element addresses by doubling, on the heap while small and, on Linux,
 * in a private mapping once large. NewNode appends during a set-up pass and MarkStep notes the
 * count reached, from which CursorAfter and StepValues later find where a step's handles begin and
 * end. Clear draws a new serial, so work keyed on the old one cannot be taken for the handles
 * recorded next.
 */
#include "solver/element_handles.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv {
namespace {

// Arrays of this many bytes or more are mappings of their own.
constexpr std::size_t kMappedBytes = std::size_t{256} << 10;

}  // namespace

ElementHandleList::ElementHandleList(ElementHandleList&& other) noexcept { *this = std::move(other); }

// The serial travels with the array, since a plan keyed on it still describes these handles. The
// source ends empty under a new serial, so refilling it cannot match that plan.
ElementHandleList& ElementHandleList::operator=(ElementHandleList&& other) noexcept {
  if (this == &other) return *this;
  FreeArray();
  handles_ = std::exchange(other.handles_, nullptr);
  count_ = std::exchange(other.count_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  mapped_ = std::exchange(other.mapped_, false);
  serial_ = other.serial_;
  other.serial_ = NextSerial();
  stepCounts_ = std::move(other.stepCounts_);
  other.stepCounts_.clear();
  resistorConstants = std::move(other.resistorConstants);
  capacitorTable = std::move(other.capacitorTable);
  matrixLoadRecorded = std::exchange(other.matrixLoadRecorded, false);
  matrixLoadA0 = other.matrixLoadA0;
  return *this;
}

void ElementHandleList::FreeArray() noexcept {
  if (!handles_) return;
#if defined(__linux__)
  // The mapping's length follows from the capacity, not from the count in use.
  if (mapped_) munmap(handles_, static_cast<std::size_t>(capacity_) * sizeof(ElementHandle));
  else std::free(handles_);
#else
  std::free(handles_);
#endif
  handles_ = nullptr;
  capacity_ = 0;
  mapped_ = false;
}

// Capacity runs 512, 1024, 2048 and so on. At 8 bytes a handle, growing from 16384 to 32768
// reaches 262144 bytes, the first size that is mapped on Linux. A failed growth leaves the old
// array and capacity usable.
bool ElementHandleList::Grow() {
  if (capacity_ > std::numeric_limits<std::int32_t>::max() / 2) return false;
  const std::int32_t capacity = capacity_ < 512 ? 512 : 2 * capacity_;
  const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(ElementHandle);
  const std::size_t oldBytes = static_cast<std::size_t>(capacity_) * sizeof(ElementHandle);
#if defined(__linux__)
  if (bytes >= kMappedBytes) {
    void* grown = mapped_ ? mremap(handles_, oldBytes, bytes, MREMAP_MAYMOVE)
                          : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) return false;
    // Only the change from heap to mapping copies handles here; later growths go through mremap,
    // which keeps the contents.
    if (!mapped_) {
      for (std::int32_t i = 0; i < count_; ++i) static_cast<ElementHandle*>(grown)[i] = handles_[i];
      std::free(handles_);
    }
    handles_ = static_cast<ElementHandle*>(grown);
    capacity_ = capacity;
    mapped_ = true;
    return true;
  }
#endif
  (void)oldBytes;
  void* grown = std::realloc(handles_, bytes);
  if (!grown) return false;
  handles_ = static_cast<ElementHandle*>(grown);
  capacity_ = capacity;
  return true;
}

ElementHandle* ElementHandleList::NewNode() {
  if (count_ == capacity_ && !Grow()) return nullptr;
  ElementHandle* node = handles_ + count_++;
  node->value = nullptr;
  return node;
}

std::uint64_t ElementHandleList::NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void ElementHandleList::Clear() {
  serial_ = NextSerial();
  FreeArray();
  count_ = 0;
  stepCounts_.clear();
  resistorConstants.Clear();
  capacitorTable.Clear();
  matrixLoadRecorded = false;
}

void ElementHandleList::MarkStep(int step) {
  if (step < 0) return;
  if (static_cast<std::size_t>(step) >= stepCounts_.size())
    stepCounts_.resize(static_cast<std::size_t>(step) + 1, 0);
  stepCounts_[static_cast<std::size_t>(step)] = count_;
}

// A step's handles start at the count marked for the step before. With counts 3, 3, 7, step 1 has
// none and gives null, while step 2 starts at handles_ + 3. For step 0, CursorAfter(-1) gives the
// head.
const ElementHandle* ElementHandleList::StepValues(int step) const {
  if (step < 0 || static_cast<std::size_t>(step) >= stepCounts_.size()) return nullptr;
  const ElementHandle* first = CursorAfter(step - 1);
  return first != CursorAfter(step) ? first : nullptr;
}

ElementHandle* ElementHandleList::CursorAfter(int step) const {
  if (step < 0 || static_cast<std::size_t>(step) >= stepCounts_.size()) return head();
  return handles_ + stepCounts_[static_cast<std::size_t>(step)];
}

}  // namespace qv
