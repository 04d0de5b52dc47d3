// The macro a filter design can be saved as: a two-pin component "IN", "OUT" drawn as the
// generated box symbol, kept in the component library Filter.cmp of the user folder, and
// one part of it in the main circuit naming the macro file.
#include <algorithm>
#include <filesystem>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "filter/filter_build_state.h"
#include "filter/filter_designer.h"
#include "filter/filter_messages.h"

namespace qv {
namespace {

constexpr int kPartMacro = 22;
constexpr std::uint16_t kGeneratedValue = 0x20;
constexpr int kMacroPinBox[4] = {2, 0, 18, 8};

MessageId Refuse(MessageId id) {
  ReportMessage("AE", id);
  return kMsgAlreadyReported;
}

// The lowest row the current page of the circuit uses.
int LowestRow(const CCirDoc& circuit) {
  int lowest = 0;
  for (const CircuitElement& e : circuit.circuit.elements) lowest = std::max({lowest, e.y1, e.y2});
  for (const GridTextRecord& t : circuit.circuit.gridTexts) lowest = std::max(lowest, t.y);
  return lowest;
}

bool SameFolder(const std::string& a, const std::string& b) {
  auto normal = [](const std::string& folder) {
    std::string text = std::filesystem::path(NativePath(folder)).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  };
  return !a.empty() && EqualNoCase(normal(a), normal(b));
}

}  // namespace

MessageId PlaceMacroPart(FilterBuild& build) {
  CFilterDesigner& d = build.designer;
  const int index = UserComponentLibraryEntry("Filter.cmp");
  if (index < 0) return kMsgOutOfMemory;
  const std::string name = GetFileBaseName(build.macroPath);
  const ComponentDefinition* component = name.empty() ? nullptr : FindComponentByName(name, nullptr, false);
  bool created = false;
  if (component) {
    if (component->type != kPartMacro) return Refuse(kMsgMacroNameUsed);
    if (component->PinCount() != 2) return Refuse(kMsgMacroPinCount);
    const std::string a = GetPinName(*component, 0), b = GetPinName(*component, 1);
    const bool named = (EqualNoCase(a, "IN") && EqualNoCase(b, "OUT")) || (EqualNoCase(a, "OUT") && EqualNoCase(b, "IN"));
    if (!named) return Refuse(kMsgMacroPinLabels);
  } else {
    if (name.empty()) return Refuse(kMsgMacroNameMissing);
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[index];
    ComponentDefinition definition;
    definition.type = kPartMacro;
    definition.name = name;
    for (const auto& [pinName, x] : {std::pair{"IN", 0}, std::pair{"OUT", 20}}) {
      ComponentPin pin;
      pin.kind = 'a';
      pin.name = pinName;
      pin.x = static_cast<std::int16_t>(x);
      pin.y = 4;
      definition.pins.push_back(pin);
    }
    const ComponentGroup* group = FindOrAddComponentGroup(library, "Filters");
    definition.groupId = group ? group->id : 0;
    SetComponentShape(definition, &g_autoMacroShape);
    for (int i = 0; i < 4; ++i) definition.autoRect[i] = static_cast<std::int16_t>(kMacroPinBox[i]);
    const std::int16_t labels[4] = {24, 24, -24, 24};
    std::copy(std::begin(labels), std::end(labels), definition.labelOffset);
    definition.mask = static_cast<std::uint16_t>(definition.mask | 0x80 | 0x10);
    library.definitions.push_back(std::move(definition));
    component = &library.definitions.back();
    created = true;
  }
  // The part, at the top left of a new main circuit, else two rows below what the page holds.
  CCirDoc& main = *build.main;
  const bool newMain = d.saveTo == 1;
  const int x = 15, y = newMain ? 10 : LowestRow(main) + 2;
  CircuitElement* part = AddBuildPart(build, main, component, x, y, 0, true);
  if (!part) return kMsgOutOfMemory;
  AutoMacroBox& box = *(part->Extras().autoMacroBox = std::make_unique<AutoMacroBox>());
  box.rect = GridRect{kMacroPinBox[0], kMacroPinBox[1], kMacroPinBox[2], kMacroPinBox[3]};
  box.pins = component->pins;
  // The macro is found along the library path by its file name; elsewhere by its path.
  const bool inLibrary = SameFolder(GetFileDirectory(build.macroPath), GetDefaultPath(kPathLibrary));
  const std::string file = inLibrary ? GetFileName(build.macroPath) : build.macroPath;
  if (AttributeRecord* a = SetAttributeValue(main.circuit, *part, kAttrFile, std::string_view(file))) {
    a->displayFlags |= kGeneratedValue;
    a->offsetY = 32;
  }
  if (AttributeRecord* a = FindAttribute(part, AttributeKeyRef(kAttrPart))) a->offsetY = 16;
  if (created) {
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[index];
    if (MessageId r = WriteComponentLibrary(library, kComponentLibraryVersion)) {
      ReportMessage("E", r, library.stamp.path.c_str());
      return kMsgAlreadyReported;
    }
  }
  return kMsgOk;
}

}  // namespace qv
