#include "solver/stamp_contract.h"

#include "core/report_message.h"

namespace qv {
namespace {

// Handles from `from` up to (not including) `to`, or to the end of the list when `to` is
// not reached.
int HandlesBetween(const ElementHandle* from, const ElementHandle* to, const ElementHandle* end) {
  if (!from) return 0;
  const ElementHandle* last = to && to >= from && to <= end ? to : end;
  return last >= from ? static_cast<int>(last - from) : 0;
}

}  // namespace

MessageId CheckStampCursor(const ElementHandle* before, const ElementHandle* cursor,
                           const ElementHandle* expected, const ElementHandle* end, const char* devices) {
  if (cursor == expected) return kMsgOk;
  ReportMessage("E", kMsgStampsOutOfStep, devices, HandlesBetween(before, cursor, end),
                HandlesBetween(before, expected, end));
  return kMsgAlreadyReported;
}

}  // namespace qv
