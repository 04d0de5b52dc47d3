#pragma once
// The last-error side channel: file operations store the name of the file they are about
// to open, so a later message (15060, 15061, the file-error ids 15950 + errno and the
// two-subject messages) can name it.
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct LastErrorState {
  std::string g_lastErrorText;   // subject of the next error, usually a file name
  std::string g_lastErrorText2;  // second subject
  MessageId g_lastErrorId = 0;   // id formatted into g_lastErrorText by SetLastErrorMessage
};

LastErrorState& LastError();

// Stores a subject text and clears the last-error id; returns the stored text.
const std::string& SetLastErrorText(std::string_view text);
void SetLastErrorText2(std::string_view text);

// Formats the string-table text of the id (percent of its %E/%W prefix replaced by '#')
// with the printf arguments into the last-error text and remembers the id; reporting
// 15060 or 15061 afterwards shows it.
void SetLastErrorMessage(MessageId id, ...);

void ClearLastErrorTexts();

}  // namespace qv
