#pragma once
// The shape library file: ".SHP" files (the 24-byte binary header "SHP", versions 9 to
// 13; the program writes 13, and 10 or 11 as exchange copies) and the older headerless
// files of versions 7 and 8 (any other extension). Also the start-up loading of the
// shape libraries, which falls back to the library the program ships, "Standard.shp".
#include <cstdint>
#include <string>

#include "circuit/shape_library.h"
#include "core/message_id.h"

namespace qv {

inline constexpr int kShapeLibraryVersion = 13;
inline constexpr const char* kDefaultShapeLibraryName = "Standard.shp";
inline constexpr int kShapeFileFilter = 10130;  // "Shape (*.SHP)|*.shp|"

// The shape library the program ships: "Standard.shp" in the program folder.
std::string GetDefaultShapeLibraryName();

// Reads the file at `path` into the library (its shapes and index table are replaced;
// after a failure the list holds what was read before it). An open failure is returned
// unchanged; a foreign file (5355) or an unknown version (14051) is reported when
// `report` is set and then gives 15055; a damaged file gives 15009. Every shape read
// holds a packed primitive list that UnpackPrimitives accepts: references to other
// shapes are turned into include records, text primitives carry their face name.
MessageId ReadShapeLibraryFile(ShapeLibraryFile& library, const std::string& path, bool report);

// Writes the library to its path in version 10, 11, 12 or 13. A library that is not
// writable is left alone (0). Before a version 13 write over a file changed on disk the
// user is asked (13508); refusing writes nothing and is no error. An open failure is
// reported and gives 15055; a name or a count that does not fit the file gives 15009
// before anything is written.
MessageId WriteShapeLibraryFile(ShapeLibraryFile& library, int version);

// A library read from a file older than version 12 is kept only once it is saved in the
// current version under a name the user chooses (13629, then the save prompt of the
// library hooks); 15055 when the user declines, after library `n` was removed.
MessageId UpgradeShapeLibrary(int n);

// Reads library n from its own path (reporting failures) and upgrades an old file.
MessageId LoadShapeLibrary(int n);

// Start-up: every registered library in order (a library that fails is removed and its
// error reported); with none left the program's own library. 15055 when even that fails.
MessageId LoadShapeLibraries();

}  // namespace qv
