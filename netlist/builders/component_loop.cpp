/*
 * Turns the parts of the flattened circuit into device instances by looking up a builder for a
 * part's electrical type in a shared table. InstallComponentBuilders has to run first: it fills
 * the table and hands the compile pipeline its hooks, BuildComponents among them. The loop then
 * makes a part current, loads its pin nodes into the compile state, expands VALUE if the table row
 * asks for it and calls the builder. Small adapters give builders with fewer parameters the common
 * signature. The first failure ends the loop and records the part as the error's source.
 */
#include "netlist/builders/component_loop.h"

#include <array>
#include <cstdio>

#include "circuit/attribute_names.h"
#include "circuit/circuit_file.h"
#include "circuit/circuit_model.h"
#include "circuit/electrical_types.h"
#include "core/report_message.h"
#include "core/ui_services.h"
#include "netlist/builders/build_couplings.h"
#include "netlist/builders/build_behavioural_sources.h"
#include "netlist/builders/build_display_parts.h"
#include "netlist/builders/build_igbt.h"
#include "netlist/builders/build_lines.h"
#include "netlist/builders/build_opamps.h"
#include "netlist/builders/build_passive.h"
#include "netlist/builders/build_semiconductors.h"
#include "netlist/builders/build_sources.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/build_switches.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/builders/passive_value.h"
#include "netlist/builders/poly_source.h"
#include "netlist/expansion/expand_report.h"

namespace qv {
namespace {

// Compared with <=, so a circuit of exactly 1000 parts shows no progress and one of 1001 does.
constexpr int kProgressPartCount = 1000;

// A row with a null build makes the loop pass over parts of that type without a message.
struct BuilderRow {
  ComponentBuilder build = nullptr;
  bool expandValue = false;
};
// Indexed by electrical type, so a type must pass IsValidElectricalType before it is used here.
std::array<BuilderRow, kElectricalTypeCount> g_builders{};

// The types whose builders belong to other parts of the compiler: until they are
// installed, a part of such a type is refused rather than left out of the circuit.
constexpr int kTypesBuiltElsewhere[] = {5,   6,   7,   36,  38,  8,   9,   15,  19,  24,  25,  31,  32,  33,
                                        34,  131, 132, 133, 134, 35,  37,  39,  40,  41,  42,  43,  44,  45,
                                        46,  48,  125, 127, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144,
                                        145, 146, 147};

// Fills the row of a type that has no builder yet, so the compile stops at the part with the
// type's name in the message.
MessageId NotBuiltYet(CircuitElement& part, int type, const std::string&) {
  return ReportPartMessage(true, &part, kMsgPartNotSimulated, ElectricalTypeTable[type].typeName);
}

// Accepts the part without making a device; part.device stays null, as the loop set it.
MessageId Nothing(CircuitElement&, int, const std::string&) { return kMsgOk; }

MessageId Ground(CircuitElement&, int, const std::string&) {
  Compile().g_groundFound = true;
  return kMsgOk;
}

// With a null device, LinkDeviceToPart just checks and registers the part's name and records the
// type; no power limit is read.
MessageId NameOnly(CircuitElement& part, int type, const std::string&) {
  return LinkDeviceToPart(nullptr, type, nullptr, nullptr, part);
}

// A battery is built as a SPICE voltage source and kTypeIsource as a SPICE current source; the
// other types pass through unchanged. The pins come from g_pinNodes, so LoadPinNodes must have run
// for this part.
MessageId SpiceSourceOfType(CircuitElement& part, int type, const std::string& value) {
  const int code = type == kTypeBattery ? kTypeVSpice : type == kTypeIsource ? kTypeISpice : type;
  return BuildSpiceSource(Compile().g_pinNodes[0], Compile().g_pinNodes[1], code, part, value);
}

// The source stands between the part's first pin and node 0, so the part itself gives the circuit
// its ground reference. The flag is set even if the source fails, since the result is returned
// afterwards.
MessageId AnalogState(CircuitElement& part, int, const std::string& value) {
  const MessageId result = BuildSpiceSource(Compile().g_pinNodes[0], 0, kTypeVSpice, part, value);
  Compile().g_groundFound = true;
  return result;
}

MessageId ResistorPart(CircuitElement& part, int, const std::string&) { return BuildResistor(part); }
MessageId CapacitorPart(CircuitElement& part, int, const std::string&) { return BuildCapacitor(part); }
MessageId InductorPart(CircuitElement& part, int, const std::string&) { return BuildInductor(part); }
MessageId Transformer(CircuitElement& part, int, const std::string&) { return BuildTransformer(part); }
MessageId Coupling(CircuitElement& part, int, const std::string&) { return BuildCouplingPart(part); }
MessageId Pulse(CircuitElement& part, int, const std::string&) { return BuildPulseSource(part); }
MessageId Sine(CircuitElement& part, int, const std::string&) { return BuildSineSource(part); }
MessageId User(CircuitElement& part, int, const std::string&) { return BuildUserSource(part); }
// The type is passed on because one builder serves types 26 to 29.
MessageId Dependent(CircuitElement& part, int type, const std::string&) { return BuildDependentSource(part, type); }
MessageId Poly(CircuitElement& part, int, const std::string& value) { return ParsePolySource(part, value); }
MessageId SwitchPart(CircuitElement& part, int, const std::string&) { return BuildSwitch(part); }
MessageId SSwitch(CircuitElement& part, int, const std::string&) { return BuildVoltageSwitch(part); }
MessageId WSwitch(CircuitElement& part, int, const std::string&) { return BuildCurrentSwitch(part); }

// Refusals go only into empty rows, so a builder that another module installed earlier is kept.
// The SetComponentBuilder calls after them overwrite whatever the row holds. The grouped
// installers run last, so any row they set through SetComponentBuilder replaces the one made here.
void InstallOwnBuilders() {
  for (int type : kTypesBuiltElsewhere)
    if (!g_builders[type].build) g_builders[type] = {NotBuiltYet, false};
  SetComponentBuilder(kTypeBattery, SpiceSourceOfType, true);
  SetComponentBuilder(kTypeISpice, SpiceSourceOfType, true);
  SetComponentBuilder(kTypeVSpice, SpiceSourceOfType, true);
  SetComponentBuilder(kTypeIsource, SpiceSourceOfType, true);
  SetComponentBuilder(kTypeAnalogState, AnalogState, true);
  SetComponentBuilder(kTypeResistorPart, ResistorPart, false);
  SetComponentBuilder(kTypeInductorPart, InductorPart, false);
  SetComponentBuilder(kTypeCapacitorPart, CapacitorPart, false);
  SetComponentBuilder(10, Transformer, false);
  SetComponentBuilder(123, Coupling, false);
  SetComponentBuilder(kTypeSwitchPart, SwitchPart, false);
  SetComponentBuilder(kTypePulseSourcePart, Pulse, false);
  SetComponentBuilder(kTypeUserSourcePart, User, false);
  SetComponentBuilder(kTypeSineSourcePart, Sine, false);
  SetComponentBuilder(kTypeGround, Ground, false);
  for (int type : {14, int{kTypeJumper}, int{kTypeTie}, int{kTypeBlank}}) SetComponentBuilder(type, Nothing, false);
  SetComponentBuilder(kTypeMacro, NameOnly, false);
  SetComponentBuilder(kTypeSubckt, NameOnly, false);
  for (int type = 26; type <= 29; ++type) SetComponentBuilder(type, Dependent, false);
  // The polynomial builder parses the VALUE text it is handed, so these rows need the expansion;
  // the dependent sources above get an empty string.
  for (int type = 50; type <= 53; ++type) SetComponentBuilder(type, Poly, true);
  SetComponentBuilder(kTypeSwitchS, SSwitch, false);
  SetComponentBuilder(kTypeSwitchW, WSwitch, false);
  InstallSemiconductorBuilders();
  InstallOpampBuilder();
  InstallDisplayPartBuilders();
  InstallLineBuilder();
  InstallBehaviouralSourceBuilders();
  InstallIgbtBuilder();
}

// Shows the loop's progress when the text changed since the last one shown.
void ShowProgress(int count, int partCount, std::string& shown) {
  const std::string text = ComponentProgressText(count, partCount);
  if (text.empty() || text == shown) return;
  shown = text;
  Ui().ShowStatusText(text);
}

}  // namespace

// The last call for a type wins, an invalid type is ignored, and a null builder empties the row
// again.
void SetComponentBuilder(int electricalType, ComponentBuilder builder, bool expandValue) {
  if (IsValidElectricalType(electricalType)) g_builders[electricalType] = {builder, expandValue};
}

// For 2500 parts the step is 25, so count 50 gives "Processing component 50 of 2500 2%" and count
// 51 gives an empty text.
std::string ComponentProgressText(int count, int partCount) {
  if (partCount <= kProgressPartCount) return {};
  const int step = partCount / 100;
  if (step <= 0 || count % step != 0) return {};
  char text[80];
  std::snprintf(text, sizeof text, "Processing component %d of %d %d%%", count, partCount,
                static_cast<int>(static_cast<long long>(count) * 100 / partCount));
  return text;
}

MessageId BuildComponents(CompileDocument& document) {
  if (!document.circuit) return kMsgOk;
  CompileState& c = Compile();
  // Set before any builder runs; a document without an expansion leaves the current one as it was.
  if (document.expansion) Expansion().g_currentCircuitDoc = document.expansion;
  int partCount = 0;
  for (const CircuitElement& element : document.circuit->elements)
    if (element.kind == kElementPart) ++partCount;
  std::string shown;
  int count = 0;
  MessageId result = kMsgOk;
  // Not used by name: it is held for its lifetime, which has to span the whole loop.
  const ModelNameMissMemo missedModelNames;
  for (CircuitElement& part : document.circuit->elements) {
    // LoadPinNodes and the builders find the part through this pointer, so it must be set before
    // either is called.
    c.g_currentCompilePart = &part;
    ++count;
    // Drops the link to a device of an earlier compile, so a part that gets no device now reads as
    // having none.
    part.device = nullptr;
    if (part.kind != kElementPart) continue;
    ShowProgress(count, partCount, shown);
    // A part whose component the circuit file named but no library holds has no
    // behaviour: left out, the circuit would run without it (an amplifier without its
    // supply) as if nothing were wrong.
    if (part.definition == &NotFoundComponent()) {
      const std::string name = "'" + part.MissingComponentName() + "'";
      result = ReportPartMessage(true, &part, kMsgComponentsNotFound, name.c_str());
      SetErrorSourcePart(document, &part);
      break;
    }
    const int type = part.ElectricalType();
    // The range test has to come first, because the type then indexes both ElectricalTypeTable and
    // g_builders.
    if (!IsValidElectricalType(type) || ElectricalTypeTable[type].kind == 1) continue;
    const BuilderRow& row = g_builders[type];
    if (!row.build) continue;
    LoadPinNodes();
    std::string value;
    if (row.expandValue) {
      // The result doubles as the error output; it is still kMsgOk here because any failure leaves
      // the loop.
      value = ExpandedAttributeValue(part, kAttrValue, result);
      if (result != kMsgOk) {
        // An error that was already shown is not shown twice. Either way the code becomes
        // kMsgAlreadyReported, which tells the callers to stay silent.
        if (result != kMsgAlreadyReported) ReportMessage("NE", &part, result);
        result = kMsgAlreadyReported;
      }
    }
    // Skipped after a failed expansion, so a builder does not see a half-expanded VALUE; both
    // kinds of failure then share the exit below.
    if (result == kMsgOk) result = row.build(part, type, value);
    if (result != kMsgOk) {
      SetErrorSourcePart(document, &part);
      break;
    }
  }
  // Failures break out of the loop instead of returning, so the progress text is cleared for them
  // too.
  if (partCount > kProgressPartCount) Ui().ShowStatusText("");
  return result;
}

// Safe to think of as plain assignment: the hooks are replaced, not chained, so a later installer
// of the same hook takes over.
void InstallComponentBuilders() {
  InstallOwnBuilders();
  CompilePipelineHooks& hooks = PipelineHooks();
  hooks.buildComponents = BuildComponents;
  hooks.buildInductorCouplings = BuildInductorCouplings;
  hooks.resolvePolySourceControls = ResolvePolySourceControls;
  hooks.compileDeviceExpressions = CompileDeviceExpressions;
  hooks.storePassiveNominalValues = StorePassiveNominalValues;
  hooks.checkCoreTurns = CheckCoreTurns;
  hooks.freePolySourceControls = FreePolySourceControls;
}

}  // namespace qv
