#pragma once
// The loaded component libraries: each library file's definitions, file stamp, version
// and group tree. Libraries are referred to by index; entries move when the
// array changes.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_definition.h"
#include "core/message_id.h"

namespace qv {

struct ComponentGroup {
  std::string name;
  std::vector<std::unique_ptr<ComponentGroup>> children;
  std::int16_t kind = 99;
  std::int16_t id = -1;  // -1 for the root
  ComponentGroup* parent = nullptr;
};

// What protects a library file against overwriting a copy changed on disk.
struct FileStamp {
  std::string path;  // full file name; a library's identity (compared ignoring case)
  std::string name;
  int writable = 0;
  std::int32_t modified = 0;  // modification time, 0 when not known
};

struct ComponentLibraryFile {
  std::list<ComponentDefinition> definitions;  // file order
  FileStamp stamp;
  int version = 0;
  std::unique_ptr<ComponentGroup> groupRoot;
};

struct ComponentLibraryState {
  std::vector<ComponentLibraryFile> g_componentLibraries;
};

ComponentLibraryState& ComponentLibraries();

// The index of the library whose path equals the path ignoring case, -1 when none.
int FindComponentLibrary(std::string_view path);

// Sets the resolved shape; a shape also sets the shape name ("AutoMacro" for the
// AutoMacro shape); null leaves the name.
void SetComponentShape(ComponentDefinition& definition, const ShapeRecord* shape);

// Name and pins from a subcircuit or macro header line (".SUBCKT name pin pin ...");
// the pins end at "OPTIONAL:", "PARAMS:" or "TEXT:".
MessageId ParseMacroHeaderPins(ComponentDefinition& definition, std::string_view header);

}  // namespace qv
