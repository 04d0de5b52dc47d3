/*
 * Works out where printed things go, as pure arithmetic on sizes, counts and strings: no function
 * touches a printer or keeps state, so each can be called alone and in any order. TileItems yields
 * fractions that ApplyTileFractions turns into pixels, while the text functions cut stored lines
 * at their markers. Counts and sizes that are zero or negative give an empty result instead of a
 * division by zero.
 */
#include "app/print_layout.h"

#include <algorithm>
#include <cmath>

namespace qv {
SheetGrid SchematicSheets(long long extentWidth, long long extentHeight, int sheetWidth, int sheetHeight) {
  SheetGrid grid;
  if (extentWidth <= 0 || extentHeight <= 0 || sheetWidth <= 0 || sheetHeight <= 0) return grid;
  // Adding sheetWidth - 1 rounds the division up: an extent of 250 on sheets of 100 gives 349 /
  // 100 = 3 columns, matching the origins 0, 100 and 200 the loop below produces.
  grid.columns = static_cast<int>((extentWidth + sheetWidth - 1) / sheetWidth);
  grid.rows = static_cast<int>((extentHeight + sheetHeight - 1) / sheetHeight);
  for (long long y = 0; y < extentHeight; y += sheetHeight)
    for (long long x = 0; x < extentWidth; x += sheetWidth)
      grid.sheets.push_back({static_cast<int>(x), static_cast<int>(y)});
  return grid;
}

std::vector<PrintTile> TileItems(int n) {
  std::vector<PrintTile> tiles;
  if (n <= 0) return tiles;
  const int c = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
  // The remainder r can reach 2c, so r / c adds up to two whole rows and r % c columns get one
  // more. For n = 7: c = 2, r = 3, rows = 3, extra = 1, hence columns of 3 and 4 items.
  const int r = n - c * c;
  const int rows = c + r / c;
  const int extra = r % c;
  for (int i = 0; i < c; ++i) {
    const int m = i < c - extra ? rows : rows + 1;
    for (int j = 0; j < m; ++j)
      tiles.push_back({static_cast<double>(i) / c, static_cast<double>(j) / m, static_cast<double>(i + 1) / c,
                       static_cast<double>(j + 1) / m});
  }
  return tiles;
}

PixelRect PlaceWindowImage(int width, int height, double screenDpiX, double screenDpiY, double printerDpiX,
                           double printerDpiY, int horzRes, int vertRes) {
  if (width <= 0 || height <= 0) return {};
  double sx = std::max(screenDpiX, printerDpiX) / std::min(screenDpiX, printerDpiX);
  double sy = std::max(screenDpiY, printerDpiY) / std::min(screenDpiY, printerDpiY);
  // Both axes shrink by the same factor, so the aspect holds. At a scale of 6.25, an image 1000
  // wide needs 6250; with horzRes 4800 both scales drop to 4.8.
  if (width * sx > horzRes) {
    sy = sy * horzRes / (width * sx);
    sx = static_cast<double>(horzRes) / width;
  }
  // Tests the height with sy as the width check left it; a further shrink only lowers sx, so the
  // width still fits.
  if (height * sy > vertRes) {
    sx = sx * vertRes / (height * sy);
    sy = static_cast<double>(vertRes) / height;
  }
  const int w = static_cast<int>(width * sx), h = static_cast<int>(height * sy);
  const int left = horzRes / 2 - w / 2, top = vertRes / 2 - h / 2;
  return {left, top, left + w, top + h};
}

PixelRect ApplyTileFractions(const PixelRect& a, const PrintTile& t) {
  // Tiles that meet compute their common edge from the same fraction, so both truncate to the same
  // pixel and leave no gap.
  const double w = a.right - a.left, h = a.bottom - a.top;
  return {a.left + static_cast<int>(w * t.left), a.top + static_cast<int>(h * t.top),
          a.left + static_cast<int>(w * t.right), a.top + static_cast<int>(h * t.bottom)};
}

TextPagination PaginateText(int lineCount, int printableHeight, int lineHeight, int headerLines, int footerLines) {
  TextPagination p;
  if (lineCount <= 0 || lineHeight <= 0) return p;
  // At least one line per page, even when header and footer fill it, which also keeps the next
  // division valid.
  p.linesPerPage = std::max(1, printableHeight / lineHeight - footerLines - headerLines);
  p.pages = (lineCount + p.linesPerPage - 1) / p.linesPerPage;
  return p;
}

std::vector<std::string> StoredLines(const std::string& stored) {
  // Starts with one empty line, so an empty text counts as one line and a trailing escape adds an
  // empty last one.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\\' && i + 1 < stored.size() && stored[i + 1] == 'n') {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += stored[i];
    }
  }
  return lines;
}

int StoredLineCount(const std::string& stored) { return static_cast<int>(StoredLines(stored).size()); }

AlignedParts SplitAlignedLine(const std::string& line) {
  AlignedParts parts;
  std::string* into = &parts.left;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A "$" before any other character stays in the text, so macros such as "$page" survive; a
    // repeated marker appends to its part.
    if (line[i] == '$' && i + 1 < line.size() && (line[i + 1] == '<' || line[i + 1] == '|' || line[i + 1] == '>')) {
      into = line[i + 1] == '<' ? &parts.left : line[i + 1] == '|' ? &parts.centre : &parts.right;
      ++i;
      continue;
    }
    *into += line[i];
  }
  return parts;
}

void SplitStatementComment(const std::string& line, std::string& statement, std::string& comment) {
  std::string text = line;
  std::replace(text.begin(), text.end(), '\t', ' ');
  std::size_t at = text.find(';');
  const std::size_t first = text.find_first_not_of(' ');
  // A "*" counts only as the first non-blank character, so the one in "R1 1 0 5*2" stays in the
  // statement. The comment keeps its leading ";" or "*".
  if (first != std::string::npos && text[first] == '*' && (at == std::string::npos || first < at)) at = first;
  if (at == std::string::npos) {
    statement = text;
    comment.clear();
  } else {
    statement = text.substr(0, at);
    comment = text.substr(at);
  }
}

}  // namespace qv
