#pragma once
// What a ".PATH DATA|LIBRARY|PICTURE list" command names, for the code that edits such
// commands (the path lists themselves are core/paths.h).
#include <string_view>

namespace qv {

// The kind (kPathData, kPathLibrary, kPathPicture of core/paths.h) of a ".PATH" command;
// -1 for another text or keyword.
int DotPathKind(std::string_view text);

}  // namespace qv
