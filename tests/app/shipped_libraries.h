#pragma once
// The engine started as the program starts it, with the shipped shape library
// (Standard.shp) and component library (Demo.cmp) of the build loaded.
#include <gtest/gtest.h>

#include <string>

#include "app/engine_startup.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "tests/app/program_run.h"

namespace qv::test {

// The shipped libraries added to an engine already started (a schematic of library parts
// then finds its components when it is loaded).
inline void LoadShippedLibraries() {
  SetProgramDirectory(ProgramDataFile("Demo.cmp").parent_path().string());
  const std::string shapes = ProgramDataFile("Standard.shp").string();
  const int shapeLibrary = AddShapeLibrary(shapes);
  ASSERT_GE(shapeLibrary, 0);
  ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(shapeLibrary)], shapes, false),
            kMsgOk);
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
  library.stamp.path = ProgramDataFile("Demo.cmp").string();
  ASSERT_EQ(ReadComponentLibrary(library, library.stamp.path, false), kMsgOk);
}

inline void StartEngineWithShippedLibraries() {
  ResetAllState();
  InstallEngine();
  LoadShippedLibraries();
}

}  // namespace qv::test
