#pragma once
// Reporting a failure of a model statement: the statement is first recorded as the error
// source (so the error display can lead the user to it), then the message is shown once.
// The result is always 15055, the "already reported" id.
#include <new>
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "core/report_message.h"
#include "netlist/models/model_document.h"

namespace qv {

// Remembers where the statement of the entry is, before a message about it.
void RecordModelErrorSource(ModelDocument& doc, const ModelEntry& entry);

// Reports the message about a statement (entry may be null for a statement that is not yet
// in the table); quote is the statement text shown with the message. The printf arguments
// fill the message's placeholders.
template <typename... Args>
MessageId ReportModelError(ModelDocument& doc, const ModelEntry* entry, const char* quote,
                           MessageId id, Args... args) {
  if (entry) RecordModelErrorSource(doc, *entry);
  ReportMessage("tE", quote ? quote : "", id, args...);
  return kMsgAlreadyReported;
}

// The same with one labelled row ("Parameter:" and the name) below the message.
template <typename... Args>
MessageId ReportModelErrorRow(ModelDocument& doc, const ModelEntry* entry, const char* quote,
                              const char* label, const char* value, MessageId id, Args... args) {
  if (entry) RecordModelErrorSource(doc, *entry);
  ReportMessage("tME", quote ? quote : "", label, value, id, args...);
  return kMsgAlreadyReported;
}

// The text that stands for a statement in messages about its parameters:
// ".model NAME KEYWORD(...)".
std::string ModelStatementQuote(const ModelEntry& entry);

// The one out-of-memory path of the model code: reports 15002 once and gives 15055.
MessageId AbortModelOutOfMemory();

}  // namespace qv
