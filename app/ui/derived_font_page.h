#pragma once
namespace qv {
// Gives the derived windows' sheets (perf/ui) the program's font page, and keeps the
// colours their "Set Default" chooses with the preferences.
void InstallDerivedFontPage(bool install);
}  // namespace qv
