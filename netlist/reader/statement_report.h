#pragma once
// The statement reader's two ways of reporting an error, kept in one place so that every
// handler reports in the same letter form.
#include "core/message_id.h"

namespace qv {

// Reports the message for a part (null when the statement made none yet); subject fills
// the message's "%s" (null when the text has none). Returns 15055.
MessageId ReportStatementError(MessageId id, const void* part, const char* subject);

// Reports a message that names the offending word of a statement in its "Text:" row,
// with the current scope. Returns 15055.
MessageId ReportStatementWord(MessageId id, int scope, const char* word);

}  // namespace qv

namespace qv {

// Reports a message with three labelled rows (label, value pairs). Returns 15055.
MessageId ReportStatementRows(MessageId id, const char* label1, const char* value1,
                              const char* label2, const char* value2, const char* label3,
                              const char* value3);

}  // namespace qv
