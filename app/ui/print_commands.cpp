/*
 * Turns the window on top into printed pages, for a real job or for a preview. DrawerFor picks a
 * drawing function for the kind of view, and that function sees its destination only through a
 * PageTarget, so RunJob and RunPreview can share it. Schematics are measured in fine units and cut
 * into sheets, texts are split into lines and paginated, and plots are drawn as scaled images. The
 * box and rectangle functions near the end reuse the same helpers for dialogs that show pages
 * inside a widget. Shared state is the application printer, the stored header, footer and
 * orientation, and the summary of the last run, which the drawers add to while they work.
 */
#include "app/ui/print_commands.h"

#include "app/ui/print_drawing.h"
#include "app/ui/printer_preview.h"
#include "app/ui/schematic_print_preview.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/print_layout.h"
#include "app/print_macros.h"
#include "core/paths.h"
#include "circuit/cir_doc.h"
#include "editor/page_operations.h"
#include "editor/page_renderer.h"
#include "editor/text_editor.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "editor/view_coordinates.h"
#include "platform/color_table.h"
#include "platform/doc_frames.h"
#include "platform/draw_context.h"
#include "platform/font_conversions.h"
#include "platform/print_jobs.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"
#include "plot/ui/g2d_view.h"

namespace qv {
namespace {

// Zeroed when a job starts or a preview repaints, then filled in by the drawers. It keeps its
// values after the job ends, so LastPrintSummary can be read later.
PrintSummary g_summary;

// Where the pages of a printout go: the printer of a job, or a preview's own printer.
struct PageTarget {
  // Measures such as the printable area, resolution and grey mode are taken from this printer, not
  // from the application printer, because a preview may hand in one with another orientation.
  QPrinter& printer;
  QPainter& painter;
  // Called between pages only. The first page is already open when a drawer starts, so calling
  // this before the first page would leave a blank sheet.
  std::function<bool()> newPage;  // ends the page and starts the next; false: stop
  // When set, drawers do not poll PrintAbortProc, and the text drawer ignores the printer's page
  // range and shows the whole text.
  bool preview = false;
};

// In batch mode there is nobody to answer a dialog, so the stored settings are used as they are.
bool SkipDialogs() { return App().g_batchMode != kBatchNone; }

// The horizontal value serves for both axes in the schematic scale. Without a screen 96 is
// assumed, so the divisions by this value stay valid.
double ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}

bool Monochrome(const QPrinter& printer) { return printer.colorMode() == QPrinter::GrayScale; }

// ---- Schematics

// The print scale of the document: its own, or with "Auto" (negative) the scale at which
// the largest schematic page fits one sheet.
double PrintScaleOf(CCirDoc& doc, const QRect& printable, const QPrinter& printer) {
  // A stored scale of 0 counts as 1, since a zero scale would make the sheets zero units wide and
  // high. Only a negative value goes on to the automatic calculation.
  if (doc.printerScale >= 0) return doc.printerScale > 0 ? doc.printerScale : 1.0;
  // The scale needed per world unit of width. With a 600 dpi printer, a 96 dpi screen and 4800
  // printable pixels this is 8 * 6.25 / 4800, about 0.0104, so a page whose right edge is 959
  // needs a scale of about 10.
  const double sx = 8.0 * (PrinterDpiX(printer) / ScreenDpi()) / printable.width();
  const double sy = 8.0 * (PrinterDpiY(printer) / ScreenDpi()) / printable.height();
  double scale = 0;
  for (const CircuitPage& page : doc.circuit.pages) {
    if (page.type != kPageSchematic) continue;
    // The tighter axis of the largest page wins, so the one scale returned suits all the schematic
    // pages. Text pages are skipped above, as they are paginated and not scaled.
    scale = std::max(scale, std::max((page.extent.right + 1) * sx, (page.extent.bottom + 1) * sy));
  }
  // A document without a schematic page leaves the scale at 0, which must not reach the sheet
  // size.
  return scale > 0 ? scale : 1.0;
}

// One printed sheet in fine units: the printable area at screen resolution times the scale.
QSize SheetSizeFine(const QRect& printable, const QPrinter& printer, double scale) {
  // Printer pixels are converted to screen pixels and then multiplied by the scale: 4800 pixels at
  // 600 dpi on a 96 dpi screen are 768, and at scale 10 the sheet is 7680 fine units wide. A
  // larger scale thus puts more of the drawing on a sheet.
  return QSize(static_cast<int>(printable.width() * ScreenDpi() / PrinterDpiX(printer) * scale),
               static_cast<int>(printable.height() * ScreenDpi() / PrinterDpiY(printer) * scale));
}

// The fine area of the page from `origin`, `zoom` fine units per device pixel, drawn into
// the device rectangle over the page's background; `sheet` is one printed sheet in fine
// units (for the borders and title blocks).
void RenderFineArea(CCirDoc& doc, int page, QPainter& painter, const QRectF& target, GridPoint origin, double zoom,
                    QSize sheet, bool monochrome) {
  // Clip, pen and brush changes are undone by the restore at the end, so callers can go on drawing
  // with their own painter state.
  painter.save();
  painter.setClipRect(target);
  // The document's background colour is used only when the preference asks for it and the output
  // is in colour. Otherwise colour index 15 is used, the same fallback as in the text drawer.
  const int background = PrintBackgroundPreference() && !monochrome ? doc.styles.backgroundColor : 15;
  painter.fillRect(target, ColorTable::Get().Color(background));
  QtSchematicCanvas canvas(painter, origin, zoom, target.topLeft(), kDevicePrinter);
  AttributeTextCache texts;
  PageRenderContext c;
  c.document = &doc;
  c.canvas = &canvas;
  c.textCache = &texts;
  c.page = page;
  c.deviceKind = kDevicePrinter;
  c.screenLike = false;
  // The size in fine units is the device size times the zoom. The casts cut off fractions, so one
  // unit is added to keep items on the right and bottom edge inside the visible area.
  c.visible = GridRect{origin.x, origin.y, origin.x + static_cast<int>(target.width() * zoom) + 1,
                       origin.y + static_cast<int>(target.height() * zoom) + 1};
  SetDrawMode(c, 3 | 4 | 16);
  c.schematicPageCount = CountSchematicPages(doc);
  // Borders and title blocks are laid out from the size of one printed sheet, which can differ
  // from the area drawn here when several sheets are shown in one box.
  c.printedPageWidth = sheet.width();
  c.printedPageHeight = sheet.height();
  c.automaticPrintScale = false;
  if (monochrome) c.overrideColor = 0;
  DrawCircuitPage(c);
  painter.restore();
}

void RenderSheet(CCirDoc& doc, int page, QPainter& painter, const QRect& printable, SheetOrigin origin,
                 QSize sheet, bool monochrome) {
  // Width and height were truncated separately, so their ratios can differ slightly. Taking the
  // larger one makes the whole sheet fit the printable area. A sheet 7680 units wide on 4800
  // pixels gives 1.6 fine units per pixel.
  const double zoom = std::max(static_cast<double>(sheet.width()) / printable.width(),
                               static_cast<double>(sheet.height()) / printable.height());
  RenderFineArea(doc, page, painter, QRectF(printable), GridPoint{origin.x, origin.y}, zoom, sheet, monochrome);
}

// Every marked schematic page, each over its sheets row by row, then every marked text
// page paginated under the header and footer, all in one job. Without a marked page the
// page on screen is marked first, as opening the preview does.
bool DrawTextPageOfCircuit(CCirView& view, int page, PageTarget& target, bool first);

// Schematic pages come first and text pages after them, whatever their order in the document.
// False means that a new page could not be started or that the abort check stopped the job.
bool DrawSchematic(CCirView& view, PageTarget& target) {
  CCirDoc& doc = view.Doc();
  std::vector<int> pages, textPages;
  for (std::size_t i = 0; i < doc.circuit.pages.size(); ++i) {
    const CircuitPage& page = doc.circuit.pages[i];
    if (!page.print) continue;
    (page.type == kPageSchematic ? pages : textPages).push_back(static_cast<int>(i));
  }
  if (pages.empty() && textPages.empty()) {
    const int current = view.PanePage(view.ActivePane());
    if (current >= 0 && current < static_cast<int>(doc.circuit.pages.size()) &&
        doc.circuit.pages[static_cast<std::size_t>(current)].type == kPageSchematic) {
      // The mark is written into the document itself, not into a copy, so a later print finds the
      // page already chosen.
      doc.circuit.pages[static_cast<std::size_t>(current)].print = 1;
      pages.push_back(current);
    }
  }
  const QRect printable = PrintableRect(target.printer);
  // Computed once for the whole document, so every schematic page in the job prints at the same
  // scale, even one that would fit a sheet at a smaller scale.
  const double scale = PrintScaleOf(doc, printable, target.printer);
  const QSize sheet = SheetSizeFine(printable, target.printer, scale);
  const bool monochrome = Monochrome(target.printer);
  DocumentWindowOf(doc).blackAndWhite = monochrome;
  bool first = true;
  for (int page : pages) {
    const GridRect& extent = doc.circuit.pages[static_cast<std::size_t>(page)].extent;
    // An extent of zero or less counts as one world unit, so a marked page without a drawing is
    // not measured as empty. The value is widened before the multiplication so that a large extent
    // cannot overflow an int.
    const SheetGrid grid = SchematicSheets(static_cast<long long>(std::max(1, extent.right)) * kFinePerWorld,
                                           static_cast<long long>(std::max(1, extent.bottom)) * kFinePerWorld,
                                           sheet.width(), sheet.height());
    g_summary.sheetColumns = grid.columns;
    g_summary.sheetRows = grid.rows;
    for (const SheetOrigin& origin : grid.sheets) {
      // The first sheet uses the page that the job opened. Each later sheet asks for a new one,
      // also when it belongs to another schematic page.
      if (!first && !target.newPage()) return false;
      first = false;
      if (!target.preview && !PrintAbortProc()) return false;
      RenderSheet(doc, page, target.painter, printable, origin, sheet, monochrome);
      ++g_summary.pages;
    }
  }
  DocumentWindowOf(doc).blackAndWhite = 0;
  for (int page : textPages) {
    if (!DrawTextPageOfCircuit(view, page, target, first)) return false;
    // A text page without lines prints nothing and still returns true. The page count tells
    // whether a sheet has been used, so the next text page starts a new sheet only when one has.
    first = first && g_summary.pages == 0;
  }
  return true;
}

// ---- Text

std::vector<std::string> SplitLines(const std::string& text) {
  // Carriage returns are dropped and a line feed ends a line, so both line ending styles give the
  // same result. Blank lines are kept: "a", a blank line and "b" give three entries.
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  // Text that ends in a line feed gets no extra empty line, while a last line without one is still
  // kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Scales the font by the ratio of printer to screen resolution, so the text has the same physical
// size on paper. A height of 16 at 96 dpi becomes 100 pixels at 600 dpi. The sign of the stored
// height is ignored, and the size is kept at 1 or more because Qt rejects a pixel size of zero.
QFont PrinterTextFont(const FontSpec& spec, const QPrinter& printer) {
  QFont font = CreateFontFromSpec(spec, 1);
  const int height = std::abs(static_cast<int>(spec.height));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * static_cast<double>(PrinterDpiY(printer)) / ScreenDpiY()))));
  font.setFixedPitch(true);
  return font;
}

// The layout of one text for one printer. Font, line height and pagination depend on that
// printer's resolution and printable area, so a layout must not be reused for a printer set up
// differently.
struct TextJob {
  std::vector<std::string> lines;
  QFont font;
  int lineHeight = 0;
  TextPagination pagination;
  int headerLines = 1, footerLines = 1;
};

// The order matters: the font gives the line height, and pagination needs that height together
// with the header and footer line counts. The counts come from the stored text, before page macros
// are expanded.
TextJob LayOutText(CCTDoc& doc, const std::string& text, const QPrinter& printer) {
  TextJob job;
  job.lines = SplitLines(text);
  job.font = PrinterTextFont(doc.textFont, printer);
  // Measured against the printer, because metrics taken for the screen would not match the text as
  // it is drawn on paper.
  const QFontMetrics metrics(job.font, &printer);
  job.lineHeight = metrics.height() + metrics.leading();
  job.headerLines = StoredLineCount(Printing().header);
  job.footerLines = StoredLineCount(Printing().footer);
  job.pagination = PaginateText(static_cast<int>(job.lines.size()), PrintableRect(printer).height(), job.lineHeight,
                                job.headerLines, job.footerLines);
  return job;
}

void DrawAlignedLines(QPainter& painter, const std::string& stored, const QRect& area, int top, double pitch) {
  const std::vector<std::string> lines = StoredLines(stored);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const AlignedParts parts = SplitAlignedLine(lines[k]);
    // The offset is computed from the fractional pitch for each line, so rounding does not add up.
    // With a pitch of 100.5 the line at index 4 starts 402 pixels down, not 400.
    const QRect line(area.left(), top + static_cast<int>(k * pitch), area.width(), static_cast<int>(pitch));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, Utf8(parts.left));
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, Utf8(parts.centre));
    painter.drawText(line, Qt::AlignRight | Qt::AlignTop, Utf8(parts.right));
  }
}

// Pages are numbered from 1 and `to` is included; a range that starts beyond its end draws nothing
// and still succeeds. The caller must have opened the first page. `view` may be null, in which
// case the colours are used without adjustment for monochrome output.
bool DrawTextPages(CCTDoc& doc, CMDIView* view, const TextJob& job, int from, int to, PageTarget& target) {
  QPainter& painter = target.painter;
  const QRect printable = PrintableRect(target.printer);
  int mx = 0, my = 0;
  GetPrintMargins(target.printer, mx, my);
  // A 0.7 inch left margin for the text.
  const QRect area(static_cast<int>(0.7 * PrinterDpiX(target.printer)), 0,
                   printable.width() - static_cast<int>(0.7 * PrinterDpiX(target.printer)), printable.height());
  const int J = job.pagination.linesPerPage;
  // Spreads the header, text and footer lines evenly over the height left by the margins, instead
  // of using the font's own line height. With a printable height of 6399, no margin, 60 text lines
  // and 2 lines each for header and footer, the pitch is 6400 / 64 = 100 pixels.
  const double pitch = static_cast<double>(printable.height() + 1 - 2 * my) / (J + job.headerLines + job.footerLines);
  const TextAreaColors colors = TextAreaColorsOf(doc);
  const bool printBackground = PrintBackgroundPreference();
  const int background = printBackground ? colors.background : 15;
  DrawContext context;
  context.Attach(&painter);
  context.monochrome = Monochrome(target.printer);
  DocumentWindowOf(doc).blackAndWhite = context.monochrome;
  // Local copies, so adjusting them for a monochrome printer leaves the colours read from the
  // document alone.
  int textColor = colors.text, commentColor = colors.comment;
  if (view) {
    view->AdjustColorForMonochrome(context, textColor, background);
    view->AdjustColorForMonochrome(context, commentColor, background);
  }
  ColorTable& table = ColorTable::Get();
  const std::string fileName = doc.fileName.empty() ? doc.PathName() : doc.fileName;
  painter.save();
  painter.setFont(job.font);
  painter.setClipRect(area);
  bool ok = true;
  for (int n = from; n <= to && ok; ++n) {
    // The page for `from` is already open, so a new one is started only before the pages that
    // follow it.
    if (n != from && !target.newPage()) {
      ok = false;
      break;
    }
    if (!target.preview && !PrintAbortProc()) {
      ok = false;
      break;
    }
    painter.fillRect(area, table.Color(background));
    // Fresh copies for every page: the macros are replaced inside the string, and expanding the
    // stored text itself would fix the first page's number for the rest of the job.
    std::string header = Printing().header, footer = Printing().footer;
    ExpandPageMacros(header, fileName, n, job.pagination.pages);
    ExpandPageMacros(footer, fileName, n, job.pagination.pages);
    painter.setPen(table.Color(textColor));
    DrawAlignedLines(painter, header, area, area.top(), pitch);
    const QFontMetrics metrics(job.font, &target.printer);
    for (int k = 0; k < J; ++k) {
      // Pages follow each other without overlap: with 60 lines to a page, page 3 starts at index
      // 120. The last page usually runs out of lines early, and the check below ends the loop
      // there.
      const std::size_t index = static_cast<std::size_t>((n - 1) * J + k);
      if (index >= job.lines.size()) break;
      std::string statement, comment;
      SplitStatementComment(job.lines[index], statement, comment);
      const int y = area.top() + static_cast<int>((job.headerLines + k) * pitch);
      const QString s = Utf8(statement);
      painter.setPen(table.Color(textColor));
      // With a point, drawText takes the baseline and not the top of the line, hence the added
      // ascent.
      painter.drawText(QPoint(area.left(), y + metrics.ascent()), s);
      if (!comment.empty()) {
        painter.setPen(table.Color(commentColor));
        // The comment starts where the statement ends. It is drawn separately because it has its
        // own colour, and the measured width of the statement keeps the line looking unbroken.
        painter.drawText(QPoint(area.left() + metrics.horizontalAdvance(s), y + metrics.ascent()), Utf8(comment));
      }
    }
    painter.setPen(table.Color(textColor));
    // Placed after a full page of lines, however many were drawn, so the footer of a short last
    // page stands at the same height as on the others.
    DrawAlignedLines(painter, footer, area, area.top() + static_cast<int>((J + job.headerLines) * pitch), pitch);
    ++g_summary.pages;
  }
  painter.restore();
  DocumentWindowOf(doc).blackAndWhite = 0;
  g_summary.textLinesPerPage = J;
  return ok;
}

// A text page of a schematic, all its pages; `first` when nothing was printed before it.
bool DrawTextPageOfCircuit(CCirView& view, int page, PageTarget& target, bool first) {
  CCirDoc& doc = view.Doc();
  const TextBuffer* text = doc.PageText(page);
  // A page without text, or one that paginates to nothing, counts as success and returns before a
  // new sheet is requested, so it leaves no blank paper in the job.
  if (!text) return true;
  const TextJob job = LayOutText(doc, text->Text(), target.printer);
  if (job.pagination.pages == 0) return true;
  if (!first && !target.newPage()) return false;
  return DrawTextPages(doc, &view, job, 1, job.pagination.pages, target);
}

// Gives an empty string when the view has no active editor, so callers need no check of their own.
std::string EditorText(CTxtView& view) {
  CTxtEditWnd* editor = view.ActiveEditor();
  return editor ? editor->Editor().Text() : std::string();
}

// ---- Analysis plots

// The printed plot: the window's plot without its cursors, scaled into its tile of the
// printable area (one tile for the one window printed).
bool DrawPlotTiles(const std::vector<CG2DView*>& views, PageTarget& target) {
  // Each window gets one tile of the same sheet, so no new page is requested and the summary grows
  // by one page, whatever the number of views.
  const QRect printable = PrintableRect(target.printer);
  const PixelRect page{printable.left(), printable.top(), printable.right() - 1, printable.bottom() - 1};
  const std::vector<PrintTile> tiles = TileItems(static_cast<int>(views.size()));
  for (std::size_t i = 0; i < views.size(); ++i) {
    CG2DView& view = *views[i];
    const PixelRect r = ApplyTileFractions(page, tiles[i]);
    const RectValue tile{r.left, r.top, r.right, r.bottom};
    // The window keeps a pointer to this local variable, and GetDrawRect depends on it below. It
    // has to be cleared before the tile goes out of scope, which is why the early return clears it
    // too.
    DocumentWindowOf(view.Doc()).printTileRect = &tile;
    if (!target.preview) {
      SetPrintingItem(view.Frame() ? view.Frame()->windowTitle().toStdString() : std::string());
      if (!PrintAbortProc()) {
        DocumentWindowOf(view.Doc()).printTileRect = nullptr;
        return false;
      }
    }
    view.Picture();  // brings the plot's image up to date
    const QImage& image = view.PlotImage();
    QImage shown = Monochrome(target.printer) ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    DrawContext context;
    context.Attach(&target.painter);
    const RectValue drawn = view.GetDrawRect(context);  // the tile while it is set
    target.painter.drawImage(QRect(drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top), shown);
    DocumentWindowOf(view.Doc()).printTileRect = nullptr;
  }
  ++g_summary.pages;
  return true;
}

// ---- Jobs

using PageDrawer = std::function<bool(PageTarget&)>;

// When the job does not start, nothing is drawn and there is nothing to end. Once it has started,
// EndPrinting runs even if the drawer stopped early, and its answer is the result.
bool RunJob(QWidget* parent, QWidget* titleWindow, const std::string& title, const PageDrawer& draw) {
  g_summary = PrintSummary{};
  if (!StartPrinting(parent, titleWindow, title)) return false;
  PageTarget target{ApplicationPrinter(), PrintJobs().painter, [] { return NewPrintPage(); }};
  draw(target);
  return EndPrinting();
}

bool RunPreview(QWidget* parent, const PageDrawer& draw) {
  QPrinter& printer = ApplicationPrinter();
  ApplyPrintOrientation(Printing().orientation);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle("Print Preview");
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* shown) {
    // The dialog asks for a repaint whenever its settings change, and each repaint draws the pages
    // anew. Without this reset the page count would grow with every repaint.
    g_summary = PrintSummary{};
    QPainter painter(shown);
    PageTarget target{*shown, painter, [shown] { return shown->newPage(); }, true};
    draw(target);
  });
  const int result = dialog.exec();
  // The dialog lets the user turn the paper, so the orientation is read back from the printer: 1
  // for portrait, 2 otherwise.
  Printing().orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2;
  return result == QDialog::Accepted;
}

QWidget* TitleOf(CMDIView& view) { return view.Frame() ? static_cast<QWidget*>(view.Frame()) : &view; }

// An analysis window prints under its circuit's name.
std::string PathOf(CDoc* document) {
  if (auto* plot = dynamic_cast<CG2DDoc*>(document); plot && plot->circuit) document = plot->circuit;
  auto* io = dynamic_cast<CIODoc*>(document);
  return io ? io->PathName() : std::string();
}

// The drawer of the view's printout; empty for a view that does not print. For a text,
// the pages to print come from the print dialog.
PageDrawer DrawerFor(CMDIView& view, int& maxPage) {
  maxPage = 1;
  if (auto* schematic = dynamic_cast<CCirView*>(&view))
    return [schematic](PageTarget& target) { return DrawSchematic(*schematic, target); };
  if (auto* text = dynamic_cast<CTxtView*>(&view)) {
    auto* doc = dynamic_cast<CCTDoc*>(text->Document());
    if (!doc) return {};
    // This first layout, on the application printer, finds the highest page number for the print
    // dialog and turns away a text with nothing to print before any dialog opens.
    const TextJob job = LayOutText(*doc, EditorText(*text), ApplicationPrinter());
    if (job.pagination.pages == 0) return {};
    maxPage = job.pagination.pages;
    return [doc, text](PageTarget& target) {
      // Laid out again on the target: a preview's printer may differ in orientation.
      const TextJob shown = LayOutText(*doc, EditorText(*text), target.printer);
      // A page range of 0 to 0 means the whole text. The end is limited to the pages that exist:
      // asking for 2 to 9 of a 5 page text prints 2 to 5.
      const int from = target.preview ? 1 : std::max(1, target.printer.fromPage());
      const int last = target.preview || target.printer.toPage() <= 0 ? shown.pagination.pages
                                                                      : std::min(target.printer.toPage(), shown.pagination.pages);
      return DrawTextPages(*doc, text, shown, from, last, target);
    };
  }
  if (auto* plot = dynamic_cast<CG2DView*>(&view)) {
    return [plot](PageTarget& target) { return DrawPlotTiles({plot}, target); };
  }
  return {};
}

}  // namespace

bool PrinterIsMonochrome(const QPrinter& printer) { return Monochrome(printer); }

double SchematicPrintScale(CCirDoc& doc) {
  QPrinter& printer = ApplicationPrinter();
  return PrintScaleOf(doc, PrintableRect(printer), printer);
}

QRect PaperBoxIn(const QPrinter& printer, const QRect& area, bool centred) {
  const QSizeF paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
  // Returning the area itself avoids a division by zero when the printer reports no paper size.
  if (paper.isEmpty() || area.isEmpty()) return area;
  // The smaller ratio keeps the paper's shape: paper of 4800 by 6400 pixels in an area of 500 by
  // 400 is scaled by 0.0625 to 300 by 400.
  const double scale = std::min(area.width() / paper.width(), area.height() / paper.height());
  QRect box(area.topLeft(), QSize(static_cast<int>(paper.width() * scale), static_cast<int>(paper.height() * scale)));
  if (centred) box.moveCenter(area.center());
  return box;
}

QTransform PrintableToBox(const QPrinter& printer, const QRect& paperBox) {
  const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
  const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
  // One factor serves both axes, so the box must have the paper's shape, as PaperBoxIn provides.
  const double s = full.width() > 0 ? static_cast<double>(paperBox.width()) / full.width() : 1.0;
  QTransform t;
  // Moves the origin to the corner of the printable area inside the paper box. With a factor of
  // 0.0625, an unprintable left edge of 160 printer pixels becomes 10 pixels in the box. Since
  // translate comes before scale, this offset is already in box pixels and is not scaled again.
  t.translate(paperBox.left() + (paint.left() - full.left()) * s, paperBox.top() + (paint.top() - full.top()) * s);
  t.scale(s, s);
  return t;
}

void DrawSchematicPageInRect(CCirDoc& doc, int page, QPainter& painter, const QRect& rect, bool border,
                             bool monochrome) {
  if (page < 0 || page >= static_cast<int>(doc.circuit.pages.size()) || rect.width() <= 0 || rect.height() <= 0) return;
  const GridRect& extent = doc.circuit.pages[static_cast<std::size_t>(page)].extent;
  // Measured from the drawing's own left and top edge, so empty space before it is not shown; the
  // sheets of a printout start at the page origin instead. An empty extent counts as one world
  // unit to keep the zoom above zero.
  const int ew = std::max(1, extent.right - extent.left) * kFinePerWorld;
  const int eh = std::max(1, extent.bottom - extent.top) * kFinePerWorld;
  // Fine units per device pixel: the whole drawing fits the tile.
  const double zoom = std::max((ew + 2.0) / rect.width(), (eh + 2.0) / rect.height());
  RenderFineArea(doc, page, painter, QRectF(rect), GridPoint{extent.left * kFinePerWorld, extent.top * kFinePerWorld},
                 zoom, QSize(ew, eh), monochrome);
  if (border) {
    painter.save();
    // A pen of width 0 stays one pixel wide under any painter transform, so the frame does not
    // vanish in a shrunken preview.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.restore();
  }
}

SheetGrid DrawSchematicSheetsInBox(CCirDoc& doc, int page, QPainter& painter, const QRect& box) {
  QPrinter& printer = ApplicationPrinter();
  const bool monochrome = Monochrome(printer);
  const int background = PrintBackgroundPreference() && !monochrome ? doc.styles.backgroundColor : 15;
  // Filled before the page number is checked, so the box shows the background even when there is
  // no page to draw.
  painter.fillRect(box, ColorTable::Get().Color(background));
  if (page < 0 || page >= static_cast<int>(doc.circuit.pages.size())) return {};
  const QRect printable = PrintableRect(printer);
  const QSize sheet = SheetSizeFine(printable, printer, PrintScaleOf(doc, printable, printer));
  const GridRect& extent = doc.circuit.pages[static_cast<std::size_t>(page)].extent;
  const SheetGrid grid = SchematicSheets(static_cast<long long>(extent.right) * kFinePerWorld,
                                         static_cast<long long>(extent.bottom) * kFinePerWorld, sheet.width(),
                                         sheet.height());
  // The zoom below divides by the box size less 4 pixels, so smaller boxes stop here. The caller
  // still gets the grid and can report the sheet count.
  if (grid.columns == 0 || box.width() <= 4 || box.height() <= 4) return grid;
  // Fits the whole grid into the box on its tighter axis. Two columns of 7680 fine units in a box
  // 484 pixels wide need 15360 / 480 = 32 units per pixel.
  const double zoom = std::max(static_cast<double>(grid.columns) * sheet.width() / (box.width() - 4),
                               static_cast<double>(grid.rows) * sheet.height() / (box.height() - 4));
  const QRectF drawn(box.left() + 1, box.top() + 1, grid.columns * sheet.width() / zoom,
                     grid.rows * sheet.height() / zoom);
  DocumentWindowOf(doc).blackAndWhite = monochrome;
  RenderFineArea(doc, page, painter, drawn, GridPoint{0, 0}, zoom, sheet, monochrome);
  DocumentWindowOf(doc).blackAndWhite = 0;
  // The sheet grid: where one printed sheet ends and the next begins.
  painter.save();
  painter.setPen(QPen(QColor(128, 128, 128), 0, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  for (int column = 0; column < grid.columns; ++column)
    for (int row = 0; row < grid.rows; ++row)
      painter.drawRect(QRectF(drawn.left() + column * sheet.width() / zoom, drawn.top() + row * sheet.height() / zoom,
                              sheet.width() / zoom, sheet.height() / zoom));
  painter.restore();
  return grid;
}

// The text is laid out on each call, so the sheet follows the current text, font and printer
// settings. The result lets a caller correct its own sheet number, since one out of range is moved
// to the nearest sheet.
int DrawTextSheetInBox(CCTDoc& doc, CMDIView* view, const std::string& text, QPainter& painter,
                       const QRect& paperBox, int sheet) {
  QPrinter& printer = ApplicationPrinter();
  const TextJob job = LayOutText(doc, text, printer);
  if (job.pagination.pages == 0) return 0;
  sheet = std::clamp(sheet, 0, job.pagination.pages - 1);
  painter.save();
  // Combined with the painter's present transform and not put in its place. After this the text
  // drawer works in printer pixels, just as in a real job.
  painter.setTransform(PrintableToBox(printer, paperBox), true);
  // Just one page is drawn, so the new page function is not called. The preview flag keeps the
  // abort check of a running job out of a widget's painting.
  PageTarget target{printer, painter, [] { return false; }, true};
  DrawTextPages(doc, view, job, sheet + 1, sheet + 1, target);
  painter.restore();
  return job.pagination.pages;
}

void DrawPlotInRect(CG2DView& view, QPainter& painter, const QRect& rect, bool monochrome) {
  view.Picture();  // brings the plot's image up to date
  const QImage& image = view.PlotImage();
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);  // thin curves survive shrinking
  painter.drawImage(rect, monochrome ? image.convertToFormat(QImage::Format_Grayscale8) : image);
  painter.restore();
}

const PrintSummary& LastPrintSummary() { return g_summary; }

bool PrintView(CMDIView& view, QWidget* parent) {
  if (!CanPrintDocument(*view.Document())) return false;
  int maxPage = 1;
  // Built before any dialog, because it supplies the page limit for the print dialog and shows
  // whether the view has something to print.
  PageDrawer draw = DrawerFor(view, maxPage);
  if (!draw) return false;
  SetDefaultPrintFile(PathOf(view.Document()));
  if (!SkipDialogs()) {
    // A schematic with no page marked for printing shows its preview to mark one.
    if (auto* schematic = dynamic_cast<CCirView*>(&view)) {
      // In batch mode this check is skipped, and DrawSchematic marks the page on screen by itself.
      bool marked = false;
      for (const CircuitPage& page : schematic->Doc().circuit.pages) marked = marked || page.print;
      if (!marked) return ShowSchematicPrintPreview(view, parent);
    }
    // An analysis window prints the windows chosen in the printer preview on one page.
    if (dynamic_cast<CG2DView*>(&view) && PrinterPreviewAvailable()) return PrintAnalysisPage(parent);
  }
  // The dialogs work on a copy, so the stored orientation changes only when the user accepts.
  int orientation = Printing().orientation;
  int from = 1, to = maxPage;
  const bool chosen = dynamic_cast<CTxtView*>(&view) ? RunPrintDialog(orientation, from, to, maxPage, SkipDialogs())
                                                     : RunPrinterChoiceDialog(orientation, SkipDialogs());
  if (!chosen) return false;
  Printing().orientation = orientation;
  if (to < 0) to = maxPage;
  QPrinter& printer = ApplicationPrinter();
  // The full range is passed as 0 to 0, Qt's value for the whole document: 1 to 5 of 5 pages
  // becomes 0, 0, while 2 to 4 is passed as it is.
  printer.setFromTo(from == 1 && to == maxPage ? 0 : from, from == 1 && to == maxPage ? 0 : to);
  const bool ok = RunJob(parent, TitleOf(view), {}, draw);
  // The printer is shared by the whole program, so a range left on it would also limit the next
  // job.
  printer.setFromTo(0, 0);
  view.update();
  return ok;
}

bool PreviewView(CMDIView& view, QWidget* parent) {
  if (!CanPreviewDocument(*view.Document()) && !CanPrintDocument(*view.Document())) return false;
  int maxPage = 1;
  PageDrawer draw = DrawerFor(view, maxPage);
  if (!draw) return false;
  SetDefaultPrintFile(PathOf(view.Document()));
  // While an analysis is shown, the page holds its windows side by side.
  if (PrinterPreviewAvailable()) {
    ShowPrinterPreview(parent);
    return true;
  }
  if (dynamic_cast<CCirView*>(&view) || dynamic_cast<CTxtView*>(&view)) return ShowSchematicPrintPreview(view, parent);
  // Reached only by an analysis plot while the printer preview is not available, since the other
  // kinds that have a drawer returned above.
  const bool ok = RunPreview(parent, draw);
  view.update();
  return ok;
}

bool PrintWindowImage(QWidget* window) {
  if (!window) return false;
  SetDefaultPrintFile(UserFilePath("Window Image"));
  int orientation = Printing().orientation;
  if (!RunPrinterChoiceDialog(orientation, SkipDialogs())) return false;
  Printing().orientation = orientation;
  // The part of the window on the screen, taken before the "Printing" dialog shows.
  const QRect frame = window->frameGeometry();
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  // Limited to one screen, so the parts of a window that hang over its edge are left out, and a
  // window wholly outside it prints nothing.
  const QRect visible = screen ? frame.intersected(screen->geometry()) : frame;
  if (visible.isEmpty()) return false;
  QImage image = window->grab().toImage();
  if (image.isNull()) return false;
  const QRect client = window->geometry();
  // The grabbed image starts at the client area's corner, while the visible part is in screen
  // coordinates and includes the frame. For a client area at (100, 130) and a frame at (92, 100)
  // the shift gives (-8, -30), and the intersection cuts that back to (0, 0), so the copy is not
  // padded with empty pixels.
  image = image.copy(visible.translated(-client.topLeft()).intersected(image.rect()));
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
  g_summary = PrintSummary{};
  if (!StartPrinting(window, window)) return false;
  QPrinter& printer = ApplicationPrinter();
  const QRect page = PrintableRect(printer);
  const double dpi = ScreenDpi();
  const PixelRect at = PlaceWindowImage(image.width(), image.height(), dpi, dpi, PrinterDpiX(printer),
                                        PrinterDpiY(printer), page.width(), page.height());
  // After an abort nothing is drawn and the page count stays 0, but EndPrinting below still closes
  // the job that was started.
  if (PrintAbortProc()) {
    PrintJobs().painter.drawImage(QRect(at.left, at.top, at.right - at.left, at.bottom - at.top),
                                  Monochrome(printer) ? image.convertToFormat(QImage::Format_Grayscale8) : image);
    g_summary.pages = 1;
  }
  return EndPrinting();
}

void PrintSetup(QWidget* parent) {
  int orientation = Printing().orientation;
  FilePrintSetup(parent, orientation);
  // No result is checked here, unlike in PrintView: whatever orientation the setup dialog leaves
  // in the variable is stored.
  Printing().orientation = orientation;
}

}  // namespace qv
