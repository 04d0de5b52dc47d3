/*
 * Looks up the text for the cause and reports it with the path, using "write error" when the
 * lookup leaves no text.
 */
#include "core/write_failure.h"

#include <string>

#include "core/report_message.h"

namespace qv {

MessageId ReportWriteFailure(std::string_view path, MessageId cause) {
  char reason[256] = "";
  MessageId id = cause;
  GetMessageText(reason, sizeof reason, id);
  // A string_view need not be zero-terminated, so c_str() needs this copy.
  const std::string name(path);
  ReportMessage("E", kMsgFileNotWritten, name.c_str(), reason[0] ? reason : "write error");
  return kMsgFileNotWritten;
}

}  // namespace qv
