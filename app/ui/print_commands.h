#pragma once
// The File menu's Print, Print Preview and Print Setup for the window on top: a schematic
// prints its marked pages over as many sheets as its scale needs, a SPICE text prints
// paginated under its header and footer, an analysis plot prints in its tile of the page.
// Print Preview shows the same pages as the printout.
class QWidget;

namespace qv {

class CMDIView;

inline constexpr int kPrintSetupCommand = 57606;
inline constexpr int kPrintCommand = 57607;
inline constexpr int kPrintPreviewCommand = 57609;
inline constexpr int kPrintWindowImageCommand = 1022;  // Ctrl+Shift+W

// The kinds of window that print; false for any other view.
bool PrintView(CMDIView& view, QWidget* parent);
bool PreviewView(CMDIView& view, QWidget* parent);
void PrintSetup(QWidget* parent);
// Prints the image of the window as the screen shows it (the part on the screen), scaled
// from screen to printer resolution, fitted to the page and centred. False when the user
// cancelled the print dialog or the job did not start.
bool PrintWindowImage(QWidget* window);

// What the last printout drew, for the status bar and tests.
struct PrintSummary {
  int pages = 0;         // pages drawn
  int sheetColumns = 0;  // the last schematic page's sheet grid
  int sheetRows = 0;
  int textLinesPerPage = 0;
};
// Test seam.
const PrintSummary& LastPrintSummary();

}  // namespace qv
