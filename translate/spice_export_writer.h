#pragma once
// The pieces of the SPICE text export that build the lines of one circuit compiled for
// translation: part and node names, element lines, the model table converted for the
// dialect and its .MODEL lines, .PARAM/.FUNC lines, macro and subcircuit bodies, and the
// control and analysis statements. Everything is appended to SpiceExport().outputLines.
#include <map>
#include <string>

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
std::string SpiceNodeName(const SpiceExportJob& job, int node, int scope);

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
void WriteParamStatements(SpiceExportJob& job, int scope);
MessageId WriteSubcircuitBodies(SpiceExportJob& job);
MessageId WriteControlStatements(SpiceExportJob& job, bool options, bool subcircuit);

}  // namespace qv
