#pragma once
// The plot windows' Properties sheets end with a "Tool Bar" page, the program's window
// tool bar page (app/ui), which sits above this folder: the application installs the maker
// at start-up. Without one the sheets have no Tool Bar page.
namespace qv {

class CPropertyPage2;

// A "Tool Bar" page over the bar of a window kind (5 analysis plot, 6 Monte Carlo, 7 3D,
// 12 performance, 13 FFT); OK keeps the buttons and side, Cancel puts them back.
using ToolBarPageMaker = CPropertyPage2* (*)(int windowKind);
void SetToolBarPageMaker(ToolBarPageMaker maker);
// The page, or null when no maker is installed or the kind has no bar.
CPropertyPage2* MakeToolBarPage(int windowKind);

}  // namespace qv
