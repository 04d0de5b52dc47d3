#pragma once
// "Save Settings" of the source waveform pages: the current VALUE text is kept under one
// of the page's five preset buttons with a name the user types; an empty name clears the
// slot (its button disappears).
#include <string>

class QWidget;

namespace qv {

// The slot the dialog opens on: the first one without a name, -1 when all are named.
int FirstFreePresetSlot(int kind, int tab);
// Stores the setting under the slot with the name (the setting emptied with the name).
void SavePresetSetting(int kind, int tab, int slot, const std::string& name, const std::string& setting);

// The modal dialog; true when OK stored a slot.
bool RunPresetSaveDialog(QWidget* parent, int kind, int tab, const std::string& setting);

}  // namespace qv
