// The board netlist translation: package and gate checks, package and pad lookups, the
// net walk the formats share and the driver that compiles the circuit and writes files.
#include "translate/pcb_netlist.h"

#include <algorithm>
#include <cctype>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "core/keyed_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "libedit/package_library.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/reader/compile_state.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

// Turns a schematic into a board netlist by matching eligible parts to library packages and
// writing pads in place of pins. The writer's constructor fixes the list of parts, and the checks,
// the gate lookups and the net walks all run over that list in its order. TranslateToPcb drives
// the sequence: package check, optional rename, compile, WriteNetlist, then cleanup and file
// output. Netlist text and problems collect in two strings of the writer and reach the disk only
// from the driver. The net walk reads compiled node names and numbers, so WriteNetlist has to run
// before the derived data is reset.
constexpr int kTypeSubcktPart = 49;

PcbNetlistSettings g_pcbSettings;
// Assigning a fresh struct brings back format id 1240 and no renaming. The registration below runs
// during static initialisation and hands this function to the state registry.
void ResetPcbSettings() { g_pcbSettings = PcbNetlistSettings{}; }
[[maybe_unused]] const bool g_registered = RegisterStateReset(ResetPcbSettings);

const std::string& Attribute(const CircuitElement& part, int id) { return GetAttributeValue(&part, id); }

// Parts taken into a board netlist: parts of the schematic itself whose component has an
// electrical type other than the connectors (ground, tie, jumper, short).
bool IsTranslatedPart(const CircuitElement& part) {
  if (part.kind != kElementPart || part.origin != 1 || !part.definition) return false;
  const int type = part.ElectricalType();
  // The validity test has to come before the next line, which uses the type as a table index with
  // no check of its own.
  if (type <= 0 || !IsValidElectricalType(type)) return false;
  return ElectricalTypeTable[type].pinNameBase != kPinNamesLettered;
}

// A package linked to a component matches by address or by that component's name. The package's
// stored componentName counts only when there is no link, and an empty one matches nothing.
bool SamePackageComponent(const PackageDefinition& package, const ComponentDefinition* component) {
  if (!component) return false;
  if (package.component) return package.component == component || EqualNoCase(package.component->name, component->name);
  return !package.componentName.empty() && EqualNoCase(package.componentName, component->name);
}

// Searches the files in load-list order and the packages in file order, and the first hit wins, so
// an earlier file hides an equal package in a later one. The result points into the library and is
// usable only while that library stays unchanged.
template <typename Match>
const PackageDefinition* FirstPackage(Match match) {
  for (const PackageLibraryFile& file : PackageLibraries().g_packageLibraries)
    for (const PackageDefinition& package : file.packages)
      if (match(package)) return &package;
  return nullptr;
}

}  // namespace

PcbNetlistSettings& PcbNetlistOptions() { return g_pcbSettings; }

// Gates that share a COMPNAME get the same board name here, which is what joins their pins into
// one component in the output.
std::string GetBoardName(const CircuitElement& part) {
  const std::string& compName = Attribute(part, kAttrCompName);
  return compName.empty() ? Attribute(part, kAttrPart) : compName;
}

// Tries the sources from most to least specific: PACKAGE, MODEL, NAME, then the component's own
// name. Callers compare the returned addresses to decide whether two parts have the same package,
// so equal lookups must yield the same library entry.
const PackageDefinition* FindPartPackage(const CircuitElement& part) {
  const ComponentDefinition* component = part.definition;
  if (!component) return nullptr;
  // An explicit PACKAGE is final: if no package of this component has that name, the result is
  // null and the later sources are not tried.
  if (const std::string& wanted = Attribute(part, kAttrPackage); !wanted.empty())
    return FirstPackage([&](const PackageDefinition& p) {
      return SamePackageComponent(p, component) && EqualNoCase(p.name, wanted);
    });
  // The model may belong to a different component than the part's own, so type and pin count must
  // agree as well; otherwise the part's pin indexes would not fit the package's connections.
  if (const std::string& model = Attribute(part, kAttrModel); !model.empty())
    if (const PackageDefinition* found = FirstPackage([&](const PackageDefinition& p) {
          return p.component && p.component->type == component->type &&
                 p.component->PinCount() == component->PinCount() && EqualNoCase(p.ComponentName(), model);
        }))
      return found;
  // Unlike the other name tests, this one compares the package name with exact case.
  if (const std::string& name = Attribute(part, kAttrName); !name.empty())
    if (const PackageDefinition* found = FirstPackage(
            [&](const PackageDefinition& p) { return SamePackageComponent(p, component) && p.name == name; }))
      return found;
  if (!component->name.empty())
    return FirstPackage([&](const PackageDefinition& p) {
      return SamePackageComponent(p, component) && EqualNoCase(p.name, component->name);
    });
  return nullptr;
}

// Returns the index of the first entry that serves pin n of the part's gate, or -1. Only the first
// character of GATE counts, and entries marked '*' fit any gate. For gate "B" and n = 0, an entry
// with gate 'A' and connection 0 is passed over and one with gate 'B' or '*' is taken. The flag is
// only ever set here, so the caller must clear it first.
int FindGatePin(const PackageDefinition& package, const CircuitElement& part, int n, bool& unconnected) {
  const std::string& gate = Attribute(part, kAttrGate);
  const char letter = gate.empty() ? '\0' : gate[0];
  for (int i = 0; i < package.PinCount(); ++i) {
    const PackagePin& pin = package.pins[static_cast<std::size_t>(i)];
    if (pin.connection == -1) unconnected = true;
    if ((pin.gate == letter || pin.gate == '*') && pin.connection == n) return i;
  }
  return -1;
}

// Complex packages are searched by gate and connection, simple ones by connection alone. Entries
// after the match are not looked at, so the flag covers the whole package only when nothing
// matched, which is the case GetPartPinText uses it for.
std::optional<std::string> GetPackagePinNumber(const PackageDefinition& package, const CircuitElement& part, int n,
                                               bool& unconnected) {
  unconnected = false;
  if (package.complex) {
    const int entry = FindGatePin(package, part, n, unconnected);
    if (entry < 0) return std::nullopt;
    return package.pins[static_cast<std::size_t>(entry)].pad;
  }
  for (const PackagePin& pin : package.pins) {
    if (pin.connection == -1) unconnected = true;
    if (pin.connection == n) return pin.pad;
  }
  return std::nullopt;
}

// Keeps pointers into the document's element list, so the elements must stay in place for as long
// as the writer is used. Parts added later are not seen.
CPcbNetlistWriter::CPcbNetlistWriter(CCTDoc& document, int format) : doc(document), format(format) {
  for (const CircuitElement& part : doc.circuit.elements)
    if (IsTranslatedPart(part)) parts_.push_back(&part);
}

// Restarts the pin count of the line. The overrides call this first and then write the opening
// with the returned name, because the base writes no text itself.
std::string CPcbNetlistWriter::BeginNet(const std::string& name) {
  pinsOnLine = 0;
  return name == "0" ? std::string("GND") : name;
}

void CPcbNetlistWriter::ReportPcbError(const std::string& text) {
  errors += text;
  errorsWritten = true;
}

void CPcbNetlistWriter::ReportMissingPackage(const CircuitElement& part) {
  ReportPcbError("Warning '" + Attribute(part, kAttrPart) + "' has no Package\n");
}

// Runs over all parts without stopping at the first problem, so one pass collects every message.
// Messages go to the error text only; the result tells the driver to stop before the netlist file
// is created.
MessageId CPcbNetlistWriter::CheckPcbPackages() {
  MessageId result = kMsgOk;
  const auto report = [&](const std::string& text) {
    ReportPcbError(text);
    result = kMsgAlreadyReported;
  };
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const CircuitElement& p = *parts_[i];
    const PackageDefinition* k = FindPartPackage(p);
    const std::string& name = Attribute(p, kAttrPart);
    const std::string& compName = Attribute(p, kAttrCompName);
    const std::string& gate = Attribute(p, kAttrGate);
    if (k && k->complex) {
      const bool letter = !gate.empty() && gate[0] >= 'A' && gate[0] <= 'Z';
      if (!letter && gate.size() != 1) report("Bad Gate value '" + gate + "' for '" + name + "'.\n");
      if (compName.empty()) report("missing COMPNAME value '" + name + "'\n");
    }
    if (compName.empty()) continue;
    // Looking only at earlier parts tests each pair once. Three gates of one component give the
    // pairs 2-1, 3-1 and 3-2.
    for (std::size_t j = 0; j < i; ++j) {
      const CircuitElement& q = *parts_[j];
      if (!EqualNoCase(Attribute(q, kAttrCompName), compName)) continue;
      const PackageDefinition* qk = FindPartPackage(q);
      // Two parts that both lack a package compare equal here and then skip the gate test, since k
      // is null.
      if (qk != k)
        report("'" + name + "' and '" + Attribute(q, kAttrPart) + "' must have the same Package\n");
      else if (k && EqualNoCase(Attribute(q, kAttrGate), gate))
        report("'" + name + "' and '" + Attribute(q, kAttrPart) + "' can't have the same GATE '" + gate +
               "' for COMPNAME '" + compName + "'\n");
    }
  }
  return result;
}

// True when an earlier part in the list has the same COMPNAME, so that only the first gate lists
// the physical component. With gates A, B and C of U1 in list order, A gives false and B and C
// give true. A part without COMPNAME always stands alone.
bool CPcbNetlistWriter::IsLaterGate(const CircuitElement& part) const {
  const std::string& compName = Attribute(part, kAttrCompName);
  if (compName.empty()) return false;
  for (const CircuitElement* q : parts_) {
    if (q == &part) return false;
    if (EqualNoCase(Attribute(*q, kAttrCompName), compName)) return true;
  }
  return false;
}

// Steps to the next part with the same COMPNAME after this one. Starting from the part for which
// IsLaterGate is false and repeating until null visits every gate once, in list order.
const CircuitElement* CPcbNetlistWriter::NextGatePart(const CircuitElement& part) const {
  const std::string& compName = Attribute(part, kAttrCompName);
  if (compName.empty()) return nullptr;
  bool after = false;
  for (const CircuitElement* q : parts_) {
    if (after && EqualNoCase(Attribute(*q, kAttrCompName), compName)) return q;
    if (q == &part) after = true;
  }
  return nullptr;
}

std::optional<std::string> CPcbNetlistWriter::GetPcbPackageName(const CircuitElement& part) const {
  const PackageDefinition* package = FindPartPackage(part);
  if (!package) return std::nullopt;
  // The writer's format number is the index, so the enum values must keep matching the order of
  // the package's format names. The result can still be an empty string when both names are empty,
  // which callers test separately from none.
  const std::string& own = package->formatNames[format];
  return own.empty() ? package->name : own;
}

// A missing pad is reported only if the search passed no unconnected entry. One such entry
// anywhere in the package therefore silences the message for every unmatched pin, because a failed
// search walks the whole list.
std::optional<std::string> CPcbNetlistWriter::GetPartPinText(const PackageDefinition& package,
                                                             const CircuitElement& part, int n) {
  bool unconnected = false;
  std::optional<std::string> pad = GetPackagePinNumber(package, part, n, unconnected);
  if (pad || unconnected) return pad;
  const std::string component = part.definition ? part.definition->name : std::string();
  const std::string pin = part.definition ? GetPinName(*part.definition, n) : std::to_string(n);
  if (package.complex) {
    const std::string& gate = Attribute(part, kAttrGate);
    ReportPcbError("Translate Error Component:Component " + component + " Gate=" +
                   std::string(1, gate.empty() ? ' ' : gate[0]) + " Pin " + pin + " not found in package library\n");
  } else {
    ReportPcbError("Translate Error:Component " + component + " Pin " + pin + " not found in package library\n");
  }
  return std::nullopt;
}

// Names come from the SPICE exporter under the PSpice dialect, the same dialect the driver selects
// before compiling.
std::string CPcbNetlistWriter::NodeName(int node) const {
  SpiceExportJob job;
  job.dialect = kDialectPSpice;
  return SpiceNodeName(job, node, 1);
}

void CPcbNetlistWriter::EndNet() {
  switch (format) {
    case kPcbPads:
      // A PADS net that ended exactly on a full line has a count of zero and already has its line
      // end, so no blank line is added.
      if (pinsOnLine != 0) netlist += "\n";
      break;
    case kPcbAccel: netlist += "  )\n"; break;
    case kPcbProtel: netlist += ")\n"; break;
    default: break;
  }
}

void CPcbNetlistWriter::WriteNetPin(const CircuitElement& part, const std::optional<std::string>& pad,
                                    const std::string& pinName) {
  if (pad) {
    // The line break in front of each remembered pin anchors the search at the start of an entry.
    // Without it, "U1.2 " would be found inside "XU1.2 " and the pin would be dropped as a
    // duplicate.
    if (std::optional<std::string> text = FormatNetPin(part, *pad, pinName);
        text && writtenPins.find("\n" + *text) == std::string::npos) {
      netlist += *text;
      writtenPins += "\n" + *text;
    }
  }
  // The fifth call ends the line and restarts the count, so a PADS line never holds more than five
  // pins.
  if (format == kPcbPads && ++pinsOnLine == 5) {
    netlist += "\n";
    pinsOnLine = 0;
  }
}

// Clears the duplicate list first, since a pin is a duplicate only within its own net. The opening
// and the end are written even when no pin lies on the node.
void CPcbNetlistWriter::WriteNet(int node, const std::string& name) {
  writtenPins.clear();
  BeginNet(name);
  for (const CircuitElement* part : parts_) {
    const PackageDefinition* package = FindPartPackage(*part);
    if (!package) continue;
    for (int i = 0; i < part->PinCount(); ++i)
      if (part->pinNodes[static_cast<std::size_t>(i)] == node)
        WriteNetPin(*part, GetPartPinText(*package, *part, i), GetPinName(*part->definition, i));
  }
  EndNet();
}

// Tabs on both sides keep node 5 from matching inside 15: the list "\t15\t" does not contain
// "\t5\t".
bool CPcbNetlistWriter::IsOptionalNet(int node) const {
  return optionalNetNumbers.find("\t" + std::to_string(node) + "\t") != std::string::npos;
}

// Writes one net for a package pin that the component itself lacks, collecting the pins of all
// parts that carry the same net name. Each name is written once, however many packages mention it.
void CPcbNetlistWriter::WriteOptionalNet(const PackageDefinition& package, const CircuitElement& part, int optional) {
  (void)part;
  if (optional >= static_cast<int>(package.otherNames.size())) {
    ReportPcbError("DumpOptionalNode Error " + std::to_string(optional) + "\n");
    return;
  }
  writtenPins.clear();
  const std::string net = package.otherNames[static_cast<std::size_t>(optional)];
  if ((optionalNetNames + "\t").find("\t" + net + "\t") != std::string::npos) return;
  optionalNetNames += "\t" + net;
  int number = -1;
  // If the schematic has a node of the same name, its pins join this net. Remembering its number
  // makes WriteNets pass over that node, which would otherwise be written a second time.
  for (const NodeNameEntry& entry : CompilerNodes().g_nodeNames)
    if (entry.scope == 1 && NodeEntryNameIs(entry, net, true)) {
      number = entry.node;
      break;
    }
  if (number != -1) optionalNetNumbers += std::to_string(number) + "\t";
  BeginNet(format == kPcbAccel ? "\"" + net + "\"" : net);
  for (const CircuitElement* other : parts_) {
    const PackageDefinition* otherPackage = FindPartPackage(*other);
    if (!otherPackage) continue;
    if (other->ElectricalType() == kTypeSubcktPart) {
      const int pinCount = other->definition->PinCount();
      for (const PackagePin& pin : otherPackage->pins) {
        // Connections below the pin count are ordinary pins, or -1 for unconnected. Higher ones
        // index otherNames: with 3 pins, connection 4 means otherNames[1].
        if (pin.connection < pinCount) continue;
        const int k = pin.connection - pinCount;
        if (k >= static_cast<int>(otherPackage->otherNames.size())) {
          ReportPcbError("DumpOneOptionalNode Error " + std::to_string(k) + "\n");
          continue;
        }
        if (EqualNoCase(otherPackage->otherNames[static_cast<std::size_t>(k)], net))
          WriteNetPin(*other, pin.pad, otherPackage->otherNames[static_cast<std::size_t>(k)]);
      }
    }
    if (number == -1) continue;
    for (int i = 0; i < other->PinCount(); ++i)
      if (other->pinNodes[static_cast<std::size_t>(i)] == number)
        WriteNetPin(*other, GetPartPinText(*otherPackage, *other, i), GetPinName(*other->definition, i));
  }
  EndNet();
}

void CPcbNetlistWriter::WriteOptionalNets() {
  for (const CircuitElement* part : parts_) {
    if (part->ElectricalType() != kTypeSubcktPart) continue;
    const PackageDefinition* package = FindPartPackage(*part);
    if (!package) continue;
    const int pinCount = part->definition->PinCount();
    for (const PackagePin& pin : package->pins)
      if (pin.connection >= pinCount) WriteOptionalNet(*package, *part, pin.connection - pinCount);
  }
}

// The optional nets go first because they fill the list of node numbers that the loop below skips.
void CPcbNetlistWriter::WriteNets() {
  WriteOptionalNets();
  int highest = 0;
  for (const NodeNameEntry& entry : CompilerNodes().g_nodeNames)
    if (entry.scope == 1) highest = std::max(highest, entry.node);
  for (const CircuitElement* part : parts_)
    for (int node : part->pinNodes) highest = std::max(highest, node);
  // Runs from node 0 to the highest number found among the names or the pins, so a node without a
  // name entry is still written.
  for (int node = 0; node <= highest; ++node) {
    if (IsOptionalNet(node)) continue;
    std::string name = NodeName(node);
    // Accel names are quoted here, so ground must be replaced before quoting; BeginNet compares
    // with a bare 0 and would no longer recognise it.
    if (format == kPcbAccel) name = "\"" + std::string(name == "0" ? "GND" : name) + "\"";
    WriteNet(node, name);
  }
}

const char* PcbNetlistExtension(int formatId) { return formatId == 1244 ? "ASC" : "NET"; }

// Id 1240 and any unknown id fall to Protel version 1. The version argument matters only for
// Protel, so the others pass 0.
std::unique_ptr<CPcbNetlistWriter> MakePcbNetlistWriterForId(CCTDoc& document, int formatId) {
  switch (formatId) {
    case 1241: return MakePcbNetlistWriter(document, kPcbProtel, 2);
    case 1242: return MakePcbNetlistWriter(document, kPcbAccel, 0);
    case 1243: return MakePcbNetlistWriter(document, kPcbOrcad, 0);
    case 1244: return MakePcbNetlistWriter(document, kPcbPads, 0);
    default: return MakePcbNetlistWriter(document, kPcbProtel, 1);
  }
}

// An empty path returns kMsgOk with nothing created. The package check runs before renaming, and
// every exit after the rename discards its undo step.
PcbTranslation TranslateToPcb(CPcbNetlistWriter& writer, const std::string& path,
                              const std::function<bool()>& rename) {
  PcbTranslation out;
  if (path.empty()) return out;
  // The error file takes the same path with extension ERR, so a netlist of that name would share
  // one file with it.
  if (EqualNoCase(GetFileExtension(path), ".ERR")) {
    ReportMessage("F", "File Name can't have an Extension of 'ERR'.");
    out.result = kMsgAlreadyReported;
    return out;
  }
  out.errorPath = path;
  ForceExtension(out.errorPath, "ERR");
  KeyedFile errorFile;
  if (MessageId error = errorFile.Create(out.errorPath)) {
    ReportMessage("E", error, out.errorPath.c_str());
    out.result = kMsgAlreadyReported;
    return out;
  }
  if (writer.CheckPcbPackages() != kMsgOk) {
    errorFile.WriteText(writer.errors);
    errorFile.Close();
    out.showErrors = writer.errorsWritten;
    out.result = kMsgAlreadyReported;
    return out;
  }
  const bool renamed = rename && rename();
  KeyedFile netlistFile;
  if (MessageId error = netlistFile.Create(path)) {
    if (renamed) writer.doc.DiscardUndoStep(true);
    ReportMessage("E", error, path.c_str());
    errorFile.Close();
    out.result = kMsgAlreadyReported;
    return out;
  }
  out.netlistWritten = true;
  errorFile.WriteText("PCB File:" + path + "\n");
  CircuitCompileData& data = CompileDataOf(writer.doc);
  CompileState& c = Compile();
  c.g_translationMode = true;
  // Dialect and translation mode are shared state that the compile may read, so both are set
  // before it runs.
  SpiceExport().dialect = kDialectPSpice;
  out.result = CompileForTranslation(data.compile, nullptr, kTranslateExpandMacros);
  if (out.result == kMsgOk) writer.WriteNetlist();
  // The compile was made for the translation only, so its results are marked stale and dropped
  // once the writer has finished with them.
  data.compile.nodesDirty = true;
  ResetDerivedData(data.compile, kResetAll);
  ClearCurrentCircuit();
  c.g_translationMode = false;
  errorFile.WriteText(writer.errors);
  out.showErrors = writer.errorsWritten;
  if (renamed) writer.doc.DiscardUndoStep(true);
  netlistFile.WriteText(writer.netlist);
  // A failing close replaces only a good result, so an earlier compile error is the one returned.
  if (MessageId closed = netlistFile.Close(); closed && out.result == kMsgOk) {
    ReportMessage("E", closed, path.c_str());
    out.result = kMsgAlreadyReported;
  }
  errorFile.Close();
  return out;
}

}  // namespace qv
