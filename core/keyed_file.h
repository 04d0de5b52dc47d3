#pragma once
// KeyedFile: the one object through which the program reads and writes text files.
// Besides a disk file it reads from an in-memory source: a byte range of the open file,
// a whole file loaded at once, or the text page of an open document. The first failure
// is kept as the file's error; later reads return it at once and Close returns it.
//
// Text is written with CR LF line ends (a "\n" in a written text becomes CR LF) and read
// with CR LF or LF. Names passed to the open operations must carry a folder ('/' or '\').
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_base.h"

namespace qv {

// SPICE dialect ids kept by a file; 19606 = not yet detected.
inline constexpr int kDialectNotDetected = 19606;

// File open modes (mode field).
enum KeyedFileMode : int { kFileClosed = 0, kFileWriting = 1, kFileReading = 2 };

// How a KeyedFile reaches the text pages of open documents and the output width option.
// The document layer and the settings install them; without them no document is found
// and the width is 80.
struct KeyedFileHooks {
  // The text of a document's page (pointer and length); false when it has none.
  bool (*pageText)(void* document, int page, const char** text, std::size_t* length) = nullptr;
  // The open document holding the file of this path (the current circuit's include files
  // first, then the open documents), with its text page; null when none.
  void* (*findDocumentForPath)(std::string_view path, int* page) = nullptr;
  // The first open document with a main view whose full path equals the path (any case).
  void* (*findOpenDocumentByPath)(std::string_view path) = nullptr;
  // The main view of a document.
  void* (*mainViewOf)(void* document) = nullptr;
  // Reloads a SPICE text document from its file; false for another kind of document.
  bool (*reloadTextDocument)(void* document) = nullptr;
};
void SetKeyedFileHooks(const KeyedFileHooks& hooks);
const KeyedFileHooks& GetKeyedFileHooks();

class KeyedFile : public FileBase {
 public:
  KeyedFile();
  ~KeyedFile() override = default;

  void Init();

  // ---- Opening: each returns the message id and keeps it as the error.
  MessageId OpenForRead(std::string_view name, const char* openMode);
  MessageId OpenForWrite(std::string_view name, const char* openMode);
  MessageId OpenRead(std::string_view name);  // text mode "r"
  MessageId Create(std::string_view name);    // created or truncated, open for update
  // Writes into a stream the caller opened (a memory stream) as into a created file;
  // 15002 for a null stream. Close closes the stream.
  MessageId CreateOnStream(std::FILE* stream, std::string_view name);
  // Reads a file, but from the open document that holds it when there is one.
  MessageId OpenReadPreferDocument(std::string_view name, int startLine, long long startOffset,
                                   long long endOffset, int page);
  // Reads from a byte range (both offsets included; end -999 = to the end of the file)
  // instead of the whole file, or from the document page.
  void AttachSource(int startLine, long long startOffset, long long endOffset, int page);
  // Reads a whole file into the in-memory source (freed by FreeSource).
  MessageId LoadWholeFile(std::string_view name);
  // Reads from a text held by the caller (not copied; it must outlive the reads).
  void AttachText(const char* text, std::size_t length);
  // Makes a text this file holds the in-memory source, read from its start.
  void TakeText(std::string text);
  void FreeSource();

  // ---- Reading
  // One line of any length; 0xFE becomes CR LF, trailing blanks are cut; 15007 at the
  // end of input with nothing read.
  MessageId ReadLongLine(std::string& line);
  // One line from the disk file only; 15007 at the end.
  MessageId ReadLine(char* buffer, std::size_t size);
  // The bytes of the open disk file from the current position to its end, as they stand
  // (no line-end translation), read in large blocks into a buffer sized once from the
  // file's length (not filled first); 15002 when memory runs out, a read failure as its
  // message id.
  struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
  };
  MessageId ReadRestOfFile(Bytes& bytes);
  // The next line that is neither empty nor a ';' comment, blanks trimmed; an empty text
  // and 0 at the end of input.
  MessageId ReadDataLine(char* buffer, std::size_t size);
  long long Tell();
  void Seek(long long position);

  // ---- Writing: each returns the kept error after the write.
  MessageId Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  MessageId WriteText(std::string_view text);
  MessageId WriteRawText(std::string_view text);

  // Closes the disk file and frees the source; returns the close failure (15978), else
  // the kept error.
  MessageId Close();

  // ---- The two-way serialize stream (serialize_stream.cpp): each writes the value when
  // the file is open for writing and reads it back into the same variable when it is
  // open for reading. Values are followed by "," or, with flag 0x80, a line end. A failed
  // read is kept as the error and leaves the variable unchanged.
  MessageId SerializeDouble(double& value, int flags);
  MessageId SerializeInt(int& value, int flags);
  MessageId SerializeUInt(unsigned int& value, int flags);
  MessageId SerializeLong(long& value, int flags);
  MessageId SerializeShort(std::int16_t& value, int flags);
  MessageId SerializeUShort(std::uint16_t& value, int flags);
  MessageId SerializeByte(std::uint8_t& value, int flags);
  MessageId SerializeIntPair(long& first, long& second, int flags);
  MessageId SerializeRect(long values[4]);
  MessageId SerializeText(char* buffer, std::size_t size, int flags);
  MessageId SerializeTextField(std::string& text, int flags);
  MessageId SerializeLongText(std::string& text);
  MessageId SerializeLineEnd();
  MessageId SkipLines(int count);
  MessageId SerializeMarker(std::string_view name);

  // ---- Fields
  double progressTime = 0;       // seconds of the clock at Init (progress texts every 2 s)
  bool progressShown = false;    // Close clears the status text when set
  long long fileLength = 0;      // bytes of the open disk file
  int mode = kFileClosed;
  std::string fileName;
  bool ownsSource = false;
  int line = 0;                  // current line number, 0-based
  int pageLineCount = 0;
  int statementLine = 0;
  void* sourceDocument = nullptr;
  const char* sourceText = nullptr;
  long long sourceBase = 0;
  std::size_t sourceOffset = 0;
  std::size_t sourceLength = 0;
  int page = 0;
  bool keepCutLines = false;
  bool protectedFlag = false;
  int dialect = kDialectNotDetected;
  bool binaryMode = false;       // no CR LF translation on writing

 private:
  MessageId WriteTranslated(std::string_view text);
  int GetSourceChar();  // next byte of the active source, or EOF

  std::string sourceStorage_;   // the in-memory source when this object holds it
};

// The physical line reader over a KeyedFile: from the in-memory source when attached,
// else from the disk file. Line mode reads up to LF (CR LF is one line end); field mode
// also stops at a comma. At most size - 1 characters are stored; trailing white space is
// cut; the line count advances unless the read stopped at a comma. A kept error is
// returned at once. 0, or 15007 at the end of input.
MessageId ReadLine(KeyedFile& file, char* buffer, std::size_t size, bool fieldMode);

// 0 for a name with a folder; 15038 for an empty name, 15952 for a bare name (both
// record the name as the last-error text).
MessageId CheckAbsoluteFileName(std::string_view name);

// The open document of a path (documents with a main view, path compared without regard
// to case); null when none.
void* FindOpenDocumentByPath(std::string_view path);
// 13510 is reported and 15055 returned when another window than the given view holds the
// path; else 0.
MessageId CheckPathNotOpenElsewhere(const void* view, std::string_view path);
// Lets an open SPICE text document of the path reload its text from the file.
void RefreshOpenTextDocument(std::string_view path);

// The three header keys: "FileType", "Version" ("%d.%02d") and "Program".
MessageId WriteFileHeader(KeyedFile& file, std::string_view type, std::int32_t versionCode);
// "8.1" and "8.10" give 8 << 16 | 10; "8.05" gives 8 << 16 | 5; "8" gives 8 << 16.
std::int32_t ParseVersionText(std::string_view text);
std::string FormatVersion(std::int32_t code);

}  // namespace qv
