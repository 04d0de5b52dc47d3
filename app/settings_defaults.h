#pragma once
// The defaults of the settings areas the application owns (preferences, printer texts and
// title block, colours, LED types, text styles, tip and find-in-files state), restored
// together by ResetSettings in the order the areas depend on each other.
namespace qv {

void RestoreSettingsDefaults();

// Settings saved on a screen of another size: the main window's saved placement and the
// floating tool windows' positions are dropped, so no window opens off-screen.
void ForgetSavedWindowPlacements();

}  // namespace qv
