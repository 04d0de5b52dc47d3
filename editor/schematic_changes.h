#pragma once
// The schematic editor's part of a schematic's change notification: values shown on the
// schematic from the last run no longer hold after an edit, so their displays go off
// (outside an analysis), and the window repaints.
namespace qv {

class CCirDoc;

// Installed as the schematic documents' change hook (SetSchematicChangedHook).
void OnSchematicChanged(CCirDoc& document);
// Turns node voltages (and the other value displays) off; true when one was shown.
bool ClearValueDisplays(CCirDoc& document);

}  // namespace qv
