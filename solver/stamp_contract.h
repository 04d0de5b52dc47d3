#pragma once
// The contract between a set-up pass and the load passes that replay it: each routine's
// load stamps exactly the elements its set-up made, in the same order, through the stamp
// cursor. The set-up pass marks where each routine's elements end (ElementHandleList::
// MarkStep); after each load routine the cursor must stand on the first element of the
// routines after it. A routine that ends anywhere else would put every later device's
// values on the wrong elements, so the pass stops with 14194 naming its devices.
#include "core/message_id.h"
#include "solver/element_handles.h"

namespace qv {

inline constexpr MessageId kMsgStampsOutOfStep = 14194;

// 0 when the cursor stands where expected; otherwise reports 14194 with the devices' name
// and the counts of elements loaded and made since `before` (the cursor before the
// routine; `end`: the place after the list's last handle), and returns 15055.
MessageId CheckStampCursor(const ElementHandle* before, const ElementHandle* cursor,
                           const ElementHandle* expected, const ElementHandle* end, const char* devices);

}  // namespace qv
