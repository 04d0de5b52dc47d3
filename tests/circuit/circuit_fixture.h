/*
 * Builds small schematics in memory out of a fixed set of part definitions. FixtureLibrary owns
 * the definitions, while a placed part keeps just a pointer to one, so the library has to live as
 * long as the schematics that use it. The Schematic helpers fill in what the model hands out and
 * return a reference to it, so a test can go on adjusting an element after placing it.
 */
#pragma once
// Small schematics built in code for the circuit tests: a few component definitions and
// helpers that place parts, wires and grid texts.
#include <memory>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/selection_ops.h"

namespace qv::test {

struct PinSpec {
  // Left implicit, with defaults at the end, so that a plain {4, 0} in a pin list becomes a pin
  // without kind, name or node.
  PinSpec(int px, int py, char k = 0, std::string n = {}, std::string a = {})
      : x(px), y(py), kind(k), name(std::move(n)), attached(std::move(a)) {}
  int x, y;
  char kind;
  std::string name;
  std::string attached;  // a hidden pin's node name
};

inline std::unique_ptr<ComponentDefinition> MakeDefinition(int type, const std::string& name,
                                                           const std::vector<PinSpec>& pins) {
  auto d = std::make_unique<ComponentDefinition>();
  d->type = type;
  d->name = name;
  for (const PinSpec& p : pins) {
    ComponentPin pin;
    pin.x = static_cast<std::int16_t>(p.x);
    pin.y = static_cast<std::int16_t>(p.y);
    pin.kind = p.kind;
    pin.name = p.name;
    // The flag follows from the text: the macro's VCC pin, given "VDD", has it set, and its IN pin
    // does not.
    pin.hasAttachedText = !p.attached.empty();
    pin.attachedText = p.attached;
    d->pins.push_back(pin);
  }
  return d;
}

// The library of the fixtures: pins lie on the part's grid, relative to its origin.
struct FixtureLibrary {
  std::unique_ptr<ComponentDefinition> resistor = MakeDefinition(2, "Resistor", {{0, 0}, {4, 0}});
  std::unique_ptr<ComponentDefinition> ground = MakeDefinition(18, "Ground", {{0, 0}});
  std::unique_ptr<ComponentDefinition> jumper = MakeDefinition(20, "Jumper", {{0, 0}, {2, 0}});
  std::unique_ptr<ComponentDefinition> tie = MakeDefinition(23, "Tie", {{0, 0}});
  std::unique_ptr<ComponentDefinition> npn =
      MakeDefinition(6, "NPN", {{0, 0}, {-2, 1}, {0, 2}});
  std::unique_ptr<ComponentDefinition> buffer = MakeDefinition(58, "BUF", {{0, 0}, {3, 0}});
  std::unique_ptr<ComponentDefinition> macro = MakeDefinition(
      22, "OPAMAC",
      {{0, 0, 'a', "IN"}, {4, 0, 'a', "OUT"}, {0, 0, 'a', "VCC", "VDD"}});
};

class Schematic {
 public:
  // Page numbers count from zero, so the default of 2 gives the helpers pages 0 and 1.
  explicit Schematic(int pageCount = 2) {
    model.windowKind = kWindowKindSchematic;
    model.hasView = true;
    for (int i = 0; i < pageCount; ++i) model.pages.push_back(CircuitPage{});
  }

  CircuitElement& Part(const ComponentDefinition& d, const std::string& name, int x, int y,
                       int rotation = 0, int page = 0) {
    CircuitElement& e = *model.NewElement();
    e.kind = kElementPart;
    // Stores the address without taking ownership, so a temporary definition must not be passed.
    e.definition = &d;
    e.x1 = x;
    e.y1 = y;
    e.rotation = static_cast<std::int16_t>(rotation);
    e.page = page;
    SetAttributeValue(model, e, kAttrPartId, std::string_view(name));
    return e;
  }

  CircuitElement& Wire(int x1, int y1, int x2, int y2, int page = 0) {
    CircuitElement& e = *model.NewElement();
    e.kind = kElementWire;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.page = page;
    return e;
  }

  GridTextRecord& Text(const std::string& text, int x, int y, int page = 0) {
    GridTextRecord& t = *model.NewGridText();
    t.text = text;
    t.x = x;
    t.y = y;
    t.page = page;
    // Comes after the text is set, because the flag is worked out from the record itself.
    UpdateGridTextNodeFlag(t);
    return t;
  }

  static constexpr int kAttrPartId = 1;
  CircuitModel model;
};

}  // namespace qv::test
