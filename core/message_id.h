#pragma once
// Results travel between operations as message ids: 0 is success, any other value is a
// string-table id whose text is the message. The command that started an operation
// reports a failure once; ids 15055, 15056 and 15057 are never shown.

namespace qv {

using MessageId = int;

inline constexpr MessageId kMsgOk = 0;
inline constexpr MessageId kMsgOutOfMemory = 15002;     // "%EInsufficient memory."
inline constexpr MessageId kMsgAlreadyReported = 15055;
inline constexpr MessageId kMsgStoppedByUser = 15056;
inline constexpr MessageId kMsgSilent = 15057;
inline constexpr MessageId kMsgLastError = 15060;       // shows the stored last-error text
inline constexpr MessageId kMsgLastMathError = 15061;   // same, for math errors
inline constexpr MessageId kMsgErrnoBase = 15950;       // 15950 + errno: the C library's text
inline constexpr MessageId kMsgProductName = 5356;      // default message box caption

// True for the ids that are never shown to the user.
constexpr bool IsSilentMessage(MessageId id) {
  return id == kMsgOk || id == kMsgAlreadyReported || id == kMsgStoppedByUser ||
         id == kMsgSilent;
}

}  // namespace qv
