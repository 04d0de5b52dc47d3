#pragma once
// Info and Help modes: a click on a part (or a grid text) opens what defines it, or the help
// topic of its kind; a double-click on a statement of a text page does the same for the
// statement. Nothing is opened while an analysis is current.
#include <string>

namespace qv {

class CCTDoc;
class CCirDoc;
struct CircuitElement;
struct GridTextRecord;

// Opens what defines a part: a macro's circuit file, a subcircuit's definition at its
// line, the data file of a user source, or the .MODEL statement its MODEL names.
void OpenPartDefinition(CCirDoc& document, CircuitElement& part);

// Opens what a statement names: with callLine a subcircuit call's definition; a .LIB or
// .INCLUDE file; a .MACRO line's macro file.
void OpenTextLineDefinition(CCTDoc& document, const std::string& text, bool callLine);

// The help topic of a part's kind, or of the dot command a grid text begins with; 0 none.
int ElementHelpTopic(const CircuitElement* part, const GridTextRecord* text);

// Installs the schematic's and the text windows' Info and Help mode handlers.
void InstallPartDefinitionHooks(bool install);

}  // namespace qv
