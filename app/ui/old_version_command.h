#pragma once
// File > Schematic to Old Version... (1554): the Save As Old Version dialog, then the
// schematic written for the chosen older program; the document stays as it was.
class QWidget;

namespace qv {

class CCirDoc;

// True when a file was written.
bool RunSaveAsOldVersion(CCirDoc& document, QWidget* parent);

}  // namespace qv
