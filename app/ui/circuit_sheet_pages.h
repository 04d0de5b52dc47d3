#pragma once
namespace qv {
// Gives a circuit's Properties sheet (editor/ui) the program's colour-and-font page and
// its window tool bar page.
void InstallCircuitSheetPages(bool install);
}  // namespace qv
