#include "app/ui/window_picture_export.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "circuit/cir_doc.h"
#include "editor/box_operations.h"
#include "editor/element_geometry.h"
#include "editor/page_operations.h"
#include "editor/page_renderer.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/view_coordinates.h"
#include "perf/ui/derived_documents.h"
#include "platform/color_table.h"
#include "platform/draw_context.h"
#include "platform/doc_frames.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "platform/qt_text.h"
#include "plot/analysis_doc.h"

namespace qv {
namespace {

// Selection highlights and the box are left out of copied pictures.
constexpr int kPictureDrawMode = 3 | 4 | 16;
// A bitmap made of a whole page is kept to this many pixels on its long side.
constexpr int kLargestBitmapSide = 4096;

// Draws `region` (pixels) of a schematic page whose fine point `origin` lies at the
// painter's `corner`, `zoom` fine units to a pixel.
void DrawPageRegion(CCirDoc& doc, int page, QPainter& painter, GridPoint origin, double zoom, QPointF corner,
                    QRectF region) {
  QtSchematicCanvas canvas(painter, origin, zoom, corner);
  AttributeTextCache texts;
  PageRenderContext c;
  c.document = &doc;
  c.canvas = &canvas;
  c.textCache = &texts;
  c.page = page;
  c.deviceKind = kDeviceScreen;
  c.visible = InflateRect(GridRect{static_cast<int>(origin.x + region.left() * zoom),
                                   static_cast<int>(origin.y + region.top() * zoom),
                                   static_cast<int>(std::ceil(origin.x + region.right() * zoom)),
                                   static_cast<int>(std::ceil(origin.y + region.bottom() * zoom))},
                          2, 2);
  SetDrawMode(c, kPictureDrawMode);
  c.schematicPageCount = CountSchematicPages(doc);
  DrawCircuitPage(c);
}

QImage SchematicAreaImage(CCirView& view) {
  QImage image = view.Area()->grab().toImage();
  QPainter painter(&image);
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!view.PaneExists(pane) || !view.PaneShowsSchematic(pane)) continue;
    const GridRect r = view.PaneRect(pane);
    const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, ColorTable::Get().Color(view.Doc().styles.backgroundColor));
    DrawPageRegion(view.Doc(), view.PanePage(pane), painter, view.PaneOrigin(pane), view.PaneZoom(pane),
                   QPointF(r.left, r.top), QRectF(0, 0, rect.width(), rect.height()));
    painter.restore();
  }
  return image;
}

// The box region on screen: its corners as pixels of the active pane, the bottom-right
// one pixel further, cut to the pane.
QRect BoxOnScreen(CCirView& view) {
  const int pane = view.ActivePane();
  if (!view.PaneExists(pane) || !view.PaneShowsSchematic(pane)) return {};
  const GridRect box = BoxRect(view.Doc());
  const GridRect r = view.PaneRect(pane);
  const GridPoint a = WorldToPane({box.left, box.top}, view.PaneOrigin(pane), view.PaneZoom(pane));
  const GridPoint b = WorldToPane({box.right, box.bottom}, view.PaneOrigin(pane), view.PaneZoom(pane));
  const QRect onScreen(QPoint(r.left + a.x, r.top + a.y), QPoint(r.left + b.x, r.top + b.y));
  return onScreen.normalized().intersected(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// The window's pixels without the scroll bars along its right and bottom edges (and what
// shares their strips or lies beyond them: a schematic's page tabs, a text's margin).
QImage WithoutEdgeScrollBars(QWidget& widget, const QImage& image) {
  QRect kept = widget.rect();
  for (const QScrollBar* bar : widget.findChildren<QScrollBar*>()) {
    if (!bar->isVisible()) continue;
    const QRect at(bar->mapTo(&widget, QPoint(0, 0)), bar->size());
    // A bar counts as the edge's when at most its own thickness lies beyond it.
    if (bar->orientation() == Qt::Vertical && widget.width() - 1 - at.right() <= at.width())
      kept.setRight(std::min(kept.right(), at.left() - 1));
    if (bar->orientation() == Qt::Horizontal && widget.height() - 1 - at.bottom() <= at.height())
      kept.setBottom(std::min(kept.bottom(), at.top() - 1));
  }
  if (kept == widget.rect()) return image;
  const qreal ratio = image.devicePixelRatio();
  QImage part = image.copy(QRect(QPoint(0, 0), (QSizeF(kept.size()) * ratio).toSize()));
  part.setDevicePixelRatio(ratio);
  return part;
}

bool IsPlotKind(int kind) {
  return kind == kWindowAnalysis2D || kind == kWindowHistogram || kind == kWindowGraph3D || kind == kWindowPerformance ||
         kind == kWindowFft;
}

// The page's extent, measured now with the fonts the picture is drawn in, and one grid
// unit beyond it so the last texts are not cut at the picture's edge.
QSize SchematicPageSize(CCirView& view, int page) {
  const auto measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
  AttributeTextCache texts;
  const ObjectsExtent now = GetObjectsExtent(view.Doc().circuit, page, 0, measure, texts);
  const GridRect& stored = view.Doc().circuit.pages[static_cast<std::size_t>(page)].extent;
  const int right = std::max({1, stored.right, now.world.right}) + 1;
  const int bottom = std::max({1, stored.bottom, now.world.bottom}) + 1;
  return QSize(right * kFinePerWorld, bottom * kFinePerWorld);
}

QImage RenderSvg(const QByteArray& svg) {
  QSvgRenderer renderer(svg);
  QSize size = renderer.viewBox().size();
  if (size.isEmpty()) return {};
  if (std::max(size.width(), size.height()) > kLargestBitmapSide)
    size.scale(kLargestBitmapSide, kLargestBitmapSide, Qt::KeepAspectRatio);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

}  // namespace

QImage VisibleWindowImage(CMDIView& view, bool boxOnly) {
  if (auto* schematic = dynamic_cast<CCirView*>(&view)) {
    QImage image = SchematicAreaImage(*schematic);
    if (!boxOnly || !HasBox(schematic->Doc())) return WithoutEdgeScrollBars(*schematic->Area(), image);
    const QRect box = BoxOnScreen(*schematic);
    if (box.isEmpty()) return {};
    const qreal ratio = image.devicePixelRatio();
    QImage part = image.copy(QRect((QPointF(box.topLeft()) * ratio).toPoint(), (QSizeF(box.size()) * ratio).toSize()));
    part.setDevicePixelRatio(ratio);
    return part;
  }
  if (dynamic_cast<CTxtView*>(&view)) return WithoutEdgeScrollBars(view, view.grab().toImage());
  return view.grab().toImage();
}

bool CopyVisibleWindow(CMDIView& view, bool boxOnly) {
  const QImage image = VisibleWindowImage(view, boxOnly);
  if (image.isNull()) return false;
  QApplication::clipboard()->setImage(image);
  return true;
}

bool ViewHasBox(CMDIView& view) {
  auto* schematic = dynamic_cast<CCirView*>(&view);
  return schematic && HasBox(schematic->Doc());
}

bool CanExportWholeWindow(CMDIView& view) {
  if (auto* schematic = dynamic_cast<CCirView*>(&view))
    return schematic->PaneExists(schematic->ActivePane()) && schematic->PaneShowsSchematic(schematic->ActivePane());
  return IsPlotKind(view.kind);
}

QByteArray WholeWindowSvg(CMDIView& view) {
  if (!CanExportWholeWindow(view)) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  if (view.Frame()) svg.setTitle(view.Frame()->windowTitle());
  // One picture pixel to one screen pixel, so the picture's printed size is the screen's.
  svg.setResolution(static_cast<int>(std::lround(view.logicalDpiX())));
  svg.setDescription("Quasivolt");
  if (auto* schematic = dynamic_cast<CCirView*>(&view)) {
    // The whole page at one fine unit to a pixel, from the page's origin.
    const int page = schematic->PanePage(schematic->ActivePane());
    const QSize size = SchematicPageSize(*schematic, page);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&svg);
    painter.fillRect(QRect(QPoint(0, 0), size), ColorTable::Get().Color(schematic->Doc().styles.backgroundColor));
    DrawPageRegion(schematic->Doc(), page, painter, GridPoint{0, 0}, 1.0, QPointF(0, 0), QRectF(QPoint(0, 0), size));
  } else {
    svg.setSize(view.size());
    svg.setViewBox(view.rect());
    QPainter painter(&svg);
    view.render(&painter);
  }
  return bytes;
}

bool CopyWholeWindow(CMDIView& view) {
  const QByteArray svg = WholeWindowSvg(view);
  if (svg.isEmpty()) return false;
  auto* data = new QMimeData;
  data->setData("image/svg+xml", svg);
  data->setImageData(RenderSvg(svg));
  QApplication::clipboard()->setMimeData(data);
  return true;
}

bool WriteWholeWindowPicture(CMDIView& view, const std::string& path) {
  const QByteArray svg = WholeWindowSvg(view);
  if (svg.isEmpty()) return false;
  const QString name = Utf8(path);
  if (name.endsWith(".png", Qt::CaseInsensitive)) return RenderSvg(svg).save(name, "PNG");
  QFile file(name);
  return file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size() && file.flush();
}

bool SaveWholeWindowPicture(CMDIView& view, QWidget* parent) {
  if (!CanExportWholeWindow(view)) return false;
  // The prompt offers the window's name as an SVG picture in the picture folder, where the
  // next one starts again.
  std::string path;
  if (view.Frame()) path = QFileInfo(view.Frame()->windowTitle()).completeBaseName().toStdString() + ".svg";
  PromptFileName(kWindowPictureFilter, false, parent, InitialDirectoryFor(kPathKindPicture), path, {},
                 "Copy the Entire Window to a Picture File");
  if (path.empty()) return false;
  RememberLastDirectory(kPathKindPicture, path);
  return WriteWholeWindowPicture(view, path);
}

}  // namespace qv
