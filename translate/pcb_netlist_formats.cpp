// The four board netlist formats: Protel (1 and 2), Accel ASCII, OrCAD PCB II and PADS
// PowerPCB. Each writes its component list, then its nets through the shared net walk
// (OrCad lists each component's pins with their nets instead).
#include <cstdio>
#include <ctime>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/paths.h"
#include "libedit/package_library.h"
#include "analysis/numeric_output_banner.h"
#include "translate/pcb_netlist.h"

namespace qv {
namespace {

// Produces the text of the four board formats, with one writer class per format behind a factory.
// Each WriteNetlist first emits a header and one entry per physical component, skipping later
// gates of a shared COMPNAME. Protel, Accel and PADS then call WriteNets, which calls back into
// BeginNet and FormatNetPin for every net; OrCad builds its pin lists directly and needs neither.
// All output is appended to the writer's netlist string, so the order of the appends is the order
// in the file.
constexpr int kTypeResistor = 2, kTypeInductor = 3, kTypeCapacitor = 4, kTypeDiode = 5, kTypeSubckt = 49;

const std::string& Attribute(const CircuitElement& part, int id) { return GetAttributeValue(&part, id); }

// Indexes the table without a check, so the type must be valid; the parts a writer holds have
// passed that test in its constructor.
bool HasDefaultAttribute(int type, int attribute) {
  for (int id : ElectricalTypeTable[type].defaultAttributes)
    if (id == attribute) return true;
  return false;
}

// What Protel lists as a component's part type: the model of a modelled part, the
// subcircuit's name, the value of a valued part, else the type's name.
std::string PartType(const CircuitElement& part) {
  const int type = part.ElectricalType();
  // Resistors, capacitors and inductors skip the model tests, so one that also has a model
  // attribute is still listed by its value.
  const bool valuePart = type == kTypeResistor || type == kTypeCapacitor || type == kTypeInductor;
  if (!valuePart) {
    if (HasDefaultAttribute(type, kAttrModel)) return Attribute(part, kAttrModel);
    if (HasDefaultAttribute(type, kAttrTimingModel)) return Attribute(part, kAttrTimingModel);
  }
  if (type == kTypeSubckt) return Attribute(part, kAttrName);
  if (HasDefaultAttribute(type, kAttrValue)) return Attribute(part, kAttrValue);
  return ElectricalTypeTable[type].typeName;
}

// Fills with blanks on the right up to the width and never shortens to it: "*PART*" at width 15
// gets nine blanks, while a 20-character name stays whole. The buffer limits the result to 511
// characters.
std::string Padded(const std::string& text, int width) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%-*s", width, text.c_str());
  return buffer;
}

// The format must expand to fewer than 64 bytes including its end, or the buffer's content is not
// defined.
std::string DateText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, format, &local);
  return buffer;
}

// Accepts both slash kinds, so a path written with backslashes is also cut to its last piece.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes bracketed component blocks, then nets in parentheses. Version 2 uses the same blocks with
// a keyword line before each field and adds part type and electrical kind to every pin.
class ProtelWriter final : public CPcbNetlistWriter {
 public:
  ProtelWriter(CCTDoc& document, int version) : CPcbNetlistWriter(document, kPcbProtel) { protelVersion = version; }

  void WriteNetlist() override {
    const bool v2 = protelVersion == 2;
    if (v2) netlist += "PROTEL NETLIST 2.0\n";
    for (const CircuitElement* part : TranslatedParts()) {
      if (IsLaterGate(*part)) continue;
      const std::string type = PartType(*part);
      // A part whose type text is empty, such as a resistor without a value, gets no component
      // block and no message.
      if (type.empty()) continue;
      const std::optional<std::string> package = GetPcbPackageName(*part);
      if (!package || package->empty()) {
        ReportMissingPackage(*part);
        continue;
      }
      ++componentCount;
      netlist += "[\n";
      if (v2) netlist += "DESIGNATOR\n";
      netlist += GetBoardName(*part) + "\n";
      if (v2) netlist += "FOOTPRINT\n";
      netlist += *package + "\n";
      if (v2) netlist += "PARTTYPE\n";
      netlist += type + "\n";
      if (v2) {
        netlist += "DESCRIPTION\n" + part->definition->memo + "\n";
        netlist += "PART FIELD 1\n\nLIBRARYFIELD1 1\n\n";
      } else {
        // Version 1 has no keywords, so three empty lines stand where version 2 writes its further
        // fields.
        netlist += "\n\n\n";
      }
      netlist += "]\n";
    }
    WriteNets();
    if (v2) netlist += "{\nTRACK\n10\nVIA\n50\nNET TOPOLOGY\nSHORTEST\nROUTING PRIORITY\nMEDIUM\nLAYER\nUNDEFINED\n}\n";
  }

  std::optional<std::string> FormatNetPin(const CircuitElement& part, const std::string& pad,
                                          const std::string& pinName) override {
    std::string text = GetBoardName(part) + "-" + pad;
    if (protelVersion == 2) {
      const int type = part.ElectricalType();
      // Pin 1 of a 10k resistor R1 on pad 1 becomes "R1-1 10k-1 PASSIVE" when the pin is named 1.
      // Types other than resistor and diode leave the last field empty.
      text += " " + PartType(part) + "-" + pinName + " " +
              (type == kTypeResistor || type == kTypeDiode ? "PASSIVE" : "");
    }
    return text + "\n";
  }

  std::string BeginNet(const std::string& name) override {
    const std::string net = CPcbNetlistWriter::BeginNet(name);
    // Names made only of digits get a prefix, so net 12 is written as "node_12". Ground was
    // already turned into GND by the base and stays as it is, and an empty name gets no prefix.
    bool digits = !net.empty();
    for (char c : net) digits = digits && c >= '0' && c <= '9';
    netlist += "(\n" + std::string(digits ? "node_" : "") + net + "\n";
    return net;
  }
};

// Writes nested parenthesised records. The netlist record opened before the components stays open
// across WriteNets and is closed by the last append.
class AccelWriter final : public CPcbNetlistWriter {
 public:
  explicit AccelWriter(CCTDoc& document) : CPcbNetlistWriter(document, kPcbAccel) {}

  void WriteNetlist() override {
    const std::string path = doc.PathName();
    netlist += "ACCEL_ASCII \"" + path + "\"\n\n";
    netlist += "(asciiHeader\n";
    netlist += "  (asciiVersion 2 2)\n";
    // The dash in the format codes drops leading zeros, an extension of the platform's strftime,
    // so 5 March gives "3 5" and not "03 05".
    netlist += "  (timeStamp " + DateText("%Y %-m %-d") + " " + DateText("%-H %-M %-S") + ")\n";
    // getenv returns null when the variable is not set, and building a string from null is
    // undefined, hence the test.
    const char* user = std::getenv("USER");
    netlist += "  (fileAuthor \"" + std::string(user ? user : "") + "\")\n";
    netlist += "  (copyright \"Copyright the Quasivolt authors\")\n";
    netlist += "  (program \"Quasivolt\" \"" + TitleMacros().programVersion + "\")\n";
    netlist += "  (headerString \"Created by Quasivolt\")\n";
    netlist += "  (fileUnits Mil)\n";
    netlist += ")\n\n";
    std::string name = FileNameOf(path);
    // Cuts at the first dot, not the last: "amp.v2.ckt" gives "amp". Without a dot the whole name
    // is kept.
    name = name.substr(0, name.find('.'));
    netlist += "(netlist \"" + name + "\"\n";
    for (const CircuitElement* part : TranslatedParts()) {
      const std::optional<std::string> package = GetPcbPackageName(*part);
      // The package test precedes the gate test, so every gate without a package is reported, not
      // just the first of its component.
      if (!package) {
        ReportMissingPackage(*part);
        continue;
      }
      if (IsLaterGate(*part)) continue;
      ++componentCount;
      netlist += "  (compInst \"" + GetBoardName(*part) + "\"\n    ";
      netlist += "(compRef \"" + part->definition->name + "\")\n    ";
      netlist += "(originalName \"" + (package->empty() ? part->definition->name : *package) + "\")\n";
      // A part with a COMPNAME may be one gate of several, each with its own VALUE, so the value
      // is written only for parts that have none.
      if (Attribute(*part, kAttrCompName).empty()) netlist += "    (compValue \"" + Attribute(*part, kAttrValue) + "\")\n";
      netlist += "  )\n";
    }
    WriteNets();
    netlist += ")\n";
  }

  std::optional<std::string> FormatNetPin(const CircuitElement& part, const std::string& pad,
                                          const std::string&) override {
    return "    (node \"" + GetBoardName(part) + "\" \"" + pad + "\")\n";
  }

  std::string BeginNet(const std::string& name) override {
    const std::string net = CPcbNetlistWriter::BeginNet(name);
    // The name arrives already quoted from WriteNets or WriteOptionalNet; adding quotes here would
    // double them.
    netlist += "  (net " + net + "\n";
    return net;
  }
};

// OrCAD PCB II separates a component line's fields by blanks: a blank inside a name (a
// component called "QV Capacitor") would shift the reference into the value's place, so
// blanks in a field are written as underscores.
std::string OrcadField(std::string text) {
  for (char& c : text)
    if (c == ' ' || c == '\t') c = '_';
  return text;
}

// Works component by component: each record lists pads with the node on each, so a net is implied
// by equal node names rather than written as a record.
class OrcadWriter final : public CPcbNetlistWriter {
 public:
  explicit OrcadWriter(CCTDoc& document) : CPcbNetlistWriter(document, kPcbOrcad) {}

  void WriteNetlist() override {
    netlist += "( { OrCAD/PCB II Netlist Format\n";
    char line[256];
    // The width and precision of 46 both pad and cut the path, so "Revised:" starts in the same
    // column for any length and a longer path loses its tail.
    std::snprintf(line, sizeof line, "%-46.46sRevised: %s\n", doc.PathName().c_str(), DateText("%x").c_str());
    netlist += line;
    std::snprintf(line, sizeof line, "%-46.46sRevision: %s\n", "", "A");
    netlist += line;
    netlist += "\n";  // the profile's company name: none kept
    netlist += "\n\n\n\n\n";
    netlist += "Time Stamp - }\n";
    for (const CircuitElement* part : TranslatedParts()) {
      const PackageDefinition* package = FindPartPackage(*part);
      if (!package) {
        ReportMissingPackage(*part);
        continue;
      }
      if (IsLaterGate(*part)) continue;
      ++componentCount;
      // Dereferencing the package name relies on the test above, since GetPcbPackageName makes the
      // same lookup and gives none only without a package.
      netlist += " (Z " + OrcadField(*GetPcbPackageName(*part)) + " " + OrcadField(GetBoardName(*part)) + " " +
                 OrcadField(part->definition->name) + "\n";
      // Starts at the first gate and follows the chain, so the pins of all gates end up in this
      // one record. A part without COMPNAME runs the loop once.
      for (const CircuitElement* gate = part; gate; gate = NextGatePart(*gate)) {
        const PackageDefinition* gatePackage = FindPartPackage(*gate);
        if (!gatePackage) continue;
        for (int i = 0; i < gate->PinCount(); ++i) {
          const std::optional<std::string> pad = GetPartPinText(*gatePackage, *gate, i);
          if (!pad) continue;
          netlist += "  (" + (*pad == "0" ? std::string("GND") : *pad) + " " +
                     NodeName(gate->pinNodes[static_cast<std::size_t>(i)]) + ")\n";
        }
      }
      const int pinCount = part->definition->PinCount();
      // Adds the pads that no schematic pin stands for, with the package's own net names. With 14
      // component pins, connection 15 gives k = 1 and the second name; ordinary and unconnected
      // entries give a negative k and are passed over.
      for (const PackagePin& pin : package->pins) {
        const int k = pin.connection - pinCount;
        if (k < 0 || k >= static_cast<int>(package->otherNames.size())) continue;
        netlist += "  (" + pin.pad + " " + package->otherNames[static_cast<std::size_t>(k)] + ")\n";
      }
      netlist += " )\n";
    }
    netlist += ")\n";
  }

  // The base class requires this method, but this writer does not call WriteNets, so there is no
  // pin line to give.
  std::optional<std::string> FormatNetPin(const CircuitElement&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// Lists the components as padded columns, then each net as a signal line followed by its pins,
// which the shared walk breaks into lines.
class PadsWriter final : public CPcbNetlistWriter {
 public:
  explicit PadsWriter(CCTDoc& document) : CPcbNetlistWriter(document, kPcbPads) {}

  void WriteNetlist() override {
    netlist += "!PADS-POWERPCB-V3.0-MILS!\n";
    netlist += Padded("*PART*", 15) + " ITEMS\n";
    for (const CircuitElement* part : TranslatedParts()) {
      if (IsLaterGate(*part)) continue;
      const std::optional<std::string> package = GetPcbPackageName(*part);
      if (!package || package->empty()) {
        ReportMissingPackage(*part);
        continue;
      }
      ++componentCount;
      netlist += Padded(GetBoardName(*part), 15) + " " + *package + "\n";
    }
    netlist += "*NET*\n";
    WriteNets();
    netlist += "*END*\n";
  }

  std::optional<std::string> FormatNetPin(const CircuitElement& part, const std::string& pad,
                                          const std::string&) override {
    // The blank at the end separates pins on a line and also marks the end of the text in the
    // duplicate search, so "U1.1 " is not found inside "U1.10 ".
    return GetBoardName(part) + "." + pad + " ";
  }

  std::string BeginNet(const std::string& name) override {
    const std::string net = CPcbNetlistWriter::BeginNet(name);
    netlist += "*SIGNAL* " + net + "\n";
    return net;
  }
};

}  // namespace

// An unknown format gives a Protel writer, and any version other than 2 is treated as 1. The
// writer keeps a reference to the document, which must outlive it.
std::unique_ptr<CPcbNetlistWriter> MakePcbNetlistWriter(CCTDoc& document, int format, int protelVersion) {
  switch (format) {
    case kPcbAccel: return std::make_unique<AccelWriter>(document);
    case kPcbOrcad: return std::make_unique<OrcadWriter>(document);
    case kPcbPads: return std::make_unique<PadsWriter>(document);
    default: return std::make_unique<ProtelWriter>(document, protelVersion == 2 ? 2 : 1);
  }
}

}  // namespace qv
