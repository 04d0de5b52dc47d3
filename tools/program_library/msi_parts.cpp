#include "tools/program_library/msi_parts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "circuit/electrical_types.h"
#include "tools/program_library/shape_builder.h"

namespace qv::symbols {
namespace {

// How an input is marked on the box: plainly, as a rising-edge clock (a triangle at the
// box) or as active low (a bubble on its lead; the label drops the trailing B).
enum class Mark { kPlain, kClock, kLow };

struct MsiPin {
  const char* name;  // the subcircuit's node name
  Mark mark = Mark::kPlain;
};

struct MsiPart {
  const char* name;   // component, shape and subcircuit name
  const char* title;  // the function written at the top of the box
  const char* memo;
  std::vector<MsiPin> inputs;
  std::vector<MsiPin> outputs;
};

const std::vector<MsiPart>& MsiParts() {
  static const std::vector<MsiPart> parts = {
      {"COUNTER4", "CTR4", "Synchronous 4-bit binary counter with count enable, clear and ripple carry",
       {{"CLK", Mark::kClock}, {"EN"}, {"CLRB", Mark::kLow}},
       {{"Q0"}, {"Q1"}, {"Q2"}, {"Q3"}, {"RCO"}}},
      {"MUX2", "MUX", "Two-input multiplexer: Y is A while S is 0, B while S is 1", {{"A"}, {"B"}, {"S"}}, {{"Y"}}},
      {"MUX4", "MUX", "Four-input multiplexer: Y is the input D0 to D3 that S1 S0 select",
       {{"D0"}, {"D1"}, {"D2"}, {"D3"}, {"S0"}, {"S1"}},
       {{"Y"}}},
      {"DECODER2TO4", "DEC", "2-to-4 decoder with enable: the output A1 A0 number is 1", {{"A0"}, {"A1"}, {"EN"}},
       {{"Y0"}, {"Y1"}, {"Y2"}, {"Y3"}}},
      {"SHIFT4", "SRG4", "4-bit shift register: SER into Q0 on each rising clock edge, with clear",
       {{"SER"}, {"CLK", Mark::kClock}, {"CLRB", Mark::kLow}},
       {{"Q0"}, {"Q1"}, {"Q2"}, {"Q3"}}},
  };
  return parts;
}

// Units as in the other shapes (8 to a grid step). Pins sit every two grid steps, the
// inputs at x = 0 and the outputs at x = 64; the box runs from x = 8 to 56 with a title
// row above the first pin.
constexpr int kPinStep = 16, kRight = 64, kBoxLeft = 8, kBoxRight = 56;

ShapeRecord MsiShape(const MsiPart& part) {
  ShapeBuilder b(part.name);
  const int rows = static_cast<int>(std::max(part.inputs.size(), part.outputs.size()));
  const int bottom = kPinStep * (rows - 1) + 8;
  b.Rect(kBoxLeft, -20, kBoxRight, bottom).Line(kBoxLeft, -8, kBoxRight, -8);
  // Texts are drawn from their rectangle's left; a character is about 4.5 units wide.
  const int titleLeft = (kBoxLeft + kBoxRight) / 2 - static_cast<int>(std::strlen(part.title) * 9 / 4);
  b.Text(part.title, {titleLeft, -19, kBoxRight, -9}, 7);
  for (std::size_t i = 0; i < part.inputs.size(); ++i) {
    const int y = kPinStep * static_cast<int>(i);
    std::string label = part.inputs[i].name;
    switch (part.inputs[i].mark) {
      case Mark::kPlain: b.Line(0, y, kBoxLeft, y); break;
      case Mark::kClock:
        b.Line(0, y, kBoxLeft, y).Polyline({{kBoxLeft, y - 4}, {kBoxLeft + 5, y}, {kBoxLeft, y + 4}});
        label = "";
        break;
      case Mark::kLow:
        b.Line(0, y, kBoxLeft - 4, y).Circle(kBoxLeft - 2, y, 2);
        label.pop_back();
        break;
    }
    if (!label.empty()) b.Text(label, {kBoxLeft + 2, y - 4, kBoxLeft + 20, y + 4}, 7);
  }
  for (std::size_t i = 0; i < part.outputs.size(); ++i) {
    const int y = kPinStep * static_cast<int>(i);
    b.Line(kBoxRight, y, kRight, y).Text(part.outputs[i].name, {kBoxRight - 20, y - 4, kBoxRight - 2, y + 4}, 7);
  }
  return b.Finish();
}

ComponentDefinition MsiComponent(const MsiPart& part) {
  ComponentDefinition d;
  d.type = kTypeSubckt;
  d.name = part.name;
  d.memo = part.memo;
  d.shapeName = part.name;
  const auto add = [&](const MsiPin& pin, int x, std::size_t row) {
    ComponentPin p;
    p.kind = 'd';
    p.name = pin.name;
    p.x = static_cast<std::int16_t>(x);
    p.y = static_cast<std::int16_t>(2 * row);
    d.pins.push_back(p);
  };
  for (std::size_t i = 0; i < part.inputs.size(); ++i) add(part.inputs[i], 0, i);
  for (std::size_t i = 0; i < part.outputs.size(); ++i) add(part.outputs[i], kRight / 8, i);
  return d;
}

}  // namespace

std::vector<ShapeRecord> MakeMsiShapes() {
  std::vector<ShapeRecord> shapes;
  for (const MsiPart& part : MsiParts()) shapes.push_back(MsiShape(part));
  return shapes;
}

std::vector<ComponentDefinition> MakeMsiComponents() {
  std::vector<ComponentDefinition> components;
  for (const MsiPart& part : MsiParts()) components.push_back(MsiComponent(part));
  return components;
}

}  // namespace qv::symbols
