#pragma once
// The loaded shape libraries as far as the circuit side needs them: the list of libraries
// with their shapes, look-up by name and by recorded source name, and adding a library
// entry for a path. Reading and writing the shape library file belong to the shape
// editor's module, which installs them (SetShapeLibraryFileHandlers); without them a
// library is neither read nor written.
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/shape_primitives.h"
#include "core/message_id.h"

namespace qv {

struct ShapeLibraryFile {
  std::list<ShapeRecord> shapes;  // file order; stable addresses
  FileStamp stamp;
  int version = 0;
};

struct ShapeLibraryState {
  std::vector<ShapeLibraryFile> g_shapeLibraries;
};
ShapeLibraryState& ShapeLibraries();

// The number of the library with that path (case ignored), else a new empty entry; -1
// when no entry can be made. Nothing is read.
int AddShapeLibrary(std::string_view path);
int FindShapeLibraryByPath(std::string_view path);
// "AUTOMACRO" gives g_autoMacroShape; otherwise the first shape of that name over all
// libraries (case ignored); null when none.
const ShapeRecord* FindShapeByName(std::string_view name);
ShapeRecord* FindShapeInLibrary(ShapeLibraryFile& library, std::string_view name);
// The first shape whose recorded source name matches (case ignored).
ShapeRecord* FindShapeByAlias(std::string_view name);
void ClearShapeUsedMarks();

struct ShapeLibraryFileHandlers {
  MessageId (*read)(ShapeLibraryFile& library, const std::string& path, bool report) = nullptr;
  MessageId (*write)(ShapeLibraryFile& library, int version) = nullptr;
};
void SetShapeLibraryFileHandlers(const ShapeLibraryFileHandlers& handlers);
// Without an installed reader nothing is read (0); without a writer nothing is written
// and 15055 is returned, so a caller never takes an unwritten library for a saved one.
MessageId ReadShapeLibrary(ShapeLibraryFile& library, const std::string& path, bool report);
MessageId WriteShapeLibrary(ShapeLibraryFile& library, int version);

}  // namespace qv
