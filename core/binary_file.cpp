/*
 * Reads and writes binary records through a locked stdio handle, byte by byte, so the stored
 * format does not depend on the machine's byte order. Opening takes the lock and, for plain
 * reading, caches the file length that later bounds every string length. Reads go through one
 * exact-size helper, and the integer, string and header operations are built on that and on the
 * block write. Failures go into a sticky error that keeps the first one until the next open, so
 * Close can report on the whole session.
 */
#include "core/binary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "core/last_error.h"
#include "core/paths.h"

namespace qv {
namespace {

// "rb" is the plain read case; "wb", "ab" and "r+b" all count as writing and so take the exclusive
// lock.
bool IsWriteMode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// Opens and takes an advisory lock that stands for "write sharing denied": readers share
// the file, a writer excludes every other opener of the program. errno is set on failure.
std::FILE* OpenLocked(std::string_view name, const char* mode) {
  SetLastErrorText(name);
  errno = 0;
  std::string path = FindPathIgnoringCase(name);
  bool write = IsWriteMode(mode);
  std::FILE* file = nullptr;
  if (std::strchr(mode, 'w')) {
    // Lock before truncating, so that a file in use is never emptied.
    int fd = ::open(path.c_str(), (std::strchr(mode, '+') ? O_RDWR : O_WRONLY) | O_CREAT, 0666);
    if (fd < 0) return nullptr;
    // LOCK_NB makes a busy file fail at once instead of waiting for the other opener. The lock
    // belongs to the open file, so closing the handle releases it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
      ::close(fd);
      errno = EACCES;  // the file is in use by another opener
      return nullptr;
    }
    file = ::fdopen(fd, mode);
    if (!file) {
      // close may change errno, and Open turns errno into the message, so the number from fdopen
      // is saved across the call.
      int saved = errno;
      ::close(fd);
      errno = saved;
    }
    return file;
  }
  file = OpenFileIgnoringCase(path, mode);
  if (!file) return nullptr;
  struct stat st;
  // A directory can be opened for reading and fails only at the first read; testing here reports
  // it as an open failure.
  if (::fstat(::fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  if (::flock(::fileno(file), (write ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    std::fclose(file);
    errno = EACCES;  // the file is in use by another opener
    return nullptr;
  }
  return file;
}

}  // namespace

void StoreInt16(unsigned char* out, std::int16_t value) {
  auto u = static_cast<std::uint16_t>(value);
  out[0] = static_cast<unsigned char>(u & 0xFF);
  out[1] = static_cast<unsigned char>(u >> 8);
}

void StoreInt32(unsigned char* out, std::int32_t value) {
  // Shifting the unsigned copy keeps negative values well defined. 0x00010002 is stored as 02 00
  // 01 00.
  auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

std::int16_t LoadInt16(const unsigned char* in) {
  // The cast to 16 bits restores the sign: bytes FE FF give 0xFFFE, which is -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
}

std::int32_t LoadInt32(const unsigned char* in) {
  std::uint32_t u = 0;
  // Each byte is widened before the shift; as a plain int, a byte of 0x80 or more shifted by 24
  // would reach the sign bit.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

MessageId BinaryFile::Open(std::string_view name, const char* openMode) {
  // Opening starts a new error history and overwrites the handle, so an object in use must be
  // closed before it is opened again.
  error = kMsgOk;
  handle = OpenLocked(name, openMode);
  if (!handle) error = OpenFailureToMessageId(errno);
  readLength_ = handle && !IsWriteMode(openMode) ? FileLength(handle) : -1;
  return error;
}

MessageId BinaryFile::OpenRead(std::string_view name) { return Open(name, "rb"); }
MessageId BinaryFile::OpenWrite(std::string_view name) { return Open(name, "wb"); }

MessageId BinaryFile::Close() {
  if (handle) {
    // fclose flushes buffered data, so a full disk may show up only here. This failure replaces an
    // earlier kept error. Clearing the handle makes a second Close harmless: it just returns the
    // error.
    if (std::fclose(handle) == EOF) error = kMsgWriteFailed;
    handle = nullptr;
  }
  return error;
}

long long BinaryFile::BytesLeft() {
  if (!handle) return 0;
  long position = std::ftell(handle);
  long long size = readLength_ >= 0 ? readLength_ : FileLength(handle);
  // An unknown position or length counts as nothing left, which makes the string readers reject
  // any length above zero.
  if (position < 0 || size < position) return 0;
  return size - position;
}

bool BinaryFile::ReadExactly(void* buffer, std::size_t size) {
  if (size == 0) return true;
  if (!handle) return false;
  return std::fread(buffer, 1, size, handle) == size;
}

MessageId BinaryFile::Read(void* buffer, std::size_t size) {
  if (!ReadExactly(buffer, size)) Keep(kMsgWriteFailed);
  return error;
}

MessageId BinaryFile::Write(const void* buffer, std::size_t size) {
  if (size && (!handle || std::fwrite(buffer, 1, size, handle) != size)) Keep(kMsgWriteFailed);
  return error;
}

std::int16_t BinaryFile::ReadInt16() {
  unsigned char bytes[2];
  // ReadInt16 consults errno after a failure, so a number left by an earlier call must not be
  // taken for the reason.
  errno = 0;
  if (!ReadExactly(bytes, 2)) {
    // A short read at the end of the file has no error number: still a failure.
    MessageId failure = ErrnoToMessageId();
    Keep(failure ? failure : kMsgWriteFailed);
    return 0;
  }
  return LoadInt16(bytes);
}

std::int32_t BinaryFile::ReadInt32() {
  unsigned char bytes[4];
  if (!ReadExactly(bytes, 4)) {
    Keep(kMsgWriteFailed);
    return 0;
  }
  return LoadInt32(bytes);
}

MessageId BinaryFile::WriteInt16(std::int16_t value) {
  unsigned char bytes[2];
  StoreInt16(bytes, value);
  return Write(bytes, 2);
}

MessageId BinaryFile::WriteInt32(std::int32_t value) {
  unsigned char bytes[4];
  StoreInt32(bytes, value);
  return Write(bytes, 4);
}

int BinaryFile::ReadShortString(char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  MessageId before = error;
  std::int16_t length = ReadInt16();
  if (error != before) return 0;
  // The negative test comes first because the cast would turn -1 into a huge size. A length equal
  // to the buffer size is refused too, as the terminator needs a byte: a buffer of 8 takes at most
  // 7 characters.
  if (length < 0 || static_cast<std::size_t>(length) >= size || length > BytesLeft()) {
    Keep(kMsgBadFileFormat);
    return 0;
  }
  if (!ReadExactly(buffer, static_cast<std::size_t>(length))) {
    buffer[0] = '\0';
    Keep(kMsgWriteFailed);
    return 0;
  }
  buffer[length] = '\0';
  return 1;
}

MessageId BinaryFile::WriteShortString(std::string_view text) {
  // Longer text is cut without an error, and the length is written after the cut, so it matches
  // the characters that follow.
  if (text.size() > 0x7FFF) text = text.substr(0, 0x7FFF);  // the int16 length's limit
  WriteInt16(static_cast<std::int16_t>(text.size()));
  return Write(text.data(), text.size());
}

MessageId BinaryFile::ReadStringHandle(std::string& text) {
  text.clear();
  MessageId before = error;
  std::int16_t length = ReadInt16();
  if (error != before) {
    Keep(kMsgWriteFailed);
    return error;
  }
  if (length < 0 || length > BytesLeft()) {
    Keep(kMsgBadFileFormat);
    return kMsgBadFileFormat;
  }
  if (length == 0) return kMsgOk;
  try {
    text.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    Keep(kMsgOutOfMemory);
    return kMsgOutOfMemory;
  }
  if (!ReadExactly(text.data(), text.size())) {
    text.clear();
    Keep(kMsgWriteFailed);
  }
  return kMsgOk;
}

MessageId BinaryFile::WriteHeader(std::string_view signature, std::int32_t versionCode) {
  unsigned char header[kBinaryHeaderSize] = {};
  // Copying at most 3 characters leaves byte 3 zero, the terminator ReadHeader looks for.
  std::memcpy(header, signature.data(), std::min<std::size_t>(signature.size(), 3));
  StoreInt32(header + 4, versionCode);
  std::memcpy(header + 8, g_productName, sizeof g_productName);
  // Bytes 20 to 23 are reserved and stay zero.
  return Write(header, sizeof header);
}

MessageId BinaryFile::ReadHeader(std::string_view expectedSignature, std::int32_t* versionOut) {
  unsigned char header[kBinaryHeaderSize] = {};
  if (!ReadExactly(header, sizeof header)) {
    // A file shorter than the header is no file of ours.
    Keep(kMsgNotRecognizedFormat);
    if (versionOut) *versionOut = 0;
    return error;
  }
  // The bounded length search copes with a foreign file that has no NUL in these 4 bytes.
  std::string signature(reinterpret_cast<const char*>(header), ::strnlen(reinterpret_cast<const char*>(header), 4));
  if (signature != expectedSignature) Keep(kMsgNotRecognizedFormat);
  if (versionOut) *versionOut = LoadInt32(header + 4);
  std::string product(reinterpret_cast<const char*>(header + 8),
                      ::strnlen(reinterpret_cast<const char*>(header + 8), 12));
  if (product != g_productName) Keep(kMsgNotRecognizedFormat);
  return error;
}

}  // namespace qv
