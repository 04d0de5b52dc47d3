// The outlines of the printed pages over a schematic page and their title blocks.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/editor_settings.h"
#include "editor/page_renderer.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

// A negative overrideColor means that the given colour stands.
int Override(const PageRenderContext& c, int color) { return c.overrideColor >= 0 ? c.overrideColor : color; }

// Strips blanks and tabs at both ends, not line breaks; a text of blanks alone becomes empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  return text.substr(start);
}

}  // namespace

// Builds a box three h high in the tile's lower right corner, with the first text in the full font
// above four centred lines in the half-height font.
void DrawTitleBlock(PageRenderContext& c, const GridRect& tile, int sheet, int sheetCount) {
  CCirDoc& d = *c.document;
  SchematicStyles& s = d.styles;
  // Here s refers to the document's own styles, so a changed colour stays there. The font is
  // copied afterwards to carry it.
  AvoidBackgroundColor(s.backgroundColor, s.titleBlockFont.colour);
  const FontSpec font = s.titleBlockFont;
  FontSpec half = font;
  half.height = static_cast<std::int16_t>(font.height / 2);
  // A font height of 1 halves to 0; then the first text is the only one drawn.
  const bool hasHalf = half.height != 0;
  std::string texts[5];
  for (int i = 0; i < 5; ++i) {
    const TitleFieldExpander expand = EditorServiceTable().expandTitleField;
    texts[i] = Trimmed(expand ? expand(d, i, c.page, c.schematicPageCount, d.titleBlockOneTitle ? -1 : sheet,
                                       d.titleBlockOneTitle ? -1 : sheetCount)
                              : d.titleBlockFields[i]);
  }
  const int tileWidth = tile.right - tile.left;
  int w = c.canvas->MeasureText(font, texts[0]).width;
  // Texts two to five are measured in the full font and count half, as they are drawn at half the
  // height.
  for (int i = 1; i < 5; ++i) w = std::max(w, c.canvas->MeasureText(font, texts[i]).width / 2);
  w += c.canvas->MeasureText(font, "WWWWWW").width;
  // For a tile 800 wide the box is between 200 and 800 wide.
  w = std::clamp(w, tileWidth / 4, tileWidth);
  const int fontLine = c.canvas->MeasureText(font, "Xg").height;
  const int halfLine = hasHalf ? c.canvas->MeasureText(half, "Xg").height : fontLine;
  // Taking the larger of the two lets two half-height lines fit in h.
  const int h = std::max(fontLine, 2 * halfLine);
  const GridRect box{tile.right - w, tile.bottom - 3 * h, tile.right, tile.bottom};
  const int border = Override(c, s.selectBoxColor);
  c.canvas->SetPen(CanvasPen{CanvasColor::Index(border), 1, 0});
  c.canvas->SetBrush(CanvasBrush{CanvasColor::Index(s.backgroundColor), kFillSolid});
  c.canvas->Rectangle(box);
  // With h = 20 the rules lie 30, 40 and 50 below the top of the box.
  for (int k = 3; k <= 5; ++k) {
    const int y = box.top + k * h / 2;
    c.canvas->Line({box.left, y}, {box.right - 1, y});
  }
  const CanvasColor text = CanvasColor::Index(Override(c, s.titleBlockFont.colour));
  const int firstWidth = c.canvas->MeasureText(font, texts[0]).width;
  c.canvas->Text(font, texts[0], {box.left + (w - firstWidth) / 2, box.top}, 0, text);
  if (!hasHalf) return;
  for (int i = 2; i <= 5; ++i) {
    // Rounds up where the rules round down: with h = 15 the third text starts at 23, just under
    // the rule at 22.
    const int y = box.top + static_cast<int>(std::ceil((2.0 * h + (i - 2) * h) / 2.0));
    const int width = c.canvas->MeasureText(half, texts[i - 1]).width;
    c.canvas->Text(half, texts[i - 1], {box.left + (w - width) / 2, y}, 0, text);
  }
}

void DrawPageBorders(PageRenderContext& c) {
  CCirDoc& d = *c.document;
  if (c.drawMode != kDrawNormal || (!d.titleBlockBorder && !d.titleBlock)) return;
  const int tileW = c.printedPageWidth, tileH = c.printedPageHeight;
  // Guards the divisions by the tile size below.
  if (tileW <= 0 || tileH <= 0) return;
  const GridRect extent = c.page < static_cast<int>(d.circuit.pages.size()) ? d.circuit.pages[c.page].extent : GridRect{};
  // Rounds up: an extent of 2500 on tiles of 1000 takes 3 columns. An empty page still has one
  // sheet.
  const int columns = c.automaticPrintScale ? 1 : std::max(1, (extent.right * kFinePerWorld + tileW - 1) / tileW);
  const int rows = c.automaticPrintScale ? 1 : std::max(1, (extent.bottom * kFinePerWorld + tileH - 1) / tileH);
  const int count = rows * columns;
  // Starts one tile before the first visible one; tiles past the right or bottom edge are skipped
  // in the loop.
  const int firstColumn = std::max(0, c.visible.left / tileW - 1);
  const int firstRow = std::max(0, c.visible.top / tileH - 1);
  for (int row = firstRow; row < rows; ++row) {
    for (int column = firstColumn; column < columns; ++column) {
      const GridRect tile{column * tileW, row * tileH, (column + 1) * tileW, (row + 1) * tileH};
      if (tile.top > c.visible.bottom || tile.left > c.visible.right) continue;
      if (d.titleBlockBorder) {
        c.canvas->SetPen(CanvasPen{CanvasColor::Index(Override(c, d.styles.selectBoxColor)), 1, 0});
        c.canvas->SetBrush(CanvasBrush{});
        c.canvas->Rectangle(tile);
      }
      // Sheets count from 1 along the rows: with 3 columns, the first tile of the second row is
      // sheet 4.
      const int sheet = row * columns + column + 1;
      if (d.titleBlock && (!d.titleBlockOneTitle || sheet == count)) DrawTitleBlock(c, tile, sheet, count);
    }
  }
}

}  // namespace qv
