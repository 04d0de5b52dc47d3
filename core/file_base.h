#pragma once
// The root of the program's file objects: a standard library file handle and the first
// failure met, kept as a message id. Text files (KeyedFile) and binary record files
// (BinaryFile) derive from it.
#include <cstdio>

#include "core/message_id.h"

namespace qv {

// The product name as stored in file headers: a 12-byte field, NUL-padded.
inline constexpr char g_productName[12] = "Quasivolt";

// Message ids of the file layer.
inline constexpr MessageId kMsgNotRecognizedFormat = 5355;  // "%EThis File is not a recognizable format."
inline constexpr MessageId kMsgErrorLoadingFile = 15007;    // "%EError in loading file %s." (also end of input)
inline constexpr MessageId kMsgBadFileFormat = 15009;       // "%EBad format in loading file '%s'."
inline constexpr MessageId kMsgFileNotFound = 15022;        // "%EFile not found '%s'."
inline constexpr MessageId kMsgCannotAccess = 15023;        // "%ECannot access '%s'."
inline constexpr MessageId kMsgNotRegularFile = 15024;      // "%E'%s' is not a regular file."
inline constexpr MessageId kMsgFileTooLarge = 15025;        // "%E'%s' is larger than %d MB ..."
// Text files are read whole into memory: no file larger than this is read.
inline constexpr long long kMaxReadableFileBytes = 1LL << 30;
inline constexpr MessageId kMsgMustSpecifyFileName = 15038; // "%EMust specify filename."
inline constexpr MessageId kMsgFileNameInUse = 13510;       // "%EThat file name is already in use.\n%s."
inline constexpr MessageId kMsgNoSuchFile = kMsgErrnoBase + 2;        // 15952
inline constexpr MessageId kMsgAccessDenied = kMsgErrnoBase + 13;     // 15963
inline constexpr MessageId kMsgTooManyOpenFiles = kMsgErrnoBase + 24; // 15974
inline constexpr MessageId kMsgWriteFailed = kMsgErrnoBase + 28;      // 15978: block not read/written whole

class FileBase {
 public:
  FileBase() = default;
  virtual ~FileBase() = default;  // closes nothing: the owner closes the file first
  FileBase(const FileBase&) = delete;
  FileBase& operator=(const FileBase&) = delete;

  std::FILE* handle = nullptr;  // null while no disk file is open
  MessageId error = kMsgOk;     // the first failure kept
};

// The C library's current error number as a message id: -1 gives 15023, another
// negative number 15022, 0 gives 0 and a positive n gives 15950 + n.
MessageId ErrnoToMessageId();
MessageId ErrnoValueToMessageId(int errorNumber);

// The message id of a failed open. Unlike ErrnoToMessageId an open that failed without
// an error number is reported as "cannot access" and never as "too many open files".
MessageId OpenFailureToMessageId(int errorNumber);

}  // namespace qv
