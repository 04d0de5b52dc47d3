#pragma once
// The pieces of the SPICE text export that build the lines of one circuit compiled for
// translation: part and node names, element lines, the model table converted for the
// dialect and its .MODEL lines, .PARAM/.FUNC lines, macro and subcircuit bodies, and the
// control and analysis statements. Everything is appended to SpiceExport().outputLines.
#include <map>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class CCTDoc;
class CG2DDoc;
struct CircuitCompileData;
struct CircuitElement;
struct ModelEntry;

// The hidden attribute that fixes a part's element name.
inline constexpr int kAttrSpiceName = 33;

struct SpiceExportJob {
  CCTDoc* document = nullptr;
  CircuitCompileData* data = nullptr;
  CG2DDoc* analysis = nullptr;  // the circuit's analysis settings; null: none
  int dialect = 19602;
  // The element name each part got for this export.
  std::map<const CircuitElement*, std::string> partNames;
  // Per model row: a sine model's text before conversion, or a SPICE 2G MOSFET model's
  // L and W defaults that move to the element lines.
  std::map<const ModelEntry*, std::string> secondText;
  // Per macro scope: the macro's own name of each node its parts use (by node number).
  std::map<int, std::map<int, std::string>> scopeNodeNames;
};

// The scope a part was expanded into (1 the top level).
int PartScope(const SpiceExportJob& job, const CircuitElement& part);
// Whether a part gets an element line: a simulated part of a scope that is not protected.
bool IsExportedPart(const SpiceExportJob& job, const CircuitElement& part);

// Element names: the part's " SPICENAME " when set, else the type's prefix and the name,
// made unique within the scope by a counter ("R1", "R2" ...).
std::string MakeSpicePartName(SpiceExportJob& job, const std::string& name, const CircuitElement* part, int type,
                              int scope);
void AssignSpicePartNames(SpiceExportJob& job);
// The name a part was given (its PART name when it has none).
std::string SpicePartName(const SpiceExportJob& job, const CircuitElement& part);
// A node's name: "0" for ground; under PSpice and SPICE3 the node's label when it has one;
// else its number.
// Digital nodes are numbered apart: `digital` names the node of a digital pin (a number
// alone is written "D" and the number).
std::string SpiceNodeName(const SpiceExportJob& job, int node, int scope, bool digital = false);

// Rewrites every model row's parameter text for the dialect (in the row's exportText).
MessageId ConvertModelTableForDialect(SpiceExportJob& job);
void WriteModelStatements(SpiceExportJob& job, int scope);

// A pulse or sine source's line with its model's arguments.
MessageId WriteSourceModelLine(SpiceExportJob& job, const CircuitElement& part, int scope);
// The L and W items a SPICE 2G MOSFET model gave up for its element lines ("" when none).
std::string ModelLengthWidthDefaults(SpiceExportJob& job, const CircuitElement& part);
// One subcircuit per opamp model the parts use, each in a new group after `group`.
MessageId WriteOpampSubcircuits(SpiceExportJob& job, int& group);

MessageId WriteElementLines(SpiceExportJob& job, int scope);

// Macro bodies: names every node of each macro scope by the macro's own drawing (its
// labels, else its node numbers), so the .SUBCKT body reads as the macro was drawn.
void PrepareScopeNodeNames(SpiceExportJob& job);
// The macro's own name of a node of a macro scope; "" when the scope has none.
std::string ScopeNodeName(const SpiceExportJob& job, int node, int scope);
// A macro or subcircuit call: name, nodes (a subcircuit's in its header's order), the
// definition's name and the call's PARAMS:/OPTIONAL:/TEXT: items.
void WriteInstanceLine(SpiceExportJob& job, std::string& line, const CircuitElement& part, int scope,
                       const std::vector<std::string>& nodes);
// Make SUBCKT: a component of that name (electrical type Subckt, the pins in order) in
// the user's Subckt.cmp, or the library component of that name reset; the library is
// written. 0, or the failure (already reported, or out of memory).
MessageId MakeSubcktComponent(SpiceExportJob& job, const std::string& name, const std::vector<std::string>& pins);
// One .SUBCKT body per macro used and, with Expand SUBCKT, the library subcircuits' text.
MessageId WriteScopeBodies(SpiceExportJob& job);
// A digital primitive in PSpice's digital form; false when the dialect or type has none
// (the caller writes the unsupported-part comment).
bool WriteDigitalPrimitive(SpiceExportJob& job, std::string& line, const CircuitElement& part, int scope,
                           const std::string& name, const std::vector<std::string>& nodes);
void WriteParamStatements(SpiceExportJob& job, int scope);
MessageId WriteSubcircuitBodies(SpiceExportJob& job);
MessageId WriteControlStatements(SpiceExportJob& job, bool options, bool subcircuit);

}  // namespace qv
