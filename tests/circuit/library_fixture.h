#pragma once
// The component library of circuit file tests: definitions with pins on their grid and a
// real shape from a loaded shape library, so a part read from a file finds its component.
#include <cstdint>
#include <utility>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/shape_library.h"
#include "circuit/shape_primitives.h"

namespace qv::test {

inline ComponentDefinition MakeLibraryDefinition(int type, const char* name, std::vector<std::pair<int, int>> pins) {
  ComponentDefinition d;
  d.type = type;
  d.name = name;
  for (auto [x, y] : pins) {
    ComponentPin p;
    p.x = static_cast<std::int16_t>(x);
    p.y = static_cast<std::int16_t>(y);
    d.pins.push_back(p);
  }
  return d;
}

// Gives every definition of the library a real shape of a loaded shape library, so the
// [ShapeDef] and [CompDef] sections a save writes read back to the same components.
inline void GiveShapes(ComponentLibraryFile& lib) {
  auto& shapeLibraries = ShapeLibraries().g_shapeLibraries;
  if (shapeLibraries.empty()) {
    ShapeRecord& box = shapeLibraries.emplace_back().shapes.emplace_back();
    box.name = "Box";
    box.primitives = PackPrimitives({{kPrimRectangle, 0, MakeRectPayload({0, 0, 8, 8})}});
  }
  for (ComponentDefinition& d : lib.definitions) SetComponentShape(d, &shapeLibraries[0].shapes.front());
}

// The loaded component libraries become one library of a resistor and a ground, with
// `more` definitions after them, all with shapes.
inline ComponentLibraryFile& InstallTestLibrary(std::vector<ComponentDefinition> more = {}) {
  auto& libs = ComponentLibraries().g_componentLibraries;
  libs.clear();
  ComponentLibraryFile& lib = libs.emplace_back();
  lib.definitions.push_back(MakeLibraryDefinition(2, "Resistor", {{0, 0}, {4, 0}}));
  lib.definitions.push_back(MakeLibraryDefinition(18, "Ground", {{0, 0}}));
  for (ComponentDefinition& d : more) lib.definitions.push_back(std::move(d));
  GiveShapes(lib);
  return lib;
}

}  // namespace qv::test
