#pragma once
// While Dynamic DC or Dynamic AC is on, the main menu holds a menu of the mode ("Dynamic
// DC" or "Dynamic AC", after Analysis) with the mode's Limits, Stepping, Optimize and
// Exit Analysis; it goes when the mode ends.
namespace qv {

class MainWindow;

// Adds, renames or removes the menu as the present mode asks (called at every idle pass).
void SyncDynamicModeMenu(MainWindow& window);

}  // namespace qv
