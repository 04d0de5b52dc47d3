#include "netlist/reader/statement_report.h"

#include "core/report_message.h"

namespace qv {

MessageId ReportStatementError(MessageId id, const void* part, const char* subject) {
  ReportMessage("NE", part, id, subject ? subject : "");
  return kMsgAlreadyReported;
}

MessageId ReportStatementWord(MessageId id, int scope, const char* word) {
  ReportMessage("LtE", scope, word ? word : "", id);
  return kMsgAlreadyReported;
}

MessageId ReportStatementRows(MessageId id, const char* label1, const char* value1,
                              const char* label2, const char* value2, const char* label3,
                              const char* value3) {
  ReportMessage("MMME", label1, value1, label2, value2, label3, value3, id);
  return kMsgAlreadyReported;
}

}  // namespace qv
