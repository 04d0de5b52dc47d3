#include "netlist/statement_report.h"

#include "core/report_message.h"

namespace qv {

// The reporter consumes the arguments of the letters E and F so far; the part and the
// "Text:" row join the letter form when the reporter takes N, L and t.
MessageId ReportStatementError(MessageId id, const void* /*part*/, const char* subject) {
  ReportMessage("E", id, subject ? subject : "");
  return kMsgAlreadyReported;
}

MessageId ReportStatementWord(MessageId id, int /*scope*/, const char* /*word*/) {
  ReportMessage("E", id);
  return kMsgAlreadyReported;
}

}  // namespace qv

namespace qv {

MessageId ReportStatementRows(MessageId id, const char*, const char*, const char*, const char*,
                              const char*, const char*) {
  ReportMessage("E", id);
  return kMsgAlreadyReported;
}

}  // namespace qv
