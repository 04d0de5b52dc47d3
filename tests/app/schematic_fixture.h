#pragma once
// A schematic circuit for the tests of parts that only schematics have (opamps, animated
// parts): the parts are written as a circuit file of our own, each on its own place with
// its pins named by node-name texts (pins of the same name are one node; a pin on node
// "0" touches a ground part), the text page holds the model statements. The file is
// read, numbered and compiled as a schematic document, then run through the drivers.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/io_doc.h"
#include "circuit/load_circuit.h"
#include "expr/run_data.h"
#include "core/document_list.h"
#include "tests/app/compiled_circuit_fixture.h"

namespace qv::test {

struct SchematicPart {
  std::string type;                 // the electrical type's name ("Opamp", "Resistor" ...)
  std::string name;                 // PART
  std::vector<std::string> nodes;   // one node name per pin, in pin order
  std::vector<std::pair<std::string, std::string>> attributes;  // further attributes (name, value)
};

// The text of a circuit file holding the parts and a text page.
inline std::string SchematicFileText(const std::vector<SchematicPart>& parts, const std::string& textPage) {
  std::string out = "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n";
  out += "[shapedef]\r\nName=QV Box\r\nRectangle=0,0,48,48\r\n\r\n";
  std::map<std::string, std::size_t> pinCounts;
  for (const SchematicPart& p : parts) pinCounts[p.type] = p.nodes.size();
  pinCounts["Ground"] = 1;
  for (const auto& [type, count] : pinCounts) {
    out += "[compdef]\r\nName=QV " + type + "\r\nDefinition=" + type + "\r\nShape=QV Box\r\nMask=4096\r\n";
    out += "PinCnt=" + std::to_string(count) + "\r\n";
    // The pins of these types are named by their type, so a pin line gives its place only.
    for (std::size_t i = 0; i < count; ++i)
      out += "Pin=\"P" + std::to_string(i) + "\",0," + std::to_string(2 * i) + "\r\n";
    out += "\r\n";
  }
  std::string texts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const SchematicPart& p = parts[i];
    const int x = 10 + 20 * static_cast<int>(i), y = 10;
    out += "[Comp]\r\nName=QV " + p.type + "\r\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\r\n\r\n";
    out += "[Attr]\r\nONV=8,-12,PART," + p.name + "\r\nStyle=8192\r\n\r\n";
    for (const auto& [name, value] : p.attributes)
      out += "[Attr]\r\nONV=8,12," + name + "," + value + "\r\nStyle=8192\r\n\r\n";
    for (std::size_t pin = 0; pin < p.nodes.size(); ++pin) {
      const std::string at = std::to_string(x) + "," + std::to_string(y + 2 * static_cast<int>(pin));
      if (p.nodes[pin] == "0")
        out += "[Comp]\r\nName=QV Ground\r\nGrid=" + at + "\r\n\r\n";
      else
        texts += "[Grid Text]\r\nText=\"" + p.nodes[pin] + "\"\r\nGrid=" + at + "\r\n\r\n";
    }
  }
  out += texts;
  out += "[Page]\r\nIndex=0\r\nName=Main\r\n\r\n[Page]\r\nIndex=1\r\nType=Text\r\nName=Text\r\n\r\n";
  out += "[Text Area]\r\nPage=1\r\nLen=" + std::to_string(textPage.size()) + "\r\n" + textPage + "\r\n";
  return out;
}

class SchematicCircuitTest : public CircuitRunTest {
 protected:
  void TearDown() override {
    if (doc) ReleaseCompileData(*doc);
    while (g_documentList.head) delete g_documentList.head;
    doc = nullptr;
    CircuitRunTest::TearDown();
  }
  // Writes, reads and compiles the schematic and brings it to 27 degrees: the compile's
  // result, else the temperature update's. Text lines end in CR LF.
  MessageId CompileSchematic(const std::vector<SchematicPart>& parts, const std::string& textPage) {
    std::string text;
    for (char c : textPage) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    parts_ = parts;
    const std::string path = (home.path() / "circuit.cir").string();
    std::ofstream(path, std::ios::binary) << SchematicFileText(parts, text);
    if (doc) {
      ReleaseCompileData(*doc);
      delete doc;
    }
    MessageId error = kMsgOk;
    doc = LoadCircuitFile(path, kDocKindSchematic, 0, error);
    if (!doc) return error ? error : kMsgAlreadyReported;
    if (MessageId r = CompileCircuitDocument(*doc, true)) return r;
    double temperature = 27.0;
    if (MessageId r = UpdateModelTemperatures(temperature)) return r;
    return UpdateDeviceTemperatures(temperature);
  }
  // The part of that PART name.
  CircuitElement* Part(const std::string& name) {
    for (CircuitElement& e : doc->circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, AttributeKeyRef(kAttrPart)) == name) return &e;
    ADD_FAILURE() << "no part " << name;
    return nullptr;
  }

  // The number of a node by the name its pins were given ("0" is ground).
  int Node(const std::string& name) {
    if (name == "0") return 0;
    for (const SchematicPart& p : parts_)
      for (std::size_t pin = 0; pin < p.nodes.size(); ++pin)
        if (p.nodes[pin] == name)
          if (CircuitElement* part = Part(p.name); part && pin < part->pinNodes.size()) return part->pinNodes[pin];
    ADD_FAILURE() << "no node " << name;
    return 0;
  }

  CCirDoc* doc = nullptr;

 private:
  std::vector<SchematicPart> parts_;
};

// A sink that keeps the expressions' time variable at the accepted point, as the
// analysis document does.
struct TimedSink : RecordingSink {
  MessageId AcceptPoint(const RunPoint& point) override {
    RunData().vars.time = point.time;
    return RecordingSink::AcceptPoint(point);
  }
};

// The report lines of a run, for a test that sets `Hooks().writeReportLine = CaptureReportLine`.
inline std::string& CapturedReportLines() {
  static std::string lines;
  return lines;
}
inline bool CaptureReportLine(std::string_view line, bool* numericOutput) {
  if (numericOutput) *numericOutput = false;
  CapturedReportLines() += line;
  return true;
}

}  // namespace qv::test
