#pragma once
// Recorded matrix stamps. The set-up pass appends one handle per matrix element a device
// will ever touch, in the device's stamping order; every later load pass walks the same
// handles with the stamp cursor and adds into the element values, with no search and no
// allocation.
#include <cstdint>
#include <vector>

#include "solver/constant_stamps.h"

namespace qv {

// The address of one matrix element's value. The handles are one array in stamping order:
// the handle after `h` is `h + 1` (8 bytes a handle; a 200 000-resistor ladder holds
// 800 000 of them, a 10 000-transistor chain about 170 000).
struct ElementHandle {
  double* value;  // real value of a matrix element (SparseGetElement); the imaginary is value[1]
};

class ElementHandleList {
 public:
  ElementHandleList() = default;
  ElementHandleList(ElementHandleList&& other) noexcept;
  ElementHandleList& operator=(ElementHandleList&& other) noexcept;
  ~ElementHandleList() { FreeArray(); }

  // A new handle at the end, or null when memory runs out. The array may move while it
  // grows: a handle's address holds only until the next NewNode (a set-up pass keeps none
  // across its stamps; the load passes after it never add one).
  ElementHandle* NewNode();
  void Clear();

  // Where a set-up step's handles end: MarkStep records the count when step `step` of a
  // set-up pass is done; CursorAfter is the handle a load pass's cursor must stand on
  // after the same step (the first handle of the steps after it, end() after the last).
  void MarkStep(int step);
  ElementHandle* CursorAfter(int step) const;
  // Set-up step `step`'s handles, in order (null when the step is not marked or has none).
  const ElementHandle* StepValues(int step) const;
  // The first handle (null when there is none), the last, and the place after the last.
  ElementHandle* head() const { return handles_; }
  ElementHandle* tail() const { return count_ > 0 ? handles_ + count_ - 1 : nullptr; }
  ElementHandle* end() const { return handles_ + count_; }
  std::int32_t count() const { return count_; }
  // A number no other list and no earlier set-up of this one had: what is built from the
  // handles (a load's plan of its additions) is keyed on it.
  std::uint64_t serial() const { return serial_; }

  // The resistors' constant stamps on this matrix (constant_stamps.h); cleared with the
  // handles.
  ConstantStamps resistorConstants;
  // The plain capacitors' table on this matrix (constant_stamps.h); cleared with the handles.
  DeviceTable capacitorTable;
  // A time-invariant circuit's matrix depends only on the integration coefficient a0: the
  // a0 of the last pass that loaded this matrix in the time loop (valid while set).
  // Dropped with the constant stamps.
  bool matrixLoadRecorded = false;
  double matrixLoadA0 = 0.0;

 private:
  static std::uint64_t NextSerial();
  bool Grow();
  void FreeArray() noexcept;
  // A small array comes from malloc; a large one (Linux) is a mapping of its own that grows
  // by remapping its pages rather than copying them beside the old ones (a 200 000-resistor
  // ladder's 6 MB), and whose unused tail takes no memory until written.
  ElementHandle* handles_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t capacity_ = 0;
  bool mapped_ = false;
  std::uint64_t serial_ = NextSerial();
  std::vector<std::int32_t> stepCounts_;  // the handle count when each step ended
};

}  // namespace qv
