/*
 * Holds the list of shape libraries and looks up shapes by name or alias and libraries by path.
 * Callers get indices into the list and pointers to records inside it, so removing a library
 * shifts later indices and ends its records. Opening the library for a component file derives the
 * shape file's name, reuses a listed entry, or adds one and reads it, dropping it again on
 * failure. Reading and writing use installed handlers where set, else the built-in file functions.
 */
#include "circuit/shape_library.h"

#include <new>

#include "circuit/attribute_names.h"
#include "circuit/shape_library_file.h"
#include "core/file_base.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

ShapeLibraryState g_state;
ShapeLibraryFileHandlers g_handlers;

// Exists for its initializer, which registers the reset at program start. The reset empties the
// list but leaves installed handlers in place.
[[maybe_unused]] const bool g_registered = RegisterStateReset([] { g_state.g_shapeLibraries.clear(); });

}  // namespace

ShapeLibraryState& ShapeLibraries() { return g_state; }

int FindShapeLibraryByPath(std::string_view path) {
  const auto& libraries = g_state.g_shapeLibraries;
  for (int i = 0; i < static_cast<int>(libraries.size()); ++i)
    if (!libraries[i].stamp.path.empty() && NamesEqualNoCase(libraries[i].stamp.path, path)) return i;
  return -1;
}

// Adds only the entry with its path, name and write access; reading the shapes is left to the
// caller. A path already listed gives its existing index.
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

// AutoMacro is answered before the libraries are searched, so a library shape of that name is not
// reachable here. Otherwise the earliest library holding the name wins.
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

// Libraries after n move down by one, so indices kept elsewhere go stale. An n out of range is
// ignored.
void RemoveShapeLibrary(int n) {
  auto& libraries = g_state.g_shapeLibraries;
  if (n < 0 || n >= static_cast<int>(libraries.size())) return;
  ShapeLibraryFile& library = libraries[static_cast<std::size_t>(n)];
  // The list's records are about to go: no component may keep pointing at one.
  for (ComponentLibraryFile& components : ComponentLibraries().g_componentLibraries)
    for (ComponentDefinition& d : components.definitions)
      if (d.shape && d.shape != &g_autoMacroShape)
        for (const ShapeRecord& shape : library.shapes)
          if (d.shape == &shape) {
            d.shape = nullptr;
            break;
          }
  libraries.erase(libraries.begin() + n);
}

// By the two rules "parts.cmp" gives "parts.shp" and "comp3.lib" gives "SHAPE3.lib". Any other
// name leaves out untouched and returns kMsgAlreadyReported.
MessageId ShapeFileNameForComponentFile(std::string& out, std::string_view componentPath) {
  const std::string extension = GetFileExtension(componentPath);
  if (EqualNoCase(extension, ".cmp")) {
    out = std::string(componentPath);
    ForceExtension(out, "shp");
    return kMsgOk;
  }
  const std::string base = GetFileBaseName(componentPath);
  if (base.size() < 4 || !EqualNoCase(std::string_view(base).substr(0, 4), "comp")) return kMsgAlreadyReported;
  out = GetFileDirectory(componentPath) + "SHAPE" + base.substr(4) + extension;
  return kMsgOk;
}

// An installed handler takes over the whole job, including the check for a library already listed.
int OpenShapeLibraryForComponents(const std::string& componentPath) {
  if (g_handlers.openForComponents) return g_handlers.openForComponents(componentPath);
  std::string companion;
  if (ShapeFileNameForComponentFile(companion, componentPath) != kMsgOk) {
    companion = componentPath;  // names the file the message asks for
    ForceExtension(companion, "shp");
  }
  const int loaded = FindShapeLibraryByPath(companion);
  if (loaded >= 0) return loaded;
  if (FileExists(companion) != kMsgOk) {
    ReportMessage("E", kMsgFileNotFound, companion.c_str());
    return -1;
  }
  const int index = AddShapeLibrary(companion);
  if (index < 0) {
    ReportMessage("E", kMsgOutOfMemory);
    return -1;
  }
  // Fills the entry in place, which is why it has to be added before the read.
  const MessageId result = ReadShapeLibrary(g_state.g_shapeLibraries[static_cast<std::size_t>(index)], companion, true);
  if (result == kMsgOk) return index;
  // An entry left behind empty would be saved over the file it failed to read.
  RemoveShapeLibrary(index);
  // A silent result shows no message, yet the caller still gets -1.
  if (!IsSilentMessage(result)) ReportMessage("E", result, companion.c_str());
  return -1;
}

// Replaces all handlers together; a member left null brings back the built-in behaviour for that
// job.
void SetShapeLibraryFileHandlers(const ShapeLibraryFileHandlers& handlers) { g_handlers = handlers; }

MessageId ReadShapeLibrary(ShapeLibraryFile& library, const std::string& path, bool report) {
  return g_handlers.read ? g_handlers.read(library, path, report) : ReadShapeLibraryFile(library, path, report);
}

MessageId WriteShapeLibrary(ShapeLibraryFile& library, int version) {
  return g_handlers.write ? g_handlers.write(library, version) : WriteShapeLibraryFile(library, version);
}

}  // namespace qv
