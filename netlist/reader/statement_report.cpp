#include "netlist/reader/statement_report.h"

#include "core/report_message.h"
#include "netlist/reader/compile_state.h"

namespace qv {

MessageId ReportStatementError(MessageId id, const void* part, const char* subject) {
  ReportMessage("NE", part, id, subject ? subject : "");
  return kMsgAlreadyReported;
}

MessageId ReportStatementWord(MessageId id, int scope, const char* word) {
  // The 'L' letter takes the statement's line, which names its file through the
  // current circuit's line table; the scope is already part of the statement's place.
  (void)scope;
  const NetlistSource* source = CurrentSource();
  ReportMessage("LtE", source ? source->statementLine : -1, word ? word : "", id);
  return kMsgAlreadyReported;
}

MessageId ReportStatementRows(MessageId id, const char* label1, const char* value1,
                              const char* label2, const char* value2, const char* label3,
                              const char* value3) {
  ReportMessage("MMME", label1, value1, label2, value2, label3, value3, id);
  return kMsgAlreadyReported;
}

}  // namespace qv
