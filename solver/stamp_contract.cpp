#include "solver/stamp_contract.h"

#include "core/report_message.h"

namespace qv {
namespace {

// Handles from `from` up to (not including) `to`, or to the end of the list when `to` is
// not reached.
int HandlesBetween(const ElementHandle* from, const ElementHandle* to) {
  int count = 0;
  for (const ElementHandle* h = from; h && h != to; h = h->next) ++count;
  return count;
}

}  // namespace

MessageId CheckStampCursor(const ElementHandle* before, const ElementHandle* cursor,
                           const ElementHandle* expected, const char* devices) {
  if (cursor == expected) return kMsgOk;
  ReportMessage("E", kMsgStampsOutOfStep, devices, HandlesBetween(before, cursor),
                HandlesBetween(before, expected));
  return kMsgAlreadyReported;
}

}  // namespace qv
