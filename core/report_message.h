#pragma once
// ReportMessage: the one way a failure reaches the user. The first argument is a text of
// letters; each letter consumes its own arguments, after which come the printf arguments
// of the message text:
//   E int id            F const char* format   P void* owner     D void* owner handle
//   A (active window)   d void* view           p void* frame     N const void* part
//   T const void* statement                    L int line        t const char* text
//   B const char* caption                      s int 'E' or 'W'  S int style
//   C int* keep-warning flag                   O int, int offsets
//   M const char*, const char* row             m const char* row label
//   l const char* const* rows (null-terminated)  n rows into the text   w auto-close
// Other letters consume nothing. Returns the id of the button that closed the box, or 0
// when nothing was shown or the message went to a file.
#include <cstdarg>
#include <cstddef>

#include "core/message_id.h"
#include "core/message_record.h"

namespace qv {

int ReportMessage(const char* letters, ...);
int ReportMessageV(const char* letters, va_list args);

// Fills caption, style, beep, rows and the final text of a record.
void BuildMessageText(MessageRecord& record, MessageId id, const void* part,
                      const void* statement, const char* text, int line, va_list args);

// Delivers a built record to the open report or log file, else to the message box.
int RouteMessage(MessageRecord& record);
// The last part of that delivery: the report files that take messages outside a run's
// numeric output, else the message box (a worker process's messages end here in the
// run's own process).
int DeliverMessageRecord(MessageRecord& record);

// The display text of an id without its %E/%W prefix, cut to the buffer; returns "Error",
// "Warning" or null. 15060 and 15061 give the stored last-error text and replace the id
// by the stored last-error id.
const char* GetMessageText(char* buffer, std::size_t size, MessageId& id);

// The string-table text unchanged, cut to the buffer; empty when the id has no row.
void LoadStringRaw(char* buffer, int id, std::size_t size);

// The string-table text with the percent sign of a leading "%E"/"%W" replaced by '#', so
// the text itself can serve as a printf format.
void LoadStringText(char* buffer, int id, std::size_t size);

// LoadStringText into the shared 200-byte buffer (overwritten by the next call).
const char* LoadStringShared(int id);

// Reports why a file cannot be written (264 for an empty name, 15950 + errno when its
// folder is missing, 15963 when the file is not writable); returns the reported id, 0
// when the file can be written.
MessageId CheckFileForWrite(void* owner, const char* name);

// Selects the part on its page or shows the statement in its text page (through
// UiServices) and records the error location; does nothing for no source, or when no
// analysis is active and force is 0.
void GoToErrorSource(const void* part, const void* statement, int force);

struct MessageState {
  // Set by the Analysis Limits window around a dynamic analysis it starts: warnings
  // are dropped meanwhile.
  int g_suppressWarnings = 0;
};
MessageState& MessageGlobals();

// The C library's error numbers that 15950 + n can stand for: 1 to kErrnoCount - 1.
inline constexpr int kErrnoCount = 134;

}  // namespace qv
