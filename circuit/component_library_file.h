#pragma once
// The component library file (.CMP): a binary file with the common 24-byte header "CMP",
// the group tree and the component records, in the current version 8.01 and the exchange
// versions 8.00, 7.00 and 15 (the format of version 6). Integers are little-endian.
// Files of any other extension are of the headerless versions 13 and 14, read only:
// their components name their shapes by number in a companion shape library.
#include <cstdint>
#include <string>
#include <string_view>

#include "circuit/component_library.h"
#include "circuit/shape_library.h"
#include "core/message_id.h"

namespace qv {

inline constexpr std::int32_t kComponentLibraryVersion = 0x80001;
inline constexpr std::int32_t kComponentLibraryVersion7 = 0x70000;
inline constexpr std::int32_t kComponentLibraryVersion6 = 15;
inline constexpr MessageId kMsgCantReadVersion = 14051;  // "%ECan't read the version of %s."
inline constexpr MessageId kMsgFileChangedOnDisk = 13508;
inline constexpr MessageId kMsgOldLibraryLoaded = 13629;   // must be saved under a new name
inline constexpr MessageId kMsgLibraryValuesLimited = 14052;
inline constexpr int kComponentFileFilter = 10127;  // "Component" file-type filter string
inline constexpr const char* kNameAlreadyLoadedTitle = "File has already been loaded enter a new name";

// What the library loading needs of the windows and the program; each may stay null (no
// prompt answers "cancel", palette names and the start-up log are not kept).
struct ComponentLibraryHooks {
  // The save-file prompt with the proposed name, the filter string id and a title (null:
  // the prompt's own); an empty result means cancelled.
  std::string (*promptSaveFileName)(const std::string& proposed, int filterId, const char* title) = nullptr;
  // Renames user palette n (1 to 8) of the main frame.
  void (*setUserPaletteName)(int palette, const std::string& name) = nullptr;
  // A line for the start-up log (the log decides whether it is on).
  void (*writeStartupLog)(const std::string& line) = nullptr;
};
ComponentLibraryHooks& LibraryFileHooks();

// 1 when the caller must not write: the file changed on disk since it was last read or
// written and the user did not answer Yes to 13508; else 0.
int CheckFileChangedOnDisk(const FileStamp& stamp);
// writable = whether the path (the stamp's own when empty) can be written; returns it.
int UpdateFileWritable(FileStamp& stamp, std::string_view path = {});

// The default library: "Demo.cmp" in the program folder.
std::string GetDefaultComponentLibraryName();

struct ComponentLibraryReadOptions {
  bool report = false;            // report a failure once and return 15055
  bool takePaletteNames = false;  // an old file's palette names rename the user palettes
  // The shape library an old-format file numbers its shapes in; null: the companion
  // library (OpenShapeLibraryForComponents).
  ShapeLibraryFile* shapeLibrary = nullptr;
  int* clampedValues = nullptr;   // counts stored values limited to their field
};

// Reads the library from the path into L (its group tree and definitions replace L's;
// a failed read leaves them as they were). Shapes are looked up by name over the loaded
// shape libraries, then in the given one; an unresolved name is kept.
MessageId ReadComponentLibrary(ComponentLibraryFile& library, const std::string& path,
                               const ComponentLibraryReadOptions& options);
MessageId ReadComponentLibrary(ComponentLibraryFile& library, const std::string& path, bool report,
                               int* clampedValues = nullptr);

// Writes L to its stamp.path in the version. In the current version a file changed on
// disk is only overwritten after the user agreed (13508); refusing writes nothing and is
// no error. A library that cannot be written gives 15963
// with the path as the error subject (nothing is written); a library whose counts do not
// fit the file's fields gives 15009 before anything is written.
MessageId WriteComponentLibrary(ComponentLibraryFile& library, std::int32_t version);

// Whether the file at L's path holds exactly what writing L in the version would write.
bool ComponentLibraryMatchesFile(const ComponentLibraryFile& library, std::int32_t version);

// Writes L in an exchange version under another name; L and its file stamp keep their
// own path.
MessageId TranslateComponentLibrary(ComponentLibraryFile& library, const std::string& path,
                                    std::int32_t version);

// Reads library `index` from its stamp.path; an old-format file must then be saved under
// a new name in the current version (13629). On failure the entry is removed, the error
// reported once and 15055 returned.
MessageId LoadComponentLibraryFile(int index);
// Loads every entry (a failed one is removed); with none left, the default library.
// 15055 when even that fails.
MessageId LoadAllComponentLibraries();
// Writes every library with a path in the current version, skipping those whose file
// already holds it; each failure is reported. 15055 after a failure, else 0.
MessageId SaveAllComponentLibraries();
// Frees library `index`; later entries move down by one.
void RemoveComponentLibrary(int index);

}  // namespace qv
