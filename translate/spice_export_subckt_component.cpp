// Make SUBCKT's component: the subcircuit the export writes becomes a component of the
// user's "Subckt.cmp" (group "Subckt", electrical type Subckt) whose pins are the header's
// pins in order, drawn as an AutoMacro box, so the written subcircuit can be placed at
// once. A component of that name already in a library is reset and reused.
#include <algorithm>

#include "circuit/cir_sections_compdef.h"
#include "circuit/cct_doc.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_definition.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "circuit/shape_primitives.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

constexpr int kSubcktComponentType = 49;
constexpr std::uint16_t kAutoMacroMask = 0x80;

// Whether the top-level node of that label carries a digital pin.
bool IsDigitalNode(const SpiceExportJob& job, const std::string& label) {
  int node = -1;
  for (const NodeNameEntry& entry : CompilerNodes().g_nodeNames)
    if (entry.scope == 1 && NodeEntryNameIs(entry, label, true)) node = entry.node;
  if (node <= 0) return false;
  for (const CircuitElement& part : job.document->circuit.elements) {
    if (!IsExportedPart(job, part) || PartScope(job, part) != 1) continue;
    const int type = part.ElectricalType();
    for (std::size_t pin = 0; pin < part.pinNodes.size(); ++pin) {
      if (part.pinNodes[pin] != node) continue;
      const bool digitalPin = part.definition && pin < part.definition->pins.size()
                                  ? part.definition->pins[pin].kind == 'd'
                                  : ElectricalTypeTable[type].pinKinds == 1;
      if (digitalPin || ElectricalTypeTable[type].kind == 1) return true;
    }
  }
  return false;
}

int SubcktLibrary() { return UserComponentLibraryEntry("Subckt.cmp"); }

int LibraryHolding(const ComponentDefinition* definition) {
  auto& libraries = ComponentLibraries().g_componentLibraries;
  for (std::size_t i = 0; i < libraries.size(); ++i)
    for (const ComponentDefinition& d : libraries[i].definitions)
      if (&d == definition) return static_cast<int>(i);
  return -1;
}

}  // namespace

MessageId MakeSubcktComponent(SpiceExportJob& job, const std::string& name, const std::vector<std::string>& pins) {
  ComponentDefinition* definition = const_cast<ComponentDefinition*>(FindComponentByName(name, nullptr, false));
  int libraryIndex = definition ? LibraryHolding(definition) : -1;
  if (!definition) {
    libraryIndex = SubcktLibrary();
    if (libraryIndex < 0) return kMsgOutOfMemory;
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(libraryIndex)];
    const ComponentGroup* group = FindOrAddComponentGroup(library, "Subckt");
    if (!group) return kMsgOutOfMemory;
    definition = &library.definitions.emplace_back();
    definition->groupId = group->id;
  } else {
    const std::int16_t group = definition->groupId;
    *definition = ComponentDefinition{};
    definition->groupId = group;
  }
  const std::int16_t labels[4] = {24, 24, -24, 24};
  std::copy(std::begin(labels), std::end(labels), definition->labelOffset);
  definition->name = name;
  definition->type = kSubcktComponentType;
  // The box shows its pins' names: they are all a reader has of the subcircuit.
  definition->mask = kAutoMacroMask | kMaskShowPinNames;
  SetComponentShape(*definition, &g_autoMacroShape);
  // Pins down the box's left side, 2 apart, each 2 outside the box.
  const int count = static_cast<int>(pins.size());
  definition->autoRect[0] = 0;
  definition->autoRect[1] = 0;
  definition->autoRect[2] = 6;
  definition->autoRect[3] = static_cast<std::int16_t>(std::max(2, 2 * (count - 1)));
  for (int i = 0; i < count; ++i) {
    ComponentPin pin;
    pin.kind = IsDigitalNode(job, pins[static_cast<std::size_t>(i)]) ? 'd' : 'a';
    pin.name = pins[static_cast<std::size_t>(i)];
    pin.x = -2;
    pin.y = static_cast<std::int16_t>(2 * i);
    definition->pins.push_back(pin);
  }
  if (libraryIndex >= 0) {
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries[static_cast<std::size_t>(libraryIndex)];
    if (MessageId r = WriteComponentLibrary(library, kComponentLibraryVersion)) {
      ReportMessage("E", r, library.stamp.path.c_str());
      return kMsgAlreadyReported;
    }
  }
  return kMsgOk;
}

}  // namespace qv
