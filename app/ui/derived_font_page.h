#pragma once
namespace qv {
// Gives the derived windows' sheets (perf/ui) the program's font page.
void InstallDerivedFontPage(bool install);
}  // namespace qv
