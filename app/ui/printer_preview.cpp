/*
 * Builds the list of items that can share one printed page during an analysis, then lays them out,
 * draws them and prints them. BuildPreviewEntries walks the open documents and returns entries
 * whose flag and tile pointers lead into stored per-kind settings, so a change through an entry
 * changes the document at once and entries must not outlive their documents. Preview and print
 * both go through DrawSelected, which turns tile fractions into device rectangles and draws the
 * entries in list order. A caller therefore builds the entries first, may retile them, and then
 * draws or prints.
 */
#include "app/ui/printer_preview.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QRegion>
#include <functional>
#include <map>

#include "analysis/limits_fields.h"
#include "app/print_layout.h"
#include "app/print_macros.h"
#include "app/ui/print_drawing.h"
#include "circuit/cir_doc.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "editor/ui/schematic_view.h"
#include "platform/doc_frames.h"
#include "platform/print_jobs.h"
#include "platform/window_hooks.h"
#include "plot/g2d_doc.h"
#include "plot/kind_plot_settings.h"
#include "plot/ui/g2d_view.h"

namespace qv {
namespace {

// Documents other than schematics and 2D plots keep one choice and one tile for the run.
struct OtherPreviewItem {
  int selected = 0;
  double tile[4] = {0, 0, 0, 0};
};
std::map<const CDoc*, OtherPreviewItem>& OtherItems() {
  static std::map<const CDoc*, OtherPreviewItem> items;
  return items;
}

// Returns -1 for a kind outside 0 to kLimitsKindCount - 1. Callers use the result as an array
// index, so they must test for a negative value first.
int PreviewKind() {
  const int k = CurrentAnalysis().g_analysisKind;
  return k >= 0 && k < kLimitsKindCount ? k : -1;
}

// Gives null both when no analysis document is current and when the current one is not a CG2DDoc,
// since dynamic_cast yields null in either case.
CG2DDoc* AnalysisDocument() { return dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc); }

void MarkCircuitEdited() {
  if (CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc) circuit->MarkEdited();
}

std::string FrameTitle(CMDIView* view) {
  return view && view->Frame() ? view->Frame()->windowTitle().toStdString() : std::string();
}

PrintTile TileOf(const PreviewEntry& e) { return {e.tile[0], e.tile[1], e.tile[2], e.tile[3]}; }

// PixelRect's right and bottom are taken as exclusive, while the QRect made from two points
// includes both. A left of 0 and a right of 100 give columns 0 to 99, a width of 100.
QRect ToQRect(const PixelRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

void DrawEntry(PreviewEntry& e, QPainter& painter, bool border, bool monochrome) {
  const QRect r = e.deviceRect;
  // Schematics return early because their renderer receives the border flag itself; the frame at
  // the end is for the other windows.
  if (auto* schematic = dynamic_cast<CCirView*>(e.view)) {
    // The schematic renderer places its drawing in device pixels: the tile is mapped
    // there first (a preview scales printer pixels into its box).
    const QRect onDevice = painter.worldTransform().mapRect(QRectF(r)).toRect();
    painter.save();
    painter.resetTransform();
    DrawSchematicPageInRect(schematic->Doc(), e.pageIndex, painter, onDevice, border, monochrome);
    painter.restore();
    return;
  }
  if (auto* plot = dynamic_cast<CG2DView*>(e.view)) {
    DrawPlotInRect(*plot, painter, r, monochrome);
  } else if (e.view) {
    // Other windows print the picture they show.
    QImage image = e.view->grab().toImage();
    if (monochrome) image = image.convertToFormat(QImage::Format_Grayscale8);
    painter.drawImage(r, image);
  }
  if (border) {
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
  }
}

// Returns false as soon as beforeEach refuses an entry; the entries before it are already drawn.
// The callback is asked before the painter is saved, so stopping there leaves no unmatched save.
bool DrawSelected(std::vector<PreviewEntry>& entries, QPainter& painter, const QRect& printable, bool blackBorder,
                  bool monochrome, const std::function<bool(const PreviewEntry&)>& beforeEach) {
  const PixelRect page{printable.left(), printable.top(), printable.right() - 1, printable.bottom() - 1};
  // Every selected rectangle is computed before any drawing, because clipping one tile needs the
  // rectangles of the tiles after it.
  for (PreviewEntry& e : entries)
    if (*e.selected) e.deviceRect = ToQRect(ApplyTileFractions(page, TileOf(e)));
  // A tile never paints over a later one, unless the backgrounds are meant to overlap.
  const bool clipLater = blackBorder || !PrintBackgroundPreference();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PreviewEntry& e = entries[i];
    if (!*e.selected) continue;
    if (beforeEach && !beforeEach(e)) return false;
    // The clip is one pixel wider and taller than the tile because drawRect with a thin pen paints
    // its right and bottom lines just outside the rectangle. A tile covering columns 0 to 99 has
    // its right line at column 100.
    QRegion clip(e.deviceRect.adjusted(0, 0, 1, 1));
    if (clipLater)
      for (std::size_t j = i + 1; j < entries.size(); ++j)
        if (*entries[j].selected) clip -= QRegion(entries[j].deviceRect.adjusted(0, 0, 1, 1));
    painter.save();
    // Intersecting keeps a clip the painter already had, such as the part of a widget being
    // repainted.
    painter.setClipRegion(clip, Qt::IntersectClip);
    DocumentWindow* window = e.document ? &DocumentWindowOf(*e.document) : nullptr;
    // The drawing mode is set on the document's window just for this entry and returned to 0
    // afterwards, so normal screen painting does not inherit it.
    if (window) {
      window->blackAndWhite = monochrome;
      window->printTileRect = nullptr;
    }
    DrawEntry(e, painter, blackBorder, monochrome);
    if (window) window->blackAndWhite = 0;
    painter.restore();
  }
  return true;
}

}  // namespace

bool PrinterPreviewAvailable() { return PreviewKind() >= 0 && AnalysisDocument() && CurrentCircuit().g_currentCircuitDoc; }

// Returns a reference so that callers can write the setting in place. Without a valid kind and
// analysis document it refers to a shared static integer, so a write there reaches no document.
int& PreviewAutoTile() {
  static int none = 0;
  CG2DDoc* analysis = AnalysisDocument();
  return analysis && PreviewKind() >= 0 ? analysis->kindSettings[static_cast<std::size_t>(PreviewKind())].printerAutoTile
                                        : none;
}

int& PreviewBlackBorder() {
  static int none = 0;
  CG2DDoc* analysis = AnalysisDocument();
  return analysis && PreviewKind() >= 0
             ? analysis->kindSettings[static_cast<std::size_t>(PreviewKind())].printerBlackBorder
             : none;
}

// Collects the pages of the circuit being analysed and the other open windows, in document list
// order. This also writes to the documents: the active window's item gets selected and empty tiles
// receive a default.
std::vector<PreviewEntry> BuildPreviewEntries() {
  std::vector<PreviewEntry> entries;
  const int kind = PreviewKind();
  if (kind < 0) return entries;
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  CMDIView* top = GetTopDocumentView();
  CDoc* active = top ? top->Document() : nullptr;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    CMDIView* view = FindView(d->mainView);
    if (!view) continue;
    if (auto* schematic = dynamic_cast<CCirDoc*>(d)) {
      // Of all open schematics, just the one under analysis has its pages offered.
      if (d != circuit) continue;
      auto* cirView = dynamic_cast<CCirView*>(view);
      if (!cirView) continue;
      bool first = true;
      for (std::size_t i = 0; i < schematic->circuit.pages.size(); ++i) {
        CircuitPage& page = schematic->circuit.pages[i];
        if (page.type != kPageSchematic) continue;
        PrintPreviewSettings& settings = page.printPreview[kind];
        PreviewEntry e;
        e.selected = &settings.flags;
        e.tile = settings.values;
        // The index counts all pages, including those of other types that are skipped. If pages 0
        // and 2 are schematics and page 1 is not, the entries carry 0 and 2.
        e.pageIndex = static_cast<int>(i);
        e.document = d;
        e.view = view;
        e.line = (schematic->fileName.empty() ? FrameTitle(view) : schematic->fileName) + ":" + page.name;
        // When the schematic is the active window, its first schematic page is switched on; its
        // other pages keep their stored choice.
        if (d == active && first) settings.flags = 1;
        first = false;
        entries.push_back(e);
      }
      continue;
    }
    if (d->windowKind == kWindowSpiceText) continue;
    PreviewEntry e;
    e.document = d;
    e.view = view;
    if (auto* plot = dynamic_cast<CG2DDoc*>(d)) {
      KindPlotSettings& settings = plot->kindSettings[static_cast<std::size_t>(kind)];
      e.selected = &settings.printPreview;
      e.tile = settings.printPreviewRect;
      e.line = plot->circuit ? plot->circuit->PathName() : FrameTitle(view);
      // A plot whose circuit has an empty path still needs a readable line in the list, so it
      // falls back to its window title.
      if (e.line.empty()) e.line = FrameTitle(view);
    } else {
      OtherPreviewItem& item = OtherItems()[d];
      e.selected = &item.selected;
      e.tile = item.tile;
      e.line = FrameTitle(view);
    }
    if (d == active) *e.selected = 1;
    entries.push_back(e);
  }
  for (PreviewEntry& e : entries) {
    // A right edge of 0 marks an unset tile, so {0, 0, 0, 0} becomes {0, 0, 1, 1}. Dragging in the
    // dialog cannot bring the mark back, because it keeps the right edge more than 0.02 beyond the
    // left. The circuit is marked edited since the default is stored.
    if (e.tile[2] == 0) {  // never laid out: the whole page
      e.tile[0] = e.tile[1] = 0;
      e.tile[2] = e.tile[3] = 1;
      MarkCircuitEdited();
    }
  }
  return entries;
}

void TilePreviewEntries(std::vector<PreviewEntry>& entries) {
  int n = 0;
  // The number of tiles depends on how many entries are selected, so they are counted before any
  // is placed.
  for (const PreviewEntry& e : entries) n += *e.selected ? 1 : 0;
  const std::vector<PrintTile> tiles = TileItems(n);
  std::size_t next = 0;
  for (PreviewEntry& e : entries) {
    // Unselected entries take no tile and keep their old fractions for when they are chosen again.
    if (!*e.selected || next >= tiles.size()) continue;
    const PrintTile& t = tiles[next++];
    e.tile[0] = t.left;
    e.tile[1] = t.top;
    e.tile[2] = t.right;
    e.tile[3] = t.bottom;
  }
}

void DrawPreviewEntries(std::vector<PreviewEntry>& entries, QPainter& painter, const QRect& printable,
                        bool blackBorder, bool monochrome) {
  // An empty callback means nothing can stop the drawing, so the result carries no news.
  DrawSelected(entries, painter, printable, blackBorder, monochrome, {});
}

bool PrintPreviewEntries(std::vector<PreviewEntry>& entries, QWidget* parent) {
  int selected = 0;
  for (const PreviewEntry& e : entries) selected += *e.selected ? 1 : 0;
  // With nothing selected, no print job is started.
  if (!selected) return false;
  CMDIView* top = GetTopDocumentView();
  QWidget* title = selected == 1 && top && top->Frame() ? static_cast<QWidget*>(top->Frame()) : QApplication::activeWindow();
  if (!StartPrinting(parent, title, "Analysis")) return false;
  QPrinter& printer = ApplicationPrinter();
  // The item's name is published before PrintAbortProc is asked, so the name is current at that
  // moment. An abort skips the remaining entries, but EndPrinting still closes the job and decides
  // the result.
  DrawSelected(entries, PrintJobs().painter, PrintableRect(printer), PreviewBlackBorder() != 0,
               PrinterIsMonochrome(printer), [](const PreviewEntry& e) {
                 SetPrintingItem(FrameTitle(e.view));
                 return PrintAbortProc();
               });
  const bool ok = EndPrinting();
  for (const PreviewEntry& e : entries)
    if (e.view) e.view->update();
  return ok;
}

bool PrintAnalysisPage(QWidget* parent) {
  // The dialog edits a local copy, so cancelling leaves the stored orientation alone.
  int orientation = Printing().orientation;
  if (!RunPrinterChoiceDialog(orientation, false)) return false;
  Printing().orientation = orientation;
  std::vector<PreviewEntry> entries = BuildPreviewEntries();
  return PrintPreviewEntries(entries, parent);
}

}  // namespace qv
