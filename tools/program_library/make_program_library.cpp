// Writes the libraries the program ships and loads when the settings name none: the shape
// library Standard.shp (the symbols, program_shapes.cpp) and the component library
// Demo.cmp (program_components.cpp), whose components draw with those shapes. The build
// runs this and puts both files beside the program's other data files
// (build/share/quasivolt).
#include <cstdio>
#include <string>

#include "circuit/component_library_file.h"
#include "circuit/shape_library_file.h"
#include "core/paths.h"
#include "tools/program_library/program_components.h"
#include "tools/program_library/program_shapes.h"

namespace qv {
namespace {

int Build(const std::string& componentPath, const std::string& shapePath) {
  ShapeLibraryFile shapes;
  for (ShapeRecord& shape : symbols::MakeProgramShapes()) {
    if (FindShapeInLibrary(shapes, shape.name)) {
      std::fprintf(stderr, "two shapes are named '%s'\n", shape.name.c_str());
      return 1;
    }
    shapes.shapes.push_back(std::move(shape));
  }
  shapes.stamp.path = shapePath;
  shapes.stamp.writable = 1;
  if (WriteShapeLibraryFile(shapes, kShapeLibraryVersion) != kMsgOk) {
    std::fprintf(stderr, "cannot write %s\n", shapePath.c_str());
    return 1;
  }
  ComponentLibraryFile components;
  if (!symbols::MakeProgramComponents(components, shapes)) return 1;
  components.stamp.path = componentPath;
  components.stamp.writable = 1;
  if (WriteComponentLibrary(components, kComponentLibraryVersion) != kMsgOk) {
    std::fprintf(stderr, "cannot write %s\n", componentPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_program_library <output.cmp> <output.shp>\n");
    return 2;
  }
  // This tool is the one writer of the program's data folder: the libraries go exactly where
  // they are named. The program treats the folder it is installed in as read-only and writes
  // a changed shipped library as the user's copy; the tool therefore names a program folder
  // that holds nothing.
  qv::SetProgramDirectory("/nonexistent/quasivolt-build-tool");
  return qv::Build(argv[1], argv[2]);
}
