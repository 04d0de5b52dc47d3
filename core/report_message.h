#pragma once
// ReportMessage: the one way a failure reaches the user. The first argument is a text of
// letters; each letter consumes its own arguments (E int id, F format text, M label and
// value, ...), after which come the printf arguments of the message text. Returns the id
// of the button that closed the box, or 0 when nothing was shown.
#include <cstddef>

#include "core/message_id.h"

namespace qv {

int ReportMessage(const char* letters, ...);

// The string-table text unchanged, cut to the buffer; empty when the id has no row.
void LoadStringRaw(char* buffer, int id, std::size_t size);

// The string-table text with the percent sign of a leading "%E"/"%W" replaced by '#', so
// the text itself can serve as a printf format.
void LoadStringText(char* buffer, int id, std::size_t size);

// LoadStringText into the shared 200-byte buffer (overwritten by the next call).
const char* LoadStringShared(int id);

}  // namespace qv
