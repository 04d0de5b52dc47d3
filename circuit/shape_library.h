#pragma once
// The loaded shape libraries as far as the circuit side needs them: the list of libraries
// with their shapes, look-up by name and by recorded source name, and adding a library
// entry for a path. The file itself is read and written by shape_library_file.h; tests
// may install handlers of their own (SetShapeLibraryFileHandlers), which then replace
// that reading and writing.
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
  // Old-format files only: the shape of each index number (null where none), which the
  // components of an old-format component library name their shapes by.
  std::vector<ShapeRecord*> indexTable;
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
// Removes library n (nothing for a number out of range): the components that use one of
// its shapes lose their shape reference; later libraries move down by one.
void RemoveShapeLibrary(int n);

// The shape library file that belongs to a component library file: "x.cmp" (any case)
// gives "x.shp"; an old name "compNAME.ext" gives "SHAPENAME.ext" in the same folder.
// 15055 and out unchanged for any other name.
MessageId ShapeFileNameForComponentFile(std::string& out, std::string_view componentPath);

struct ShapeLibraryFileHandlers {
  MessageId (*read)(ShapeLibraryFile& library, const std::string& path, bool report) = nullptr;
  MessageId (*write)(ShapeLibraryFile& library, int version) = nullptr;
  // Finds the shapes of an old-format component library in place of the companion-file
  // look-up below.
  int (*openForComponents)(const std::string& componentPath) = nullptr;
};
// Test seam: the tests put fakes of the shape library file here (a recorder of writes, a
// read that fails); the program always reads and writes the real file.
void SetShapeLibraryFileHandlers(const ShapeLibraryFileHandlers& handlers);
// The installed handler, else the shape library file of shape_library_file.h.
MessageId ReadShapeLibrary(ShapeLibraryFile& library, const std::string& path, bool report);
MessageId WriteShapeLibrary(ShapeLibraryFile& library, int version);

// The shape library whose shapes an old-format component library refers to by number:
// its number, or -1. Without an installed handler the companion file
// (ShapeFileNameForComponentFile) is used: a library already loaded from it, else the
// file is added and read; a missing or unreadable companion is reported and gives -1.
int OpenShapeLibraryForComponents(const std::string& componentPath);

}  // namespace qv
