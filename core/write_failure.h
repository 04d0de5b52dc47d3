#pragma once
// The one message for a file the program could not write: it names the file and the
// system's reason, so a full disk or a read-only folder is never taken for success.
#include <string_view>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgFileNotWritten = 15010;

// Reports 15010 for the file with the cause (a file error id: 15950 + errno, 15978 ...)
// as its reason; returns 15010.
MessageId ReportWriteFailure(std::string_view path, MessageId cause);

}  // namespace qv
