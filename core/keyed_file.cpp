/*
 * Moves keyed text between the program and a disk file, an open document's page or a text in
 * memory. An open call resets the object through Init, AttachSource may then put a page or byte
 * range in memory, and Close lets go of handle and source. Reads prefer sourceText, and use the
 * stdio handle only when neither a text nor a document is attached. Writes all pass through
 * WriteTranslated, which supplies CR LF line ends. Failures stored in error stay there between
 * calls, and the line readers return a stored one at once. Document lookups depend on the hooks
 * installed by SetKeyedFileHooks.
 */
#include "core/keyed_file.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "core/key_writers.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/ui_services.h"

namespace qv {
namespace {

// Shared by every KeyedFile. A hook may be left null: each use here tests it first, so without
// hooks no document is found and files are read from disk.
KeyedFileHooks g_hooks;

bool IsWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Needs room for n + 1 bytes, as the terminator goes to buffer[n] even when nothing is trimmed.
// "ab \t" with n = 4 becomes "ab" and gives 2.
std::size_t TrimTrailingWhiteSpace(char* buffer, std::size_t n) {
  while (n > 0 && IsWhiteSpace(static_cast<unsigned char>(buffer[n - 1]))) --n;
  buffer[n] = '\0';
  return n;
}

// A steady clock has no fixed starting date, so only differences between two results have a
// meaning; changes of the system time do not disturb them.
double SecondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Blank lines and lines whose first character after blanks and tabs is ";" carry no data: "  ;
// note" gives false, "  a=1" gives true.
bool IsDataLine(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  return *p != '\0' && *p != ';';
}

std::size_t CountLineFeeds(const char* text, std::size_t length) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] == '\n') ++count;
  return count;
}

}  // namespace

void SetKeyedFileHooks(const KeyedFileHooks& hooks) { g_hooks = hooks; }
const KeyedFileHooks& GetKeyedFileHooks() { return g_hooks; }

// ---- Errors -------------------------------------------------------------------------

MessageId ErrnoValueToMessageId(int errorNumber) {
  // The order matters: -1 must be caught before the general negative case. A positive number is
  // shifted into its own message range, so error 2 becomes kMsgErrnoBase + 2.
  if (errorNumber == -1) return kMsgCannotAccess;
  if (errorNumber < 0) return kMsgFileNotFound;
  if (errorNumber == 0) return kMsgOk;
  return kMsgErrnoBase + errorNumber;
}

MessageId ErrnoToMessageId() { return ErrnoValueToMessageId(errno); }

// What may be read as a text file: a regular file (never a device, a pipe or a socket,
// which may never end) of at most kMaxReadableFileBytes. 0, or the failure with its text
// stored (kMsgLastError).
MessageId CheckReadableFile(std::FILE* file, std::string_view name) {
  struct stat st;
  if (::fstat(::fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) return 0;  // left to the caller
  const std::string text(name);
  if (!S_ISREG(st.st_mode)) {
    SetLastErrorMessage(kMsgNotRegularFile, text.c_str());
    return kMsgLastError;
  }
  if (st.st_size > kMaxReadableFileBytes) {
    // The shift by 20 turns the limit from bytes into units of 1,048,576 bytes for the message
    // text; a limit of 3,145,728 would be shown as 3.
    SetLastErrorMessage(kMsgFileTooLarge, text.c_str(), static_cast<int>(kMaxReadableFileBytes >> 20));
    return kMsgLastError;
  }
  return 0;
}

MessageId OpenFailureToMessageId(int errorNumber) {
  // An open can fail without an error number (e.g. a refused mode); that is no proof of
  // too many open files, so it is reported as a file that cannot be accessed.
  if (errorNumber == 0) return kMsgCannotAccess;
  return ErrnoValueToMessageId(errorNumber);
}

// Both refusals store the name as the last error text, so that the message can show it. The
// callers run this check before any attempt to open.
MessageId CheckAbsoluteFileName(std::string_view name) {
  if (name.empty()) {
    SetLastErrorText(name);
    return kMsgMustSpecifyFileName;
  }
  if (!HasFolderPart(name)) {
    SetLastErrorText(name);
    return kMsgNoSuchFile;
  }
  return kMsgOk;
}

// ---- Construction and opening -------------------------------------------------------

KeyedFile::KeyedFile() { Init(); }

// Overwrites handle without closing it, so a file still open must go through Close before the
// object is opened again. This is also where an error kept from earlier use is cleared.
void KeyedFile::Init() {
  handle = nullptr;
  error = kMsgOk;
  progressTime = SecondsNow();
  progressShown = false;
  fileLength = 0;
  mode = kFileClosed;
  fileName.clear();
  ownsSource = false;
  line = 0;
  pageLineCount = 0;
  statementLine = 0;
  sourceDocument = nullptr;
  sourceText = nullptr;
  sourceBase = 0;
  sourceOffset = 0;
  sourceLength = 0;
  page = 0;
  keepCutLines = false;
  protectedFlag = false;
  dialect = kDialectNotDetected;
  binaryMode = false;
  sourceStorage_.clear();
}

// Every failure leaves handle null, mode closed and fileName empty, with the cause in error. The
// name is stored as last error text before the open, ready for a message about it.
MessageId KeyedFile::OpenForRead(std::string_view name, const char* openMode) {
  Init();
  errno = 0;
  if (MessageId check = CheckAbsoluteFileName(name)) return error = check;
  mode = kFileReading;
  line = 0;
  fileName.assign(name);
  SetLastErrorText(name);
  errno = 0;
  handle = OpenFileIgnoringCase(name, openMode);
  if (handle) {
    struct stat st;
    // On POSIX systems a directory can be opened for reading and fails only at the first read, so
    // it is detected here.
    if (::fstat(::fileno(handle), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::fclose(handle);
      handle = nullptr;
      // Set after fclose, which may change errno itself; the null handle then takes the common
      // failure path below, which turns EISDIR into the message.
      errno = EISDIR;
    } else if (MessageId refused = CheckReadableFile(handle, name)) {
      std::fclose(handle);
      handle = nullptr;
      mode = kFileClosed;
      fileName.clear();
      // Returns directly instead of using the errno path, because CheckReadableFile has already
      // stored the complete message that kMsgLastError refers to.
      return error = refused;
    }
  }
  if (!handle) {
    error = OpenFailureToMessageId(errno);
    mode = kFileClosed;
    fileName.clear();
    return error;
  }
  // The mode string decides the later line-end handling: a "b" anywhere in it makes
  // WriteTranslated pass bytes through unchanged.
  binaryMode = std::strchr(openMode, 'b') != nullptr;
  // Length at the time of opening. AttachSource limits its ranges with it and ReadRestOfFile sizes
  // its first buffer by it, though the file may grow afterwards.
  fileLength = FileLength(handle);
  return kMsgOk;
}

MessageId KeyedFile::OpenForWrite(std::string_view name, const char* openMode) {
  Init();
  errno = 0;
  if (MessageId check = CheckAbsoluteFileName(name)) return error = check;
  mode = kFileWriting;
  fileName.assign(name);
  SetLastErrorText(name);
  errno = 0;
  handle = OpenFileIgnoringCase(name, openMode);
  if (!handle) {
    error = OpenFailureToMessageId(errno);
    mode = kFileClosed;
    fileName.clear();
    return error;
  }
  binaryMode = std::strchr(openMode, 'b') != nullptr;
  return kMsgOk;
}

MessageId KeyedFile::OpenRead(std::string_view name) { return OpenForRead(name, "r"); }

MessageId KeyedFile::Create(std::string_view name) { return OpenForWrite(name, "wtc+"); }

// Takes over the stream: Close will call fclose on it. A null stream is reported as lack of
// memory, and the name serves only as a label, since nothing is opened by it.
MessageId KeyedFile::CreateOnStream(std::FILE* stream, std::string_view name) {
  Init();
  if (!stream) return error = kMsgOutOfMemory;
  mode = kFileWriting;
  fileName.assign(name);
  handle = stream;
  binaryMode = false;
  return kMsgOk;
}

// An open document wins over the disk file, so its current page text is read and handle stays
// null. With pageIndex -1 the page found by the hook is used; a disk file has only page 0. An
// endOffset of -2 skips AttachSource.
MessageId KeyedFile::OpenReadPreferDocument(std::string_view name, int startLine, long long startOffset,
                                            long long endOffset, int pageIndex) {
  errno = 0;
  if (MessageId check = CheckAbsoluteFileName(name)) return error = check;
  int documentPage = 0;
  void* document = g_hooks.findDocumentForPath ? g_hooks.findDocumentForPath(name, &documentPage) : nullptr;
  if (document) {
    if (pageIndex == -1) pageIndex = documentPage;
    Init();
    sourceDocument = document;
    mode = kFileReading;
    fileName.assign(name);
  } else {
    if (MessageId opened = OpenForRead(name, "r")) return opened;
    pageIndex = 0;
  }
  if (endOffset != -2) AttachSource(startLine, startOffset, endOffset, pageIndex);
  return kMsgOk;
}

void KeyedFile::AttachSource(int startLine, long long startOffset, long long endOffset, int pageIndex) {
  statementLine = 0;
  line = startLine;
  page = pageIndex;
  if (sourceDocument) {
    // No page is chosen, so only the line number is set; with a document but no text attached,
    // reads report the end.
    if (pageIndex == -1) {
      line = startLine < 0 ? 0 : startLine;
      return;
    }
    const char* text = nullptr;
    std::size_t length = 0;
    if (!g_hooks.pageText || !g_hooks.pageText(sourceDocument, pageIndex, &text, &length) || !text)
      length = 0, text = "";
    ownsSource = false;
    sourceStorage_.clear();
    // Borrowed from the hook, not copied: the page text must stay in place and unchanged while it
    // is read. A page that cannot be fetched is read as an empty text.
    sourceText = text;
    sourceLength = length;
    sourceBase = 0;
    sourceOffset = startOffset < 0 ? 0 : static_cast<std::size_t>(startOffset);
    if (sourceOffset > sourceLength) sourceOffset = sourceLength;
    // The last line needs no line feed, hence the extra one: "a\nb" has one line feed and two
    // lines.
    pageLineCount = static_cast<int>(CountLineFeeds(text, length)) + 1;
    if (startLine == -1) line = static_cast<int>(CountLineFeeds(text, sourceOffset));
    return;
  }
  if (startLine == -1) line = 0;
  if (!handle) return;
  if (startOffset != 0) std::fseek(handle, static_cast<long>(startOffset), SEEK_SET);
  // The offsets are inclusive, and -999 means up to the last byte. For a file of 100 bytes it
  // becomes 99, so a start of 0 reads 99 - 0 + 1 = 100 bytes.
  if (endOffset == -999) endOffset = fileLength > 1 ? fileLength - 1 : 1;
  // The range comes from the caller's records: keep it inside the file.
  if (endOffset > fileLength - 1) endOffset = fileLength - 1;
  // Without a range of at least two bytes no text is attached, and reads go on from the handle,
  // already moved to startOffset.
  if (startOffset < 0 || endOffset <= startOffset) return;
  std::size_t count = static_cast<std::size_t>(endOffset - startOffset + 1);
  try {
    sourceStorage_.assign(count + 1, '\0');
  } catch (const std::bad_alloc&) {
    sourceStorage_.clear();
    return;
  }
  std::fseek(handle, static_cast<long>(startOffset), SEEK_SET);
  std::size_t got = std::fread(sourceStorage_.data(), 1, count, handle);
  // Cut to what was really read, which may be less than count; this has to happen before c_str is
  // taken, because sourceText points into this storage.
  sourceStorage_.resize(got);
  sourceText = sourceStorage_.c_str();
  sourceOffset = 0;
  sourceLength = got;
  // Keeps positions absolute: with a range starting at 200, Tell after ten characters gives 210,
  // and Seek subtracts the same base.
  sourceBase = startOffset;
  ownsSource = true;
}

// Uses a file of its own and closes it before returning, so handle is not touched; later reads
// come from sourceStorage_.
MessageId KeyedFile::LoadWholeFile(std::string_view name) {
  FreeSource();
  SetLastErrorText(name);
  errno = 0;
  std::FILE* file = OpenFileIgnoringCase(name, "ra");
  if (!file) return error = OpenFailureToMessageId(errno);
  if (MessageId refused = CheckReadableFile(file, name)) {
    std::fclose(file);
    return error = refused;
  }
  try {
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) sourceStorage_.append(chunk, got);
    if (sourceStorage_.empty() && std::ferror(file)) error = ErrnoToMessageId();
  } catch (const std::bad_alloc&) {
    sourceStorage_.clear();
    error = kMsgOutOfMemory;
  }
  std::fclose(file);
  sourceText = sourceStorage_.c_str();
  sourceLength = sourceStorage_.size();
  sourceOffset = 0;
  sourceBase = 0;
  ownsSource = false;
  mode = kFileReading;
  return error;
}

// The text is borrowed and must outlive the reading, whereas TakeText keeps its own. A null
// pointer becomes an empty text, so reads meet its end instead of falling back to the handle.
void KeyedFile::AttachText(const char* text, std::size_t length) {
  FreeSource();
  sourceText = text ? text : "";
  sourceLength = text ? length : 0;
  sourceOffset = 0;
  sourceBase = 0;
  mode = kFileReading;
}

void KeyedFile::TakeText(std::string text) {
  FreeSource();
  sourceStorage_ = std::move(text);
  // The pointer is taken after the move, as it must refer to the object's own string; changing
  // sourceStorage_ later would leave it dangling.
  sourceText = sourceStorage_.c_str();
  sourceLength = sourceStorage_.size();
  sourceOffset = 0;
  sourceBase = 0;
  mode = kFileReading;
}

void KeyedFile::FreeSource() {
  sourceStorage_.clear();
  // clear alone may keep the capacity; this asks for the memory of a large text to be given back.
  sourceStorage_.shrink_to_fit();
  sourceText = nullptr;
  sourceLength = 0;
  sourceOffset = 0;
  ownsSource = false;
}

// ---- Reading ------------------------------------------------------------------------

int KeyedFile::GetSourceChar() {
  if (sourceText) {
    if (sourceOffset >= sourceLength) return EOF;
    // The cast keeps byte 0xFF (255) apart from EOF and lets ReadLongLine compare with 0xFE, which
    // a signed char would turn into a negative number.
    return static_cast<unsigned char>(sourceText[sourceOffset++]);
  }
  if (sourceDocument || !handle) return EOF;
  return std::getc(handle);
}

// Reads one line, or in field mode one comma field, and trims white space at its end. The end of
// the input gives kMsgErrorLoadingFile without storing it in file.error, so the object stays
// usable; a stream failure is stored.
MessageId ReadLine(KeyedFile& file, char* buffer, std::size_t size, bool fieldMode) {
  if (file.error) return file.error;
  if (!buffer || size == 0) return kMsgErrorLoadingFile;
  std::size_t n = 0;
  bool anything = false;
  bool stoppedAtComma = false;
  bool cutAndKept = false;
  int c;
  while (true) {
    if (file.sourceText) {
      c = file.sourceOffset < file.sourceLength
              ? static_cast<unsigned char>(file.sourceText[file.sourceOffset++])
              : EOF;
    } else if (!file.sourceDocument && file.handle) {
      c = std::getc(file.handle);
    } else {
      c = EOF;
    }
    if (c == EOF) break;
    anything = true;
    if (c == '\n') break;
    if (c == '\r') {
      // CR LF, or a CR alone (old Macintosh files): either ends the line.
      int next = file.sourceText ? (file.sourceOffset < file.sourceLength
                                        ? static_cast<unsigned char>(file.sourceText[file.sourceOffset++])
                                        : EOF)
                                 : (!file.sourceDocument && file.handle ? std::getc(file.handle) : EOF);
      if (next != '\n' && next != EOF) {
        // One character was read too far and is put back: "a\rb" gives "a" now and "b" next. The
        // stream needs just one character of push-back, which ungetc guarantees.
        if (file.sourceText) --file.sourceOffset;
        else std::ungetc(next, file.handle);
      }
      break;
    }
    // The comma is consumed but not stored, so the next call starts at the following field.
    if (fieldMode && c == ',') {
      stoppedAtComma = true;
      break;
    }
    // One byte is reserved for the terminator. With size 4, "abcdef" gives "abc"; keepCutLines
    // then makes "def" the next read, otherwise it is dropped.
    if (n < size - 1) {
      buffer[n++] = static_cast<char>(c);
    } else if (file.keepCutLines) {
      // Leave the rest of the line for the next read.
      if (file.sourceText) --file.sourceOffset;
      else std::ungetc(c, file.handle);
      cutAndKept = true;
      break;
    }
    // Otherwise the rest of the line (or field) is skipped.
  }
  buffer[n] = '\0';
  if (!file.sourceText && file.handle && std::ferror(file.handle)) {
    MessageId failure = ErrnoToMessageId();
    file.error = failure ? failure : kMsgErrorLoadingFile;
    return file.error;
  }
  if (!anything) return kMsgErrorLoadingFile;
  TrimTrailingWhiteSpace(buffer, n);
  // Counts finished lines only: reading "a,b\n" as two fields raises line once, after "b", and a
  // cut line counts when its last part has been read.
  if (!stoppedAtComma && !cutAndKept) ++file.line;
  return kMsgOk;
}

// Has no length limit and restores the line breaks that key values store as 0xFE. Only spaces are
// removed at the end, tabs stay, and line is not advanced.
MessageId KeyedFile::ReadLongLine(std::string& text) {
  text.clear();
  if (error) return error;
  bool anything = false;
  try {
    while (true) {
      int c = GetSourceChar();
      if (c == EOF) break;
      anything = true;
      if (c == '\n') break;
      if (c == '\r') {
        // CR LF, or a CR alone (old Macintosh files): either ends the line.
        int next = GetSourceChar();
        if (next != '\n' && next != EOF) {
          if (sourceText) --sourceOffset;
          else std::ungetc(next, handle);
        }
        break;
      }
      if (c == 0xFE) text += "\r\n";
      else text += static_cast<char>(c);
    }
  } catch (const std::bad_alloc&) {
    text.clear();
    return kMsgOutOfMemory;
  }
  if (!sourceText && handle && std::ferror(handle)) {
    MessageId failure = ErrnoToMessageId();
    return error = failure ? failure : kMsgErrorLoadingFile;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return anything ? kMsgOk : kMsgErrorLoadingFile;
}

MessageId KeyedFile::ReadLine(char* buffer, std::size_t size) {
  if (error) return error;
  if (!buffer || size == 0) return kMsgErrorLoadingFile;
  buffer[0] = '\0';
  if (!handle) return kMsgErrorLoadingFile;
  // The disk file only, whatever in-memory source is attached.
  const char* savedText = sourceText;
  void* savedDocument = sourceDocument;
  sourceText = nullptr;
  sourceDocument = nullptr;
  // The qualifier is needed because the member of the same name hides the free function. The
  // source fields are null during the call, so it reads from the handle, and they are put back
  // whatever the result.
  MessageId result = qv::ReadLine(*this, buffer, size, false);
  sourceText = savedText;
  sourceDocument = savedDocument;
  return result;
}

// Starts at the handle's current position, so lines already read are not included. On failure
// bytes is emptied and no partial content is handed out.
MessageId KeyedFile::ReadRestOfFile(Bytes& bytes) {
  bytes = Bytes();
  if (error) return error;
  if (!handle || sourceDocument) return kMsgErrorLoadingFile;
  try {
    const long long position = std::ftell(handle);
    const long long expected = position >= 0 && fileLength > position ? fileLength - position : 0;
    // With 100 bytes left the capacity is 101: the first read gives 100, the next gives 0 and ends
    // the loop without enlarging. Only a completely filled buffer leads to a larger one.
    std::size_t capacity = static_cast<std::size_t>(expected) + 1;  // one more shows the end
    bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t got;
    while ((got = std::fread(bytes.data.get() + bytes.size, 1, capacity - bytes.size, handle)) > 0) {
      bytes.size += got;
      if (bytes.size < capacity) continue;
      // A file that grew since it was opened: twice the room.
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(larger.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(larger);
      capacity *= 2;
    }
  } catch (const std::bad_alloc&) {
    bytes = Bytes();
    return error = kMsgOutOfMemory;
  }
  if (std::ferror(handle)) {
    const MessageId failure = ErrnoToMessageId();
    bytes = Bytes();
    return error = failure ? failure : kMsgErrorLoadingFile;
  }
  return kMsgOk;
}

// Skips blank and comment lines. The end of the input is reported as kMsgOk with an empty buffer,
// so callers must test the buffer, not the result, to stop.
MessageId KeyedFile::ReadDataLine(char* buffer, std::size_t size) {
  if (!buffer || size == 0) return kMsgErrorLoadingFile;
  while (true) {
    MessageId result = qv::ReadLine(*this, buffer, size, false);
    if (result == kMsgErrorLoadingFile) {
      buffer[0] = '\0';
      return kMsgOk;
    }
    if (result) return result;
    if (!IsDataLine(buffer)) continue;
    // Trim blanks at both ends.
    char* begin = buffer;
    while (*begin == ' ' || *begin == '\t') ++begin;
    std::size_t length = std::strlen(begin);
    // The ranges overlap, which memcpy does not allow; the extra byte carries the terminator
    // along.
    std::memmove(buffer, begin, length + 1);
    TrimTrailingWhiteSpace(buffer, length);
    return kMsgOk;
  }
}

long long KeyedFile::Tell() {
  if (sourceText) return sourceBase + static_cast<long long>(sourceOffset);
  if (handle) return std::ftell(handle);
  return 0;
}

void KeyedFile::Seek(long long position) {
  if (sourceText) {
    // Positions outside the attached range are moved to its nearest end: with base 200 and length
    // 100, Seek(150) goes to offset 0 and Seek(500) to offset 100.
    long long offset = position - sourceBase;
    if (offset < 0) offset = 0;
    if (offset > static_cast<long long>(sourceLength)) offset = static_cast<long long>(sourceLength);
    sourceOffset = static_cast<std::size_t>(offset);
  } else if (handle) {
    std::fseek(handle, static_cast<long>(position), SEEK_SET);
  }
}

// ---- Writing ------------------------------------------------------------------------

MessageId KeyedFile::WriteTranslated(std::string_view text) {
  if (text.empty()) return error;
  if (!handle) return error;
  // Cleared first, so that a number left by an earlier call is not reported as the cause of a
  // failed write.
  errno = 0;
  // A failed write is never taken as success, even without an error number.
  auto put = [this](const char* data, std::size_t size) {
    if (size == 0 || std::fwrite(data, 1, size, handle) == size) return true;
    const MessageId failure = ErrnoToMessageId();
    error = failure ? failure : kMsgWriteFailed;
    return false;
  };
  if (binaryMode) {
    put(text.data(), text.size());
    return error;
  }
  // The program's own text files are written with CR LF line ends: the text goes out in
  // pieces between the line ends that lack their CR (no copy of the text is made).
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const void* found = std::memchr(text.data() + i, '\n', text.size() - i);
    if (!found) break;
    i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    // The line end is already complete and stays in the current piece; adding a CR here would
    // double it.
    if (i > 0 && text[i - 1] == '\r') continue;
    if (!put(text.data() + start, i - start) || !put("\r", 1)) return error;
    // The next piece starts at the line feed itself, right after the CR just written. "a\nb\r\n"
    // goes out as "a", CR, then "\nb\r\n".
    start = i;
  }
  put(text.data() + start, text.size() - start);
  return error;
}

MessageId KeyedFile::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf uses up args, so formatting a second time into a larger buffer needs its
  // own copy.
  va_copy(copy, args);
  char small[512];
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  MessageId result;
  if (length < 0) {
    va_end(copy);
    return error;
  }
  // The length excludes the terminator, so up to 511 characters fit in small; 512 or more are
  // formatted again in a string of the exact size.
  if (static_cast<std::size_t>(length) < sizeof small) {
    result = WriteTranslated(std::string_view(small, static_cast<std::size_t>(length)));
  } else {
    std::string big(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    big.resize(static_cast<std::size_t>(length));
    result = WriteTranslated(big);
  }
  va_end(copy);
  return result;
}

MessageId KeyedFile::WriteText(std::string_view text) { return WriteTranslated(text); }

// Takes the same path as WriteText: line ends are still completed unless binaryMode is set.
MessageId KeyedFile::WriteRawText(std::string_view text) { return WriteTranslated(text); }

// ---- Closing ------------------------------------------------------------------------

MessageId KeyedFile::Close() {
  if (progressShown) {
    Ui().ShowStatusText("");
    progressShown = false;
  }
  MessageId closeFailure = kMsgOk;
  if (handle) {
    errno = 0;
    // Buffered output may reach the disk only here, so a full disk can show up as late as this;
    // writers must look at the result of Close.
    if (std::fclose(handle) == EOF) {
      // The buffered rest could not be written: the system's reason when it gave one.
      const MessageId cause = ErrnoToMessageId();
      closeFailure = cause > 0 ? cause : kMsgWriteFailed;
    }
    handle = nullptr;
  }
  if (ownsSource) sourceStorage_.clear();
  sourceText = nullptr;
  sourceLength = 0;
  sourceOffset = 0;
  ownsSource = false;
  sourceDocument = nullptr;
  dialect = kDialectNotDetected;
  fileName.clear();
  mode = kFileClosed;
  // A failure to close replaces the kept error; otherwise an earlier read or write error is
  // returned, so one test after Close covers the whole use of the file.
  if (closeFailure) error = closeFailure;
  return error;
}

// ---- Open documents -----------------------------------------------------------------

void* FindOpenDocumentByPath(std::string_view path) {
  if (path.empty() || !g_hooks.findOpenDocumentByPath) return nullptr;
  return g_hooks.findOpenDocumentByPath(path);
}

// A document already shown in the given view is no conflict, which lets a view save to its own
// path. On a conflict the message is shown here, and kMsgAlreadyReported tells the caller so.
MessageId CheckPathNotOpenElsewhere(const void* view, std::string_view path) {
  void* document = FindOpenDocumentByPath(path);
  if (!document) return kMsgOk;
  if (g_hooks.mainViewOf && g_hooks.mainViewOf(document) == view) return kMsgOk;
  std::string text(path);
  ReportMessage("E", kMsgFileNameInUse, text.c_str());
  return kMsgAlreadyReported;
}

void RefreshOpenTextDocument(std::string_view path) {
  void* document = FindOpenDocumentByPath(path);
  if (document && g_hooks.reloadTextDocument) g_hooks.reloadTextDocument(document);
}

// ---- File header --------------------------------------------------------------------

MessageId WriteFileHeader(KeyedFile& file, std::string_view type, std::int32_t versionCode) {
  WriteKeyValue(file, "FileType", type);
  WriteKeyValue(file, "Version", FormatVersion(versionCode));
  // Returning only the last result is enough, since the writers return the file's kept error and a
  // failure of the first two lines is still in it.
  return WriteKeyValue(file, "Program", g_productName);
}

// Packs the major number into the upper 16 bits and the minor into the lower: "8.01" gives
// 0x80001, "8" gives 0x80000. Text that does not start with a number gives major 0.
std::int32_t ParseVersionText(std::string_view text) {
  std::string copy(text);
  std::size_t dot = copy.find('.');
  auto major = static_cast<std::uint32_t>(std::atoi(copy.c_str())) & 0xFFFFu;
  if (dot == std::string::npos) return static_cast<std::int32_t>(major << 16);
  std::uint32_t minor = 0;
  int digits = 0;
  // Reads at most two digits after the dot, so "8.015" counts as 8.01; any other character ends
  // the minor number.
  for (std::size_t i = dot + 1; i < copy.size() && i < dot + 3; ++i) {
    if (copy[i] < '0' || copy[i] > '9') break;
    minor = minor * 10 + static_cast<std::uint32_t>(copy[i] - '0');
    ++digits;
  }
  if (digits == 1) minor *= 10;  // one digit counts as tens: 8.1 is 8.10
  return static_cast<std::int32_t>(major << 16 | minor);
}

std::string FormatVersion(std::int32_t code) {
  char buffer[32];
  // The unsigned cast keeps the shift from copying a sign bit into the major number. Two minor
  // digits make the text read back alike: 0x80001 gives "8.01" and 0x8000A gives "8.10".
  std::snprintf(buffer, sizeof buffer, "%d.%02d", static_cast<int>(static_cast<std::uint32_t>(code) >> 16),
                static_cast<int>(code & 0xFFFF));
  return buffer;
}

}  // namespace qv
