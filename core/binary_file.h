#pragma once
// BinaryFile: binary record files (component, shape and model libraries, saved analysis
// data). Integers are stored little-endian and read and written field by field. The
// first failure is kept as the error; later operations go on, so a caller reads a whole
// record and checks the result at the end. Every length read from a file is checked
// against the caller's buffer and the bytes left in the file before it is used.
//
// Common header (24 bytes): a signature of up to 3 characters NUL-padded to 4, the int32
// version code (major << 16 | minor), the 12-byte product name field, 4 zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/file_base.h"
#include "core/string_handle.h"

namespace qv {

inline constexpr std::size_t kBinaryHeaderSize = 24;

class BinaryFile : public FileBase {
 public:
  BinaryFile() = default;
  ~BinaryFile() override = default;  // the owner closes the file (Close or the handle)

  // Opens with write sharing denied to other openers; 0 or the failure (also kept).
  MessageId Open(std::string_view name, const char* openMode);
  MessageId OpenRead(std::string_view name);    // "rb"
  MessageId OpenWrite(std::string_view name);   // "wb"
  // Closes the handle; 15978 when the close fails, else the kept error.
  MessageId Close();

  // One block; 15978 when it is not read or written whole. Result: the kept error.
  MessageId Read(void* buffer, std::size_t size);
  MessageId Write(const void* buffer, std::size_t size);
  std::int16_t ReadInt16();  // 0 after a failed read (kept as the error)
  std::int32_t ReadInt32();  // 0 after a failed read (kept as the error)
  MessageId WriteInt16(std::int16_t value);
  MessageId WriteInt32(std::int32_t value);

  // A short string (int16 length, then the characters) into a buffer of the given size,
  // terminated; 1 when read, 0 otherwise (15009 kept for a negative length, one that does
  // not fit the buffer or runs past the end of the file).
  int ReadShortString(char* buffer, std::size_t size);
  MessageId WriteShortString(std::string_view text);
  // A short string into a text; 15009 for a bad length, 15002 when out of memory.
  MessageId ReadStringHandle(std::string& text);

  MessageId WriteHeader(std::string_view signature, std::int32_t versionCode);
  // 5355 (kept) for another signature or product name; the version is delivered anyway.
  MessageId ReadHeader(std::string_view expectedSignature, std::int32_t* versionOut);

  // Bytes from the current position to the end of the file (0 when unknown).
  long long BytesLeft();

 private:
  // A file opened for reading is locked against the program's writers, so its length is
  // taken once at the open rather than once a string; -1 for the other modes.
  long long readLength_ = -1;
  bool ReadExactly(void* buffer, std::size_t size);
  void Keep(MessageId id) {
    if (!error) error = id;
  }
};

// Little-endian field codecs shared by the binary formats.
void StoreInt16(unsigned char* out, std::int16_t value);
void StoreInt32(unsigned char* out, std::int32_t value);
std::int16_t LoadInt16(const unsigned char* in);
std::int32_t LoadInt32(const unsigned char* in);

}  // namespace qv
