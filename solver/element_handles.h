#pragma once
// Recorded matrix stamps. The set-up pass appends one handle per matrix element a device
// will ever touch, in the device's stamping order; every later load pass walks the same
// handles with the stamp cursor and adds into the element values, with no search and no
// allocation. Handles come from blocks and never move.
#include <cstdint>
#include <memory>
#include <vector>

#include "solver/constant_stamps.h"

namespace qv {

// Two pointers: a load pass walks the handles in one direction only, so a handle keeps no
// link back and no tag (half the bytes a pass reads; a 200 000-resistor ladder holds
// 800 000 handles).
struct ElementHandle {
  ElementHandle* next;
  double* value;  // real value of a matrix element (SparseGetElement); the imaginary is value[1]
};

class ElementHandleList {
 public:
  ElementHandleList() = default;
  ElementHandleList(ElementHandleList&&) noexcept = default;
  ElementHandleList& operator=(ElementHandleList&&) noexcept = default;

  // A new handle linked at the tail, or null when memory runs out.
  ElementHandle* NewNode();
  void Clear();

  // Where a set-up step's handles end: MarkStep records the tail when step `step` of a
  // set-up pass is done; CursorAfter is the handle a load pass's cursor must stand on
  // after the same step (the first handle of the steps after it, null after the last).
  void MarkStep(int step);
  ElementHandle* CursorAfter(int step) const;
  // The element values of set-up step `step`'s handles, in order, as one array (made on
  // the first call after a set-up pass; null when memory runs out or the step is not
  // marked), so a load can stamp by index instead of following the handle links.
  double* const* StepValues(int step);
  ElementHandle* head() const { return head_; }
  ElementHandle* tail() const { return tail_; }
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
  static constexpr int kBlockSize = 1024;
  ElementHandle* head_ = nullptr;
  ElementHandle* tail_ = nullptr;
  std::int32_t count_ = 0;
  std::uint64_t serial_ = NextSerial();
  int usedInBlock_ = kBlockSize;
  std::vector<std::unique_ptr<ElementHandle[]>> blocks_;
  std::vector<ElementHandle*> stepEnds_;  // the tail when each step ended (null: no handle yet)
  std::vector<std::int32_t> stepCounts_;  // the handle count when each step ended
  std::vector<std::vector<double*>> stepValues_;  // each asked step's handle values in order (StepValues)
};

}  // namespace qv
