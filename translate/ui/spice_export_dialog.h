#pragma once
// File > Translate > Schematic to SPICE Text File... (dialog 19600 "Translate to SPICE"):
// the analyses, the dialect and the file of the export, then the export itself and the
// written file opened in a SPICE text window.
class QWidget;

namespace qv {

class CCTDoc;

inline constexpr int kSpiceExportCommand = 19600;

// Runs the dialog on a schematic and, on OK, the export. Returns true when a file was
// written.
bool RunSpiceExportCommand(CCTDoc& circuit, QWidget* parent);

}  // namespace qv
