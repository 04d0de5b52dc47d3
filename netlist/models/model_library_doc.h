#pragma once
// Binary model libraries (.LBR): model parameter sets without SPICE text. Each model has a
// name, a model type, a short memo and the values of its type's named parameters. A
// library is read into a CLBRDoc (files of the older layouts are converted), searched by
// the library look-up and written in the current layout.
//
// Current layout (version 0x0006000B), little-endian: the 24-byte binary header ("LBR"),
// 256 zero bytes, int32 count of model types present, per present type in ascending code:
// int32 code, int32 parameter count, the parameter names (int16 length and characters);
// int32 model count, per model: int16 byte length of its values, name (24 bytes, NUL
// ended), int16 type, memo (42 bytes, NUL ended), the values (8 bytes per parameter, in the
// order of its type's name block). Older layouts read: 4 and 5 (headerless, single
// precision, 4 with the older type numbering) and 0x00060001 (doubles, no name blocks).
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/io_doc.h"
#include "core/message_id.h"

namespace qv {

inline constexpr std::int32_t kLibraryVersion4 = 4;
inline constexpr std::int32_t kLibraryVersion5 = 5;
inline constexpr std::int32_t kLibraryVersion6_1 = 0x00060001;
inline constexpr std::int32_t kLibraryVersionCurrent = 0x0006000B;
inline constexpr std::size_t kLibraryNameChars = 23;  // a model name, without its NUL
inline constexpr std::size_t kLibraryMemoChars = 41;

struct LibraryModel {
  std::string name;
  int type = 0;                // model type code below 44
  std::string memo;
  std::vector<double> values;  // one per named parameter; a state character's code
};

class CLBRDoc : public CIODoc {
 public:
  CLBRDoc();

  // Reads a library file and appends its models. 0 or the failure: reported when
  // `report` is set (15055 then); the models the document already had are kept. A file of
  // an older layout is converted (see ConvertOldLibrary).
  MessageId ReadLibraryFile(const std::string& path, bool report);
  // Writes the current layout; 0, or 15055 after reporting. The edited mark is cleared.
  MessageId WriteLibraryFile(const std::string& path);
  MessageId WriteToFile(const std::string& path) override { return WriteLibraryFile(path); }

  // A new model of the type with an empty name and memo and every value 0; null (15002
  // reported) when memory runs out.
  LibraryModel* AddModel(int type);
  // The index of the model within its type whose name equals the name without case; -1.
  int FindModelIndex(std::string_view name, int type) const;
  // The n-th model of a type; null when there is none.
  const LibraryModel* GetModel(int type, int n) const;
  int CountModels(int type) const;
  // Orders each analog type's models by name (digit runs by value), types in code order.
  void Sort();
  // Removes models without a name, then later models of a type named like an earlier one.
  void Pack();

  std::list<LibraryModel> models;
};

// Whether the file is a binary model library of a version this program reads.
bool IsModelLibraryFile(const std::string& path);

// The library's bytes in the current layout (deterministic: the same models give the same
// bytes).
std::string SerializeModelLibrary(const std::list<LibraryModel>& models);

// Parses library bytes of any version into models; 0, 5355 for a file of no known layout,
// 15009 for a length, count or name that does not fit the bytes. version receives the
// layout read.
MessageId ParseModelLibrary(std::string_view bytes, std::list<LibraryModel>& models, std::int32_t& version);

// Trims the name and replaces every character that is not a letter, digit or one of
// $ % * + - / _ by the replacement; BSIM3 and BSIM4 types keep their last point (binned
// models), unless it is the first character.
std::string SanitizeModelName(int type, std::string_view name, char replacement);

// The file operations of writing and converting a library (rename and remove, the C
// library's by default), so tests can make them fail.
struct ModelLibraryFileOperations {
  int (*renameFile)(const char* from, const char* to);
  int (*removeFile)(const char* path);
};
ModelLibraryFileOperations& LibraryFileOperations();

}  // namespace qv
