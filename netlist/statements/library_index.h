#pragma once
// Index files of SPICE text model libraries. An index lists what a library and the
// libraries its .LIB statements name define (models, subcircuits, macros, global
// parameter statements) and where: byte offset and line, so a look-up reads one statement
// instead of the whole library. The index is rebuilt when it is missing, incomplete, of
// another layout, or older than any of its files.
//
// Index file, little-endian: int16 layout version (8), int32 record count, then records
// led by a kind byte: 2 a text file, 3 a binary model library (int32 modification time,
// int16 length and name, a mark byte); 20 a model (int16 length and name, type byte, for
// NMOS/PMOS and their sub-types a bin byte and, when 1, int32 LEVEL and doubles LMIN LMAX
// WMIN WMAX, then, in a text file, int32 offset and line); 21 a subcircuit, 22 a macro
// (name, offset, line); 23 a global .PARAM/.FUNC (offset, line).
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr std::int16_t kLibraryIndexVersion = 8;
inline constexpr std::uint8_t kIndexTextFile = 2;
inline constexpr std::uint8_t kIndexBinaryLibrary = 3;
inline constexpr std::uint8_t kIndexModel = 20;
inline constexpr std::uint8_t kIndexSubckt = 21;
inline constexpr std::uint8_t kIndexMacro = 22;
inline constexpr std::uint8_t kIndexParameter = 23;

struct LibraryIndexFile {
  std::string path;
  std::int32_t modified = 0;  // whole seconds
  std::uint8_t kind = kIndexTextFile;
  std::int64_t size = -1;     // known when the index was built in this program: a file
                              // edited within the same second is seen by its new size
  // Known when this program read the file for the index: the second it read it and a hash
  // of the text. A file whose time is not older than that second may have been written
  // again within it, size and time unchanged: its text is compared then.
  std::int64_t readAt = 0;
  std::size_t contentHash = 0;
};

struct LibraryIndexRecord {
  std::uint8_t kind = 0;
  int file = 0;               // index into the files
  std::string name;           // upper case; empty for parameter statements
  int type = -1;              // model type code of the keyword
  int bin = 0;
  int level = 0;
  double lmin = 0, lmax = 0, wmin = 0, wmax = 0;
  std::int32_t offset = 0;
  std::int32_t line = 0;
};

struct LibraryIndex {
  std::vector<LibraryIndexFile> files;
  std::vector<LibraryIndexRecord> records;
  std::unordered_map<std::string, std::vector<int>> byName;  // record rows by name
};

// A library file's text, read once and kept while the file is unchanged.
std::shared_ptr<const std::string> LibraryText(const std::string& path);

struct LibraryModel;
// A binary model library's models, read once and kept while the file is unchanged; null
// when it cannot be read (error receives the reported id).
std::shared_ptr<const std::list<LibraryModel>> BinaryLibraryModels(const std::string& path, MessageId& error);

// The index file's path: beside the library as NAME_EXT.INX when that folder can be
// written and is not the program's, else in the folder "inx" of the user folder, named
// after the full path.
std::string IndexFilePath(const std::string& libraryPath);

// Builds the index of a library (and of the libraries its .LIB statements name) and
// writes it; 0 or a file error (reported).
MessageId GenerateLibraryIndex(const std::string& libraryPath, LibraryIndex& index);

// The library's index: the one in memory while it is current, else read from the index
// file, else rebuilt. Null when the library cannot be read (error receives the id,
// reported). knownCurrent: the caller found this index current earlier in the same
// compile, so one in memory is taken without asking the file system again.
const LibraryIndex* LoadLibraryIndex(const std::string& libraryPath, MessageId& error,
                                     bool knownCurrent = false);

// Parses index file bytes; false on any length, count or kind that does not fit.
bool ParseLibraryIndex(std::string_view bytes, LibraryIndex& index);
std::string SerializeLibraryIndex(const LibraryIndex& index);

// Test seam: whether a folder may be written (default: access(W_OK)).
void SetFolderWritableTest(std::function<bool(const std::string& folder)> test);

// Test seam: how many indexes were built since start (benchmarks and tests tell a rebuild by it).
int LibraryIndexBuildCount();

// Test seam: forgets the indexes and texts kept in memory.
void ForgetLibraryIndexes();

}  // namespace qv
