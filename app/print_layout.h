#pragma once
// The arithmetic of printouts, kept apart from the printer: how a schematic page splits
// into sheets, how several windows tile one page, how a text paginates under its header
// and footer, and how a header line splits into its left, centred and right parts.
#include <string>
#include <vector>

namespace qv {

// The sheets of a schematic page whose drawing is extentWidth by extentHeight fine units
// on sheets of sheetWidth by sheetHeight fine units: columns = ceil(extent / sheet) and
// rows likewise; each sheet starts exactly one sheet after the one before it (printed
// row by row), so neighbouring sheets neither overlap nor leave a gap.
struct SheetOrigin {
  int x = 0, y = 0;
};
struct SheetGrid {
  int columns = 0, rows = 0;
  std::vector<SheetOrigin> sheets;  // row by row
};
SheetGrid SchematicSheets(long long extentWidth, long long extentHeight, int sheetWidth, int sheetHeight);

// A tile: fractions 0..1 of the printable area.
struct PrintTile {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// n items in columns: c = floor(sqrt(n)) columns, the last (n - c*c) mod c columns one
// item longer; filled column by column from the top.
std::vector<PrintTile> TileItems(int n);
// The tile's rectangle inside (left, top, right, bottom), each edge truncated.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
PixelRect ApplyTileFractions(const PixelRect& area, const PrintTile& tile);

// A window image of width x height screen pixels on a page of horzRes x vertRes printer
// pixels: each axis is scaled by the ratio of the larger to the smaller of the screen's
// and the printer's resolution, shrunk (keeping the aspect) to fit the page, and centred.
PixelRect PlaceWindowImage(int width, int height, double screenDpiX, double screenDpiY, double printerDpiX,
                           double printerDpiY, int horzRes, int vertRes);

// Text pages: J lines of text per page under hl header and over fl footer lines.
struct TextPagination {
  int linesPerPage = 0;
  int pages = 0;
};
TextPagination PaginateText(int lineCount, int printableHeight, int lineHeight, int headerLines, int footerLines);
// The number of lines of a stored header or footer: 1 + its "\n" escapes.
int StoredLineCount(const std::string& stored);
// The lines of a stored text (split at its "\n" escapes).
std::vector<std::string> StoredLines(const std::string& stored);
// A header or footer line's parts: after "$<" left (the default), "$|" centred, "$>" right.
struct AlignedParts {
  std::string left, centre, right;
};
AlignedParts SplitAlignedLine(const std::string& line);
// A SPICE text line's statement and comment: the comment begins at a ";" or, on a line
// of only blanks before it, at a "*"; tabs become blanks.
void SplitStatementComment(const std::string& line, std::string& statement, std::string& comment);

}  // namespace qv
