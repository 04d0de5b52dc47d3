#pragma once
// While an analysis runs, File > Print Preview and the analysis windows' Print put several
// windows on one sheet of paper: the schematic pages of the circuit being analysed and
// every open analysis window, each in its own tile of the page. The "Printer Preview"
// dialog lists them, shows the page, tiles the chosen items automatically or lets the user
// drag and resize their tiles, and prints the page. Each item's choice and tile live in its
// document (per analysis kind), so the layout is kept with the circuit.
#include <string>
#include <vector>

#include <QRect>

class QPainter;
class QWidget;

namespace qv {

class CDoc;
class CMDIView;

// One printable item.
struct PreviewEntry {
  int* selected = nullptr;  // the item's print flag in its document
  double* tile = nullptr;   // left, top, right, bottom: fractions of the printable area
  int pageIndex = 0;        // a schematic page's number, else 0
  CDoc* document = nullptr;
  CMDIView* view = nullptr;
  std::string line;         // its line in the dialog's list
  QRect deviceRect;         // where it is drawn on the current device
};

// The items of the windows open now (none without an analysis).
std::vector<PreviewEntry> BuildPreviewEntries();
// Lays the selected entries out on the page: floor(sqrt(n)) columns, filled from the top.
void TilePreviewEntries(std::vector<PreviewEntry>& entries);
// Draws the selected entries, each into its tile of `printable` (device pixels); with
// `blackBorder` each gets a one-pixel black frame and no tile paints over a later one.
void DrawPreviewEntries(std::vector<PreviewEntry>& entries, QPainter& painter, const QRect& printable,
                        bool blackBorder, bool monochrome);
// Prints the selected entries on one page; false when nothing printed.
bool PrintPreviewEntries(std::vector<PreviewEntry>& entries, QWidget* parent);

// The analysis being shown, its kind's "Auto Tile" and "Black Border" settings.
bool PrinterPreviewAvailable();
int& PreviewAutoTile();
int& PreviewBlackBorder();

// Runs the "Printer Preview" dialog modally, then repaints every window.
void ShowPrinterPreview(QWidget* parent);
// An analysis window's Print: every chosen item on one page (after the printer choice).
bool PrintAnalysisPage(QWidget* parent);

}  // namespace qv
