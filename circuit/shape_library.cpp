#include "circuit/shape_library.h"

#include <new>

#include "circuit/attribute_names.h"
#include "core/paths.h"
#include "core/state_registry.h"

namespace qv {
namespace {

ShapeLibraryState g_state;
ShapeLibraryFileHandlers g_handlers;

[[maybe_unused]] const bool g_registered = RegisterStateReset([] { g_state.g_shapeLibraries.clear(); });

}  // namespace

ShapeLibraryState& ShapeLibraries() { return g_state; }

int FindShapeLibraryByPath(std::string_view path) {
  const auto& libraries = g_state.g_shapeLibraries;
  for (int i = 0; i < static_cast<int>(libraries.size()); ++i)
    if (!libraries[i].stamp.path.empty() && NamesEqualNoCase(libraries[i].stamp.path, path)) return i;
  return -1;
}

int AddShapeLibrary(std::string_view path) {
  const int found = FindShapeLibraryByPath(path);
  if (found >= 0) return found;
  try {
    ShapeLibraryFile& library = g_state.g_shapeLibraries.emplace_back();
    library.stamp.path = path;
    library.stamp.name = GetFileName(path);
    library.stamp.writable = CanWriteFile(path) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(g_state.g_shapeLibraries.size()) - 1;
}

ShapeRecord* FindShapeInLibrary(ShapeLibraryFile& library, std::string_view name) {
  for (ShapeRecord& shape : library.shapes)
    if (NamesEqualNoCase(shape.name, name)) return &shape;
  return nullptr;
}

const ShapeRecord* FindShapeByName(std::string_view name) {
  if (name.empty()) return nullptr;
  if (NamesEqualNoCase(name, "AutoMacro")) return &g_autoMacroShape;
  for (ShapeLibraryFile& library : g_state.g_shapeLibraries)
    if (const ShapeRecord* shape = FindShapeInLibrary(library, name)) return shape;
  return nullptr;
}

ShapeRecord* FindShapeByAlias(std::string_view name) {
  for (ShapeLibraryFile& library : g_state.g_shapeLibraries)
    for (ShapeRecord& shape : library.shapes)
      if (!shape.sourceName.empty() && NamesEqualNoCase(shape.sourceName, name)) return &shape;
  return nullptr;
}

void ClearShapeUsedMarks() {
  for (ShapeLibraryFile& library : g_state.g_shapeLibraries)
    for (ShapeRecord& shape : library.shapes) shape.used = false;
}

void SetShapeLibraryFileHandlers(const ShapeLibraryFileHandlers& handlers) { g_handlers = handlers; }

MessageId ReadShapeLibrary(ShapeLibraryFile& library, const std::string& path, bool report) {
  return g_handlers.read ? g_handlers.read(library, path, report) : kMsgOk;
}

MessageId WriteShapeLibrary(ShapeLibraryFile& library, int version) {
  return g_handlers.write ? g_handlers.write(library, version) : kMsgAlreadyReported;
}

}  // namespace qv
