#pragma once
// Circuit files in the line format of 4.00 and 5.00 to 5.03: the analysis blocks between
// the grid texts and the schematic's own blocks (limit texts, option words, curve rows,
// Monte Carlo, FFT ranges, stepping, plot objects, optimizer, window placements and the
// analysis window's fonts), the whole file's order, the reader the circuit file's format
// detection hands such files to, the 5.03 writer and the engine half of Save As Old
// Version.
#include <string>

#include "circuit/circuit_file.h"

namespace qv {

class CCirDoc;

// Reads the rest of a line-format file after its header (installed as the circuit
// reader's older-format reader).
MessageId ReadOldCircuitFormat(CircuitFile& file);

// The old sections after the components block, in either direction.
MessageId SerializeOldCircuitSections(CCirDoc& document, CircuitFile& file);

// Writes the circuit as a 5.03 file (temporary file first, then the backup); an empty
// path writes nothing. Reports its failures; 0 or 15055.
MessageId SaveCircuitFileOldFormat(CCirDoc& document, const std::string& path);

// The choices of Save As Old Version.
enum OldVersionChoice : int {
  kSaveAsQv5Version1 = 1555,  // 5.03 line format
  kSaveAsQv5Version2 = 1556,  // 5.20
  kSaveAsQv6 = 1557,          // 6.00
  kSaveAsQv7 = 1558,          // 7.00
};
// The choice the Save As Old Version dialog offers first: the last one saved with (the
// line format at first).
int& LastOldVersionChoice();

// Saves the circuit for an older program; the document is left exactly as it was (the
// text pages are merged for the line format on a copy of the pages only).
MessageId SaveCircuitAsOldVersion(CCirDoc& document, const std::string& path, int choice);

// Installs ReadOldCircuitFormat as the circuit reader's older-format reader.
void InstallOldCircuitFormat();

}  // namespace qv
