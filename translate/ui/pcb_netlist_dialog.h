#pragma once
// File > Translate > Schematic to Printed Circuit Board... (dialog 461 "Printed Circuit
// Board"): the board netlist format, Rename Parts and the file; OK writes the netlist and
// its error file.
#include <string>

class QWidget;

namespace qv {

class CCTDoc;

inline constexpr int kPcbNetlistCommand = 18511;

struct PcbCommandResult {
  std::string netlistPath;  // the written netlist (open it in a text window), empty when none
  std::string errorPath;    // the error file to show, empty when it has nothing to show
};

PcbCommandResult RunPcbNetlistCommand(CCTDoc& circuit, QWidget* parent);

}  // namespace qv
