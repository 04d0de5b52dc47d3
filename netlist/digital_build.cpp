/*
 * Turns the digital parts of a compiled circuit into the input of the digital simulator and builds
 * its netlist. BuildDigitalPrimitives copies the options, names the digital nodes, then walks the
 * parts in circuit order: N and O parts become bridge records, programmable arrays become one
 * primitive per output, and converters get an analog side as well as a primitive. Describe fills
 * the common description that the later steps complete. The first failing part is recorded as the
 * error source and ends the build. PublishDigitalNodes afterwards makes the resulting states
 * available to expressions.
 */
#include "netlist/digital_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_utils.h"
#include "core/report_message.h"
#include "devices/bridge_records.h"
#include "devices/controlled_source_records.h"
#include "digital/converters.h"
#include "digital/digital_netlist.h"
#include "digital/interface_bridges.h"
#include "digital/digital_store.h"
#include "digital/pld_fuses.h"
#include "expr/run_data.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/compile_pipeline.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/options_table.h"
#include "netlist/statements/text_node.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

enum : int {
  kAttrMntymx = 8, kAttrIoLevel = 9, kAttrFormat = 12, kAttrCommand = 13, kAttrTimeStep = 14, kAttrLogic = 15,
  kAttrPinDelay = 16, kAttrConstraint = 17, kAttrData = 18, kAttrSignames = 30, kAttrIsdtoa = 32, kAttrSeed = 87,
};

// A range test: it relies on the array types having consecutive numbers from kPlandType to
// kPlnxorcType.
bool IsProgrammableArray(int type) { return type >= kPlandType && type <= kPlnxorcType; }

// The kinds the digital simulator runs (the digital LED and seven-segment display are
// refused with 10997). Memories are built but hold their outputs at '0' without strength;
// the bidirectional transfer gates take the state their output function gives.
bool Simulated(int type) {
  return (type >= kBufType && type <= kNxorType) || (type >= kAoType && type <= kNxor3Type) ||
         (type >= kJkffType && type <= kDelayLineType) || type == kStimType || type == kLogicExpType ||
         type == kDigitalSwitchType || type == kDigitalStateType ||
         type == kPinDelayType || type == kConstraintType || type == kFstimType || type == kAdcType ||
         type == kDacType || IsProgrammableArray(type) || type == kRomType || type == kRamType ||
         type == kNbtgType || type == kPbtgType;
}

// A data file named by a part: along the data path, else beside the circuit's own file;
// the name as written (quotes removed) when neither has it, so that opening it reports.
std::string ResolveDataFile(const CompileDocument& document, std::string name) {
  // Takes what lies between the first and last quote: in "a.stm" with its quotes they are at 0 and
  // 6, so five characters from position 1 remain. A single quote mark is left in the name.
  const std::size_t q1 = name.find('"'), q2 = name.rfind('"');
  if (q1 != std::string::npos && q2 > q1) name = name.substr(q1 + 1, q2 - q1 - 1);
  TrimSpace(name);
  std::string path = name;
  if (name.empty() || ResolveFilePath(path, kPathData) == kMsgOk) return path;
  const std::string native = NativePath(name);
  const std::string own = NativePath(document.filePath);
  // An absolute name is not tried beside the circuit, nor is anything when the circuit's path has
  // no directory. For a circuit /work/amp.cir and the name in.stm, the file tried is /work/in.stm.
  // The empty name has already returned, so front() has a character to read.
  if (native.front() != '/' && own.rfind('/') != std::string::npos) {
    const std::string beside = own.substr(0, own.rfind('/') + 1) + native;
    if (FileExists(beside) == kMsgOk) return FindPathIgnoringCase(beside);
  }
  return name;
}

// Must run before any part is described, since Describe takes its default delay selection and I/O
// level from these copies.
void CopyOptions() {
  const OptionValues& v = OptionsGlobals().values;
  DigitalOptions& o = DigitalRun().options;
  o.DIGDRVF = v.DIGDRVF;
  o.DIGDRVZ = v.DIGDRVZ;
  o.DIGOVRDRV = v.DIGOVRDRV;
  o.DIGMNTYSCALE = v.DIGMNTYSCALE;
  o.DIGTYMXSCALE = v.DIGTYMXSCALE;
  o.DIGMNTYMX = v.DIGMNTYMX;
  o.DIGIOLVL = v.DIGIOLVL;
  o.DIGINITSTATE = v.DIGINITSTATE;
  o.DIGERRLIMIT = v.DIGERRLIMIT;
  o.DIGERRDEFAULT = v.DIGERRDEFAULT;
  o.NOOUTMSG = v.NOOUTMSG;
  // The delay items of the statement primitives complete their triples with these.
  RunData().options.digmntyscale = v.DIGMNTYSCALE;
  RunData().options.digtymxscale = v.DIGTYMXSCALE;
}

// A whole-number attribute (MNTYMXDLY, IO_LEVEL); the option when empty or 0.
int NumberAttribute(const CircuitElement& part, int attribute, int option, MessageId& error) {
  // An attribute of 2 gives 2. When it is empty or 0 the option decides, and an option below 1
  // counts as 1, so an option of 0 still gives 1. The 0 returned on an error is not a usable
  // value.
  const std::string text = ExpandedAttributeValue(part, attribute, error);
  if (error) return 0;
  const int value = text.empty() ? 0 : ClampToInt(EvaluateNumberTextOrZero(text.c_str()));
  if (value != 0) return value;
  return option < 1 ? 1 : option;
}

// The resolved model of the part's TIMING MODEL (kind 3 of the reference) or I/O MODEL.
ModelInstance* PartModel(const CircuitElement& part, int type, bool io) {
  // Both uses share one reference, which carries the TIMING MODEL text and the type's model type;
  // the io flag chooses the attribute that is resolved and the kind of instance fetched. Null
  // means failure, and Describe then returns kMsgAlreadyReported without adding a message.
  ModelDocument* models = BuildModels();
  if (!models) {
    ReportMessage("NE", &part, kMsgMissingModel,
                  GetAttributeValue(&part, io ? kAttrIoModel : kAttrTimingModel).c_str());
    return nullptr;
  }
  ModelPartRef ref = MakeModelPartRef(part);
  ref.modelAttribute = GetAttributeValue(&part, kAttrTimingModel);
  ref.modelType = ElectricalTypeTable[type].modelType;
  const int row = ResolvePartModel(*models, ref, io ? kAttrIoModel : kAttrModel);
  if (row < 0) return nullptr;
  return GetModelInstance(*models, io ? 31 : -1, row);
}

MessageId Describe(CompileDocument& document, CircuitElement& part, DigitalPartInput& in) {
  const int type = part.ElectricalType();
  const ComponentDefinition* component = part.definition;
  in.part = &part;
  in.name = document.expansion ? GetScopedPartName(document.expansion, &part) : GetAttributeValue(&part, kAttrPart);
  in.type = type;
  in.inputCount = component ? component->data1 : 0;
  in.outputCount = component ? component->data2 : 0;
  const bool ownPins = ElectricalTypeTable[type].pinNameBase == kPinNamesOwn;
  for (int i = 0; i < part.PinCount(); ++i) {
    const int node = part.pinNodes[static_cast<std::size_t>(i)];
    // Node numbers below 1 become 0, so later steps need to handle only 0 as the special case.
    in.pins.push_back(node > 0 ? node : 0);
    // Names and kinds are gathered only for types whose pins carry their own names; for the rest
    // both lists stay empty. A pin beyond the component's definition counts as an input.
    if (ownPins && component) {
      in.pinNames.push_back(GetPinName(*component, i));
      in.pinKinds.push_back(i < component->PinCount() ? component->pins[static_cast<std::size_t>(i)].kind : 'i');
    }
  }
  // The component's own output count is replaced by whatever pins are left after the inputs: 10
  // pins with 4 inputs give 6 outputs.
  if (type == kLogicExpType) in.outputCount = part.PinCount() - in.inputCount;
  if (type == kPinDelayType)  // paths, enables, references, then one output per path
    in.outputCount = static_cast<int>(std::count(in.pinKinds.begin(), in.pinKinds.end(), 'o'));
  // A constraint only watches its nodes, so all its pins are inputs.
  if (type == kConstraintType) in.inputCount = part.PinCount();
  const DigitalOptions& o = DigitalRun().options;
  MessageId error = 0;
  in.delaySelect = NumberAttribute(part, kAttrMntymx, o.DIGMNTYMX, error);
  if (!error) in.ioLevel = NumberAttribute(part, kAttrIoLevel, o.DIGIOLVL, error);
  if (error) {
    // A message already shown is not repeated; whichever way the error arose, the caller sees the
    // same result.
    if (error != kMsgAlreadyReported) ReportMessage("NE", &part, error);
    return kMsgAlreadyReported;
  }
  // True when the attribute begins with a capital T; an empty attribute gives false.
  in.interfaceGate = GetAttributeValue(&part, kAttrIsdtoa).rfind('T', 0) == 0;
  // A model type of -1 marks a primitive without timing, whose timingModel is not set here. The
  // I/O model below is required for every type.
  if (ElectricalTypeTable[type].modelType != -1) {
    in.timingModel = PartModel(part, type, false);
    if (!in.timingModel) return kMsgAlreadyReported;
  }
  in.ioModel = PartModel(part, type, true);
  if (!in.ioModel) return kMsgAlreadyReported;
  // Picks the attribute that holds the primitive's program text, or 0 for types without one. It is
  // copied unexpanded here; the stimulus text is replaced by its expanded form further down.
  const int statement = type == kLogicExpType ? kAttrLogic : type == kPinDelayType ? kAttrPinDelay
                        : type == kConstraintType ? kAttrConstraint : type == kStimType ? kAttrCommand : 0;
  if (statement) in.statement = GetAttributeValue(&part, statement);
  // A switch and a fixed state are one-bit stimuli of one command at time 0; the switch's
  // level is its position when each run starts.
  if (type == kDigitalSwitchType) {
    in.statement = "0 1";
    in.format = "1";
    // The lambda keeps a pointer to the part, so the part must stay at its address for as long as
    // the primitive can be run. The level is read when called and not fixed at build time.
    in.switchPosition = [p = &part] { return GetPartBinaryState(p); };
  }
  if (type == kDigitalStateType) {
    // Same form as the switch: a VALUE of 1 gives the command "0 1", level 1 at time 0.
    in.statement = "0 " + ExpandedAttributeValue(part, kAttrValue, error);
    in.format = "1";
    if (error) {
      if (error != kMsgAlreadyReported) ReportMessage("NE", &part, error);
      return kMsgAlreadyReported;
    }
  }
  if (type == kStimType) {
    // The commands are written in COMMAND itself or, as the attribute dialog keeps them,
    // in the .DEFINE that COMMAND names: the expander gives the commands either way.
    in.statement = ExpandedAttributeText(part, kAttrCommand, error);
    in.format = GetAttributeValue(&part, kAttrFormat);
    in.timeStep = ExpandedAttributeValue(part, kAttrTimeStep, error);
    const std::string seed = GetAttributeValue(&part, kAttrSeed);
    // Without a SEED attribute the field keeps the value the description started with.
    if (!seed.empty()) in.seed = EvaluateNumberTextOrZero(seed.c_str());
    if (error) {
      if (error != kMsgAlreadyReported) ReportMessage("NE", &part, error);
      return kMsgAlreadyReported;
    }
  }
  return 0;
}

// The analog name of a node number (the first entry that gives it), for messages.
std::string AnalogNodeName(int node) {
  if (node <= 0) return "0";
  const auto& table = CompilerNodes().g_nodeNames;
  // Digital entries are skipped because digital nodes have their own numbering, and the same
  // number there names a different node. An unnamed analog node is shown by its number.
  for (std::size_t e = 0; e < table.size(); ++e)
    if (TextNodeKind(static_cast<int>(e)) != 1 && table[e].node == node) return NodeEntryName(table[e]);
  return std::to_string(node);
}

// An N part (digital state to two resistances) or an O part (voltage to digital state):
// its model's state table, its nodes and, for N, the two resistors it drives.
MessageId BuildInterfaceBridge(CompileDocument& document, CircuitElement& part) {
  const int type = part.ElectricalType();
  ModelDocument* models = BuildModels();
  if (!models) {
    ReportMessage("NE", &part, kMsgMissingModel, GetAttributeValue(&part, kAttrModel).c_str());
    return kMsgAlreadyReported;
  }
  ModelPartRef ref = MakeModelPartRef(part);
  ref.modelAttribute = GetAttributeValue(&part, kAttrModel);
  ref.modelType = ElectricalTypeTable[type].modelType;
  const int row = ResolvePartModel(*models, ref, kAttrModel);
  // ResolvePartModel and GetModelInstance are relied on to have reported their failure; only the
  // missing model table is reported in this function.
  if (row < 0) return kMsgAlreadyReported;
  ModelInstance* model = GetModelInstance(*models, -1, row);
  if (!model) return kMsgAlreadyReported;
  // Missing pins and negative nodes both become node 0.
  auto node = [&](int pin) {
    const int n = pin < part.PinCount() ? part.pinNodes[static_cast<std::size_t>(pin)] : 0;
    return n > 0 ? n : 0;
  };
  MessageId error = 0;
  // The O part needs only its record: two analog nodes to measure, one digital node to set, and
  // the table read from its model. It is also registered by name, with the name of its plus node.
  if (type == kTypeDigitalOutput) {
    auto* b = AllocateRecord<AtodBridge>(DeviceKind::AtodBridge, 0, nullptr, error);
    if (!b) return error ? error : kMsgAlreadyReported;
    b->header.part = &part;
    b->header.model = model;
    b->plus = node(0);
    b->minus = node(1);
    b->digitalNode = node(2);
    ReadAtodTable(*b, model);
    NameAtodBridge(b, document.expansion ? GetScopedPartName(document.expansion, &part) : GetAttributeValue(&part, kAttrPart),
                   AnalogNodeName(b->plus));
    return 0;
  }
  auto* b = AllocateRecord<DtoaBridge>(DeviceKind::DtoaBridge, 0, nullptr, error);
  if (!b) return error ? error : kMsgAlreadyReported;
  b->header.part = &part;
  b->header.model = model;
  b->output = node(0);
  b->low = node(1);
  b->high = node(2);
  b->digitalNode = node(3);
  ReadDtoaTable(*b, model);
  // Both resistors start at 1e30 ohms, practically open, so the output is not pulled to either
  // side before the bridge sets real values.
  b->toLow = NewResistor(b->output, b->low, 1e30, 0, error);
  if (!b->toLow) return error ? error : kMsgAlreadyReported;
  b->toHigh = NewResistor(b->output, b->high, 1e30, 0, error);
  if (!b->toHigh) return error ? error : kMsgAlreadyReported;
  // The resistors belong to the N part: their load reads the values the bridge sets.
  b->toLow->header.part = b->toHigh->header.part = &part;
  return 0;
}

// A converter: its first three pins are analog (ADC: input, reference, ground; DAC:
// output, reference, ground), the others are the primitive's digital pins. A DAC drives
// its output through a voltage source controlled by its reference, whose gain follows the
// code on its inputs.
MessageId AddConverter(CircuitElement& part, DigitalPartInput& in, int primitive) {
  // Reads the pins from the part itself, so it still gives the analog nodes after they have been
  // removed from in.pins below.
  auto node = [&](int pin) {
    const int n = pin < part.PinCount() ? part.pinNodes[static_cast<std::size_t>(pin)] : 0;
    return n > 0 ? n : 0;
  };
  // The width is kept within 1 to 30 bits, so a component that states no inputs still gives a
  // one-bit converter.
  const int bits = std::clamp(in.inputCount, 1, 30);
  // Removes the three analog pins, since the primitive may see only digital nodes. The minimum
  // keeps the range valid for a part with fewer pins.
  in.pins.erase(in.pins.begin(), in.pins.begin() + std::min<std::size_t>(3, in.pins.size()));
  if (in.type == kAdcType) {
    AdcConverterRecord a;
    a.primitive = primitive;
    a.input = node(0);
    a.reference = node(1);
    a.ground = node(2);
    a.bits = bits;
    AddAdcConverter(a);
    return 0;
  }
  MessageId error = 0;
  auto* source = AllocateRecord<DependentSource>(DeviceKind::DependentSource, kTagOther, nullptr, error);
  if (!source) return error ? error : kMsgAlreadyReported;
  source->electricalType = kTypeVofV;
  source->controlPlus = node(1);
  source->controlMinus = node(2);
  source->outputPlus = node(0);
  source->outputMinus = node(2);
  // The output is (reference - ground) times the gain, so it stays at 0 V until the converter sets
  // a gain from its code.
  source->gain = 0.0;
  source->header.part = &part;
  DacConverterRecord c;
  c.primitive = primitive;
  c.bits = bits;
  // The converter record refers to the source by pointer and changes its gain during the run, so
  // the source record must outlive it.
  c.source = source;
  AddDacConverter(c);
  return 0;
}

// A programmable array becomes one primitive per output: its fuse map (a JEDEC file named
// by FILE, else the DATA attribute) decides which inputs each output row reads.
MessageId AddPldRows(CompileDocument& document, CircuitElement& part, const DigitalPartInput& in,
                     std::vector<DigitalPartInput>& out) {
  // Appends to out only after the whole array has been read and laid out, so a failure adds no
  // rows. It returns at the first error.
  MessageId error = 0;
  const std::string file = ExpandedAttributeValue(part, kAttrFile, error);
  if (error) {
    if (error != kMsgAlreadyReported) ReportMessage("NE", &part, error);
    return kMsgAlreadyReported;
  }
  // The counts are limited to the pins that exist, inputs first: with 10 pins, 6 inputs and 8
  // stated outputs, 6 inputs and 4 outputs are used. This keeps the two node ranges below inside
  // the pin list.
  const int inputs = std::min<int>(in.inputCount, static_cast<int>(in.pins.size()));
  const int outputs = std::min<int>(in.outputCount, static_cast<int>(in.pins.size()) - inputs);
  PldFuseMap map;
  std::string name = file;
  TrimSpace(name);
  // A pair of quotes with nothing between them counts as no file, and the fuses then come from
  // DATA, whose expected count follows from the type and the pin counts.
  if (!name.empty() && name != "\"\"") {
    if (MessageId r = ReadJedecFile(&part, ResolveDataFile(document, name), map)) return r;
  } else {
    const int count = PldFuseCount(in.type, inputs, outputs);
    if (MessageId r = ReadPldData(&part, GetAttributeValue(&part, kAttrData), count, map)) return r;
  }
  PldLayout layout;
  if (in.timingModel) {
    const std::vector<double>& v = in.timingModel->working.values;
    // A slot that is absent or not given becomes -1, which tells the layout that the model leaves
    // that item open.
    auto given = [&](std::size_t i) { return i < v.size() && !IsNotGiven(v[i]) ? v[i] : -1.0; };
    layout = {given(6), given(7), given(8), given(9)};
  }
  const std::vector<int> inputNodes(in.pins.begin(), in.pins.begin() + inputs);
  const std::vector<int> outputNodes(in.pins.begin() + inputs, in.pins.begin() + inputs + outputs);
  std::vector<std::vector<int>> rows;
  if (MessageId r = BuildPldRows(&part, in.type, map, layout, inputNodes, outputNodes, rows)) return r;
  // Each row holds its input nodes and one output node, so a row of 5 nodes becomes a primitive
  // with 4 inputs and 1 output. The models, name and delay selection are copied from the array's
  // own description.
  for (std::vector<int>& row : rows) {
    DigitalPartInput r = in;
    r.inputCount = static_cast<int>(row.size()) - 1;
    r.outputCount = 1;
    r.pins = std::move(row);
    out.push_back(std::move(r));
  }
  return 0;
}

}  // namespace

MessageId BuildDigitalPrimitives(CompileDocument& document) {
  if (!document.circuit) return 0;
  Solver().g_noAnalogNodes = document.circuit->nodeCount == 0;
  CopyOptions();
  // Names and converters of the previous build are dropped first, because the loop over the parts
  // registers new ones and would otherwise add to the old.
  ForgetAtodNames();
  ForgetConverters();
  DigitalCircuitInput input;
  input.nodeCount = document.digitalNodeCount;
  // One element more than there are nodes, so that a node number, which starts at 1, can be used
  // directly as the index.
  input.nodeNames.assign(static_cast<std::size_t>(input.nodeCount) + 1, std::string());
  const auto& table = CompilerNodes().g_nodeNames;
  for (std::size_t e = 0; e < table.size(); ++e) {
    if (TextNodeKind(static_cast<int>(e)) != 1) continue;
    const int n = table[e].node;
    if (n < 1 || n > input.nodeCount) continue;
    std::string& name = input.nodeNames[static_cast<std::size_t>(n)];
    // The first name found is kept unless a top-level one (scope 1) turns up: a node met as X1.A
    // and later as OUT at the top ends up as OUT.
    if (name.empty() || table[e].scope == 1) name = NodeEntryName(table[e]);
    // The three constant nodes are recognised only when they are not local to a subcircuit, and
    // their fields stay at their defaults when the circuit does not use them.
    if (!table[e].local && table[e].text == "$D_HI") input.highNode = n;
    if (!table[e].local && table[e].text == "$D_LO") input.lowNode = n;
    if (!table[e].local && table[e].text == "$D_X") input.unknownNode = n;
  }
  for (CircuitElement& part : document.circuit->elements) {
    if (part.kind != kElementPart) continue;
    const int type = part.ElectricalType();
    // Parts that the type table does not class as digital are passed over without a message.
    if (!IsValidElectricalType(type) || ElectricalTypeTable[type].kind != 1) continue;
    Compile().g_currentCompilePart = &part;
    // Bridges join the analog and digital sides and are not primitives, so nothing is added to
    // input.parts.
    if (type == kTypeDigitalInput || type == kTypeDigitalOutput) {
      if (MessageId r = BuildInterfaceBridge(document, part)) {
        // Set on each failing path before returning, so the editor side can tell which part
        // stopped the build.
        SetErrorSourcePart(document, &part);
        return r;
      }
      continue;
    }
    if (!Simulated(type)) {
      ReportMessage("NE", &part, kMsgPartNotSimulated, ElectricalTypeTable[type].typeName);
      SetErrorSourcePart(document, &part);
      return kMsgAlreadyReported;
    }
    DigitalPartInput in;
    if (MessageId r = Describe(document, part, in)) {
      SetErrorSourcePart(document, &part);
      return r;
    }
    if (IsProgrammableArray(type)) {
      if (MessageId r = AddPldRows(document, part, in, input.parts)) {
        SetErrorSourcePart(document, &part);
        return r;
      }
      // The rows have already been added in place of the part, so it must not also reach the push
      // at the end of the loop.
      continue;
    }
    if (type == kAdcType || type == kDacType) {
      // Primitives are numbered from 1 in list order, and this part is appended below: with 7
      // already listed it becomes number 8. Adding anything to the list between here and that push
      // would make the converter refer to the wrong primitive.
      if (MessageId r = AddConverter(part, in, static_cast<int>(input.parts.size()) + 1)) {
        SetErrorSourcePart(document, &part);
        return r;
      }
    }
    if (type == kFstimType) {
      MessageId error = 0;
      in.fileName = ResolveDataFile(document, ExpandedAttributeValue(part, kAttrFile, error));
      // The signal names are read only if the file name expanded without error, so the first error
      // is the one reported.
      if (!error) in.signalNames = ExpandedAttributeValue(part, kAttrSignames, error);
      if (error) {
        if (error != kMsgAlreadyReported) ReportMessage("NE", &part, error);
        SetErrorSourcePart(document, &part);
        return kMsgAlreadyReported;
      }
    }
    input.parts.push_back(std::move(in));
  }
  const MessageId result = BuildDigitalNetlist(input);
  // Running out of memory is the one failure the netlist builder leaves to be reported here; other
  // results go back unchanged.
  if (result == kMsgOutOfMemory) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  return result;
}

void PublishDigitalNodes(ExprCircuit& circuit) {
  const DigitalStore& d = Digital();
  // Without digital nodes the circuit's fields are left as they were. Otherwise it receives a raw
  // pointer to the live states, so it sees later changes, and this must be called again after the
  // store is rebuilt or resized.
  if (d.nodeCount == 0 || d.states.empty()) return;
  circuit.digitalNodeNames = d.nodeNames;
  circuit.digitalStates = d.states.data();
}

// Until this has run, the compile pipeline has no digital build step from here to call.
void InstallDigitalBuild() { PipelineHooks().buildDigitalPrimitives = BuildDigitalPrimitives; }

}  // namespace qv
