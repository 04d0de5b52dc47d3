#include "editor/schematic_hit_test.h"
#include "editor/ui/schematic_view.h"

#include "editor/element_geometry.h"
#include "editor/ui/animated_part_click.h"
#include "editor/ui/view_option_commands.h"
#include "editor/ui/mode_cursors.h"
#include "editor/make_macro.h"
#include "editor/ui/make_macro_dialog.h"
#include "editor/ui/schematic_run_hooks.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/node_numbering.h"
#include "circuit/selection_ops.h"
#include "core/analysis_kind.h"
#include "core/string_table.h"
#include "editor/apply_display_attributes.h"
#include "editor/attribute_text_edit.h"
#include "editor/edit_commands.h"
#include "editor/editor_settings.h"
#include "editor/page_operations.h"
#include "editor/page_renderer.h"
#include "editor/part_renaming.h"
#include "editor/pointer_description.h"
#include "editor/schematic_search.h"
#include "editor/schematic_services.h"
#include "editor/schematic_view_link.h"
#include "editor/view_coordinates.h"
#include "editor/ui/attribute_text_editor.h"
#include "editor/ui/apply_display_dialog.h"
#include "editor/ui/change_attribute_dialog.h"
#include "editor/ui/circuit_properties_sheet.h"
#include "editor/ui/page_tab_bar.h"
#include "editor/ui/printed_page.h"
#include "editor/ui/schematic_dialogs.h"
#include "editor/ui/probe_cursor.h"
#include "editor/ui/schematic_find_dialog.h"
#include "editor/ui/schematic_text_pages.h"
#include "editor/ui/text_edit_window.h"
#include "editor/ui/grid_text_sheet.h"
#include "editor/ui/value_label_drag.h"
#include "editor/ui/value_slider.h"
#include "editor/value_stepping.h"
#include "analysis/limits_parse.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "platform/color_table.h"
#include "platform/main_frame.h"
#include "platform/shared_cursors.h"
#include "plot/run_state.h"

namespace qv {
namespace {

constexpr int kCrosshairPeriodMs = 55;
constexpr int kPromptDrawingArea = 17887;
constexpr int kPromptSplitter = 17889;
constexpr int kPromptScrollBar = 17894;
constexpr int kPromptTabBar = 12363;

// The status-bar prompt of a control of the view while the pointer is over it.
class AreaPrompt : public QObject {
 public:
  AreaPrompt(QObject* parent, int prompt) : QObject(parent), prompt_(prompt) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter && MainFrame()) MainFrame()->ShowPrompt(prompt_);
    return QObject::eventFilter(watched, event);
  }

 private:
  int prompt_;
};

QRect ToQRect(const GridRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

bool Empty(const GridRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

CCirView::CCirView(CDoc& document) : CMDIView(document), doc_(static_cast<CCirDoc&>(document)) {
  box_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(0);
  area_ = new SchematicArea(*this);
  box_->addWidget(area_, 1);
  setFocusProxy(area_);
  CreateControls();
  textPages_ = std::make_unique<SchematicTextEditors>(doc_, area_, area_, [this](int page) {
    for (int pane = 0; pane < kPaneCount; ++pane)
      if (layout_.Exists(pane) && PanePage(pane) == page) SetActivePane(pane);
  });
  doc_.circuit.hasView = true;
  // Numbered nodes change what the drawing shows (node numbers, labels, junction dots),
  // whoever asked for the numbering (a compile, an edit, a page operation).
  doc_.circuit.refreshView = [this](CircuitModel&) {
    UpdateExtents();
    Invalidate();
  };
  doc_.view = this;
  doc_.mainView = this;
  if (doc_.activePane < 0 || doc_.activePane > 3) doc_.activePane = kPaneBottomRight;
  crosshairTimer_.setInterval(kCrosshairPeriodMs);
  QObject::connect(&crosshairTimer_, &QTimer::timeout, this, [this] {
    // The crosshair goes when the pointer has left the view.
    if (!area_->rect().contains(area_->mapFromGlobal(QCursor::pos()))) HideCrosshair();
  });
}

CCirView::~CCirView() {
  autoScroll_.Stop();
  // The drawing area loses the focus while this view is whole: its focus-out handler
  // hides the crosshair, which the base class's destructor would otherwise ask of a view
  // whose members are gone.
  if (area_ && area_->hasFocus()) area_->clearFocus();
  textPages_.reset();
  if (doc_.view == this) doc_.view = nullptr;
  if (doc_.mainView == this) doc_.mainView = nullptr;
  doc_.circuit.hasView = false;
  doc_.circuit.refreshView = nullptr;
}

CCirView* SchematicViewOf(const CDoc* document) {
  auto* circuit = dynamic_cast<const CCTDoc*>(document);
  if (!circuit || !circuit->view) return nullptr;
  return dynamic_cast<CCirView*>(FindView(circuit->view));
}

void CCirView::CreateControls() {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    auto* h = new QScrollBar(Qt::Horizontal, area_);
    auto* v = new QScrollBar(Qt::Vertical, area_);
    h->setObjectName(QString("HorizontalScroll%1").arg(pane));
    v->setObjectName(QString("VerticalScroll%1").arg(pane));
    h->setProperty("qvControlId", 12351 + pane);
    v->setProperty("qvControlId", 12355 + pane);
    h->setFocusPolicy(Qt::NoFocus);
    v->setFocusPolicy(Qt::NoFocus);
    QObject::connect(h, &QScrollBar::valueChanged, this, [this, pane](int value) { OnScrollBar(pane, true, value); });
    QObject::connect(v, &QScrollBar::valueChanged, this, [this, pane](int value) { OnScrollBar(pane, false, value); });
    h->hide();
    v->hide();
    h->installEventFilter(new AreaPrompt(h, kPromptScrollBar));
    v->installEventFilter(new AreaPrompt(v, kPromptScrollBar));
    hbars_[static_cast<std::size_t>(pane)] = h;
    vbars_[static_cast<std::size_t>(pane)] = v;
    auto* tabs = new CPageTabBar(*this, pane);
    tabs->installEventFilter(new AreaPrompt(tabs, kPromptTabBar));
    tabs->hide();
    tabs_[static_cast<std::size_t>(pane)] = tabs;
  }
}

void CCirView::OnInitialUpdate() {
  // Panes pointing beyond the pages (a damaged file) show the first page instead.
  const int pages = static_cast<int>(doc_.circuit.pages.size());
  for (SchematicPane& pane : doc_.panes)
    if (pane.page < 0 || pane.page >= pages) pane.page = std::max(0, CurrentSchematicPage(doc_));
  PrepareForDrawing();
  RecalcLayout();
  // A new schematic starts in Component mode, an opened one in Select mode.
  if (!DocumentWindowOf(doc_).modeId) SetMode(doc_.editMode);
}

int CCirView::ScrollBarExtent() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

int CCirView::PanePage(int pane) const {
  if (pane < 0 || pane >= kPaneCount) return -1;
  const int page = doc_.panes[pane].page;
  return page >= 0 && page < static_cast<int>(doc_.circuit.pages.size()) ? page : -1;
}

bool CCirView::PaneShowsSchematic(int pane) const {
  const int page = PanePage(pane);
  return page >= 0 && doc_.circuit.pages[static_cast<std::size_t>(page)].type == kPageSchematic;
}

GridPoint CCirView::PaneOrigin(int pane) const {
  const int page = PanePage(pane);
  if (page < 0) return {0, 0};
  const CircuitPage& p = doc_.circuit.pages[static_cast<std::size_t>(page)];
  return {p.scrollX[pane], p.scrollY[pane]};
}

double CCirView::PaneZoom(int pane) const {
  const int page = PanePage(pane);
  if (page < 0) return 1;
  const double z = doc_.circuit.pages[static_cast<std::size_t>(page)].scale[pane];
  return z > 0 ? z : 1;
}

int CCirView::ActivePane() const {
  if (layout_.Exists(doc_.activePane)) return doc_.activePane;
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (layout_.Exists(pane)) return pane;
  return kPaneBottomRight;
}

void CCirView::SetActivePane(int pane) {
  if (pane < 0 || pane >= kPaneCount || doc_.activePane == pane) return;
  doc_.activePane = pane;
  SetCurrentPage(doc_, PanePage(pane));
}

int CCirView::PaneFromPoint(QPoint p) const { return qv::PaneFromPoint(layout_, {p.x(), p.y()}); }

GridPoint CCirView::ClientToWorld(QPoint p, int pane) {
  const GridRect r = PaneRect(pane);
  GridPoint world = PaneToWorld({p.x() - r.left, p.y() - r.top}, PaneOrigin(pane), PaneZoom(pane));
  world.x = std::max(world.x, 1);
  world.y = std::max(world.y, 1);
  const int page = PanePage(pane);
  if (page >= 0) {
    doc_.circuit.pages[static_cast<std::size_t>(page)].lastPointer = world;
    SetCurrentPage(doc_, page);
  }
  return world;
}

QPoint CCirView::WorldToClient(GridPoint world, int pane) const {
  const GridRect r = PaneRect(pane);
  const GridPoint p = WorldToPane(world, PaneOrigin(pane), PaneZoom(pane));
  return QPoint(p.x + r.left, p.y + r.top);
}

// ---- layout ----

int CCirView::TabBarWidth(int pane) const {
  if (doc_.panes[pane].tabSize > 0) return doc_.panes[pane].tabSize;
  // A bar the user has not sized is as wide as its tabs need (the document keeps none,
  // so opening and saving a circuit changes nothing in its file).
  const CPageTabBar* tabs = tabs_[static_cast<std::size_t>(pane)];
  return tabs ? tabs->FittedWidth() : 0;
}

void CCirView::SetTabBarWidth(int pane, int width) {
  const int height = ScrollBarExtent();
  doc_.panes[pane].tabSize = std::max(width, 4 * height);
  RecalcLayout();
}

void CCirView::RecalcLayout() {
  PaneLayoutInput in;
  in.width = area_->width();
  in.height = area_->height();
  in.scrollBar = ScrollBarExtent();
  in.splitX = doc_.splitterXs;
  in.splitY = doc_.splitterYs;
  in.minimized = frame && frame->isMinimized();
  for (int pane = 0; pane < kPaneCount; ++pane) {
    in.tabBarWidth[static_cast<std::size_t>(pane)] = TabBarWidth(pane);
    in.textPane[static_cast<std::size_t>(pane)] = !PaneShowsSchematic(pane);
  }
  layout_ = ComputePaneLayout(in);
  PlaceControls();
  RefreshScrollBars();
  area_->update();
}

void CCirView::PlaceControls() {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    QScrollBar* h = hbars_[static_cast<std::size_t>(pane)];
    QScrollBar* v = vbars_[static_cast<std::size_t>(pane)];
    CPageTabBar* tabs = tabs_[static_cast<std::size_t>(pane)];
    if (!layout_.Exists(pane)) {
      h->hide();
      v->hide();
      tabs->hide();
      continue;
    }
    const PaneStrip& strip = layout_.strips[static_cast<std::size_t>(pane)];
    h->setGeometry(ToQRect(strip.horizontalScroll));
    v->setGeometry(ToQRect(strip.verticalScroll));
    // A text page's control drives the pane's bars as a drawing does.
    h->show();
    v->show();
    if (Empty(strip.tabBar)) tabs->hide();
    else {
      tabs->setGeometry(ToQRect(strip.tabBar));
      tabs->show();
      tabs->update();
    }
  }
  ShowTextEditors();
}

CTxtEditWnd* CCirView::PageEditor(int page) const { return textPages_ ? textPages_->Existing(page) : nullptr; }

CTxtEditWnd* CCirView::ActiveTextEditor() const {
  const int pane = ActivePane();
  return layout_.Exists(pane) && !PaneShowsSchematic(pane) ? PageEditor(PanePage(pane)) : nullptr;
}

void CCirView::ShowTextEditors() {
  if (!textPages_) return;  // the view is going
  std::array<TextPanePlace, kPaneCount> places{};
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!layout_.Exists(pane) || PaneShowsSchematic(pane) || PanePage(pane) < 0) continue;
    TextPanePlace& place = places[static_cast<std::size_t>(pane)];
    place.page = PanePage(pane);
    place.rect = ToQRect(PaneRect(pane));
    place.horizontal = hbars_[static_cast<std::size_t>(pane)];
    place.vertical = vbars_[static_cast<std::size_t>(pane)];
  }
  textPages_->Place(places, CurrentAnalysis().g_analysisKind != kNoAnalysis);
}

// ---- scroll bars and scrolling ----

void CCirView::UpdatePaneScrollBars(int pane) {
  if (!layout_.Exists(pane) || !PaneShowsSchematic(pane)) return;
  const CircuitPage& page = doc_.circuit.pages[static_cast<std::size_t>(PanePage(pane))];
  const GridRect r = PaneRect(pane);
  const double zoom = PaneZoom(pane);
  updatingBars_ = true;
  QScrollBar* h = hbars_[static_cast<std::size_t>(pane)];
  QScrollBar* v = vbars_[static_cast<std::size_t>(pane)];
  // A page is what the pane shows: its size in pixels at the zoom, in fine units.
  h->setRange(0, ScrollLimit(page.extent.right));
  h->setPageStep(std::max(1, static_cast<int>((r.right - r.left) * zoom)));
  h->setSingleStep(kLineScroll);
  h->setValue(page.scrollX[pane]);
  v->setRange(0, ScrollLimit(page.extent.bottom));
  v->setPageStep(std::max(1, static_cast<int>((r.bottom - r.top) * zoom)));
  v->setSingleStep(kLineScroll);
  v->setValue(page.scrollY[pane]);
  updatingBars_ = false;
}

void CCirView::RefreshScrollBars() {
  for (int pane = 0; pane < kPaneCount; ++pane) UpdatePaneScrollBars(pane);
}

void CCirView::OnScrollBar(int pane, bool horizontal, int value) {
  if (updatingBars_) return;
  ScrollPane(pane, horizontal ? value : -1, horizontal ? -1 : value);
}

bool CCirView::ScrollPane(int pane, int x, int y) {
  const int pageIndex = PanePage(pane);
  if (pageIndex < 0 || !PaneShowsSchematic(pane)) return false;
  CircuitPage& page = doc_.circuit.pages[static_cast<std::size_t>(pageIndex)];
  const int oldX = page.scrollX[pane], oldY = page.scrollY[pane];
  const int newX = x < 0 && x != -1 ? 0 : x == -1 ? oldX : ClampScroll(x, page.extent.right);
  const int newY = y < 0 && y != -1 ? 0 : y == -1 ? oldY : ClampScroll(y, page.extent.bottom);
  if (newX == oldX && newY == oldY) return false;
  HideCrosshair();
  page.scrollX[pane] = newX;
  page.scrollY[pane] = newY;
  // Move the kept pixels and draw only the band they uncover.
  PaneImageCache& cache = caches_[static_cast<std::size_t>(pane)];
  const double zoom = PaneZoom(pane);
  const double shiftX = (oldX - newX) / zoom, shiftY = (oldY - newY) / zoom;
  const GridRect r = PaneRect(pane);
  const QSize size(r.right - r.left, r.bottom - r.top);
  const bool whole = shiftX == std::floor(shiftX) && shiftY == std::floor(shiftY);
  if (cache.valid && cache.generation == generation_ && cache.page == pageIndex && cache.zoom == zoom &&
      cache.size == size && whole && std::abs(shiftX) < size.width() && std::abs(shiftY) < size.height()) {
    const int dx = static_cast<int>(shiftX), dy = static_cast<int>(shiftY);
    QImage moved(cache.image.size(), cache.image.format());
    moved.setDevicePixelRatio(cache.image.devicePixelRatio());
    {
      QPainter p(&moved);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(QPointF(dx, dy), cache.image);
    }
    cache.image = std::move(moved);
    cache.origin = {newX, newY};
    if (dx > 0) RenderPaneRegion(pane, QRect(0, 0, dx, size.height()));
    if (dx < 0) RenderPaneRegion(pane, QRect(size.width() + dx, 0, -dx, size.height()));
    if (dy > 0) RenderPaneRegion(pane, QRect(0, 0, size.width(), dy));
    if (dy < 0) RenderPaneRegion(pane, QRect(0, size.height() + dy, size.width(), -dy));
  } else {
    cache.valid = false;
  }
  UpdatePaneScrollBars(pane);
  area_->update(ToQRect(r));
  return true;
}

bool CCirView::ScrollBy(int pane, int dx, int dy) {
  const GridPoint o = PaneOrigin(pane);
  return ScrollPane(pane, dx ? std::max(0, o.x + dx) : -1, dy ? std::max(0, o.y + dy) : -1);
}

void CCirView::CenterOnPoint(int pane, GridPoint world) {
  const int pageIndex = PanePage(pane);
  if (pageIndex < 0) return;
  const GridRect r = PaneRect(pane);
  const CenteredOrigin c = CenterPointInPane(world, PaneZoom(pane), r.right - r.left, r.bottom - r.top);
  if (!ScrollPane(pane, c.origin.x, c.origin.y)) InvalidatePane(pane);
}

void CCirView::SetPaneZoom(int pane, double zoom) {
  const int pageIndex = PanePage(pane);
  if (pageIndex < 0) return;
  doc_.circuit.pages[static_cast<std::size_t>(pageIndex)].scale[pane] = zoom;
  InvalidatePane(pane);
  UpdatePaneScrollBars(pane);
}

void CCirView::Zoom(bool zoomIn) {
  const int pane = ActivePane();
  if (!layout_.Exists(pane)) return;
  if (!PaneShowsSchematic(pane)) {
    ZoomText(zoomIn);
    return;
  }
  const double z = PaneZoom(pane);
  const double next = NextZoomStep(z, zoomIn);
  if (next == z) return;
  for (CircuitElement& e : doc_.circuit.elements) e.boundsStale = 1;
  // The middle of what the pane shows (clipped to the objects) stays in the middle.
  const GridRect r = PaneRect(pane);
  const GridPoint origin = PaneOrigin(pane);
  GridPoint a = PaneToWorld({0, 0}, origin, z), b = PaneToWorld({r.right - r.left, r.bottom - r.top}, origin, z);
  const GridRect extent = doc_.circuit.pages[static_cast<std::size_t>(PanePage(pane))].extent;
  if (extent.right > extent.left && extent.bottom > extent.top) {
    GridRect clipped{std::max(a.x, extent.left), std::max(a.y, extent.top), std::min(b.x, extent.right),
                     std::min(b.y, extent.bottom)};
    if (clipped.right >= clipped.left && clipped.bottom >= clipped.top) {
      a = {clipped.left, clipped.top};
      b = {clipped.right, clipped.bottom};
    }
  }
  const GridPoint centre{std::max(0, (a.x + b.x) / 2), std::max(0, (a.y + b.y) / 2)};
  doc_.circuit.pages[static_cast<std::size_t>(PanePage(pane))].scale[pane] = next;
  HideCrosshair();
  InvalidatePane(pane);
  const CenteredOrigin c = CenterPointInPane(centre, next, r.right - r.left, r.bottom - r.top);
  CircuitPage& page = doc_.circuit.pages[static_cast<std::size_t>(PanePage(pane))];
  page.scrollX[pane] = ClampScroll(c.origin.x, page.extent.right);
  page.scrollY[pane] = ClampScroll(c.origin.y, page.extent.bottom);
  UpdatePaneScrollBars(pane);
  doc_.edited = true;
  doc_.zoom = next;
  area_->update();
}

void CCirView::ScrollHome() {
  if (!PaneShowsSchematic(ActivePane())) return;
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (layout_.Exists(pane) && PaneShowsSchematic(pane)) ScrollPane(pane, 0, 0);
}

void CCirView::ScrollEnd() {
  if (!PaneShowsSchematic(ActivePane())) return;
  const auto measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!layout_.Exists(pane) || !PaneShowsSchematic(pane)) continue;
    const ObjectsExtent extent = GetObjectsExtent(doc_.circuit, PanePage(pane), 0, measure, textCache_);
    CenterOnPoint(pane, {extent.world.right, extent.world.bottom});
  }
}

void CCirView::BeginDrag() {
  dragActive_ = true;
  autoScroll_.Start(area_, [this] { return ToQRect(PaneRect(ActivePane())); });
}

void CCirView::EndDrag() {
  dragActive_ = false;
  autoScroll_.Stop();
}

bool CCirView::AutoScrollDuringDrag(QPoint point, int pane) {
  if (!layout_.Exists(pane)) return false;
  const GridRect r = PaneRect(pane);
  const QRect inner = ToQRect(r).adjusted(1, 1, -1, -1);
  if (inner.contains(point)) return false;
  // No scrolling while a run executes.
  if (PlotRun().g_runActive && !PlotRun().g_runPaused) return false;
  const int dx = point.x() < inner.left() ? -kLineScroll : point.x() > inner.right() ? kLineScroll : 0;
  const int dy = point.y() < inner.top() ? -kLineScroll : point.y() > inner.bottom() ? kLineScroll : 0;
  return ScrollBy(pane, dx, dy);
}

// ---- pages ----

void CCirView::ShowPageInPane(int pane, int page) {
  if (pane < 0 || pane >= kPaneCount || page < 0 || page >= static_cast<int>(doc_.circuit.pages.size())) return;
  if (doc_.panes[pane].page == page) return;
  if (doc_.circuit.pages[static_cast<std::size_t>(page)].type != kPageSchematic) {
    // A text page shows in one pane at a time: its editor is a single window.
    for (int other = 0; other < kPaneCount; ++other)
      if (other != pane && doc_.panes[other].page == page) doc_.panes[other].page = std::max(0, FirstSchematicPage(doc_));
  }
  doc_.panes[pane].page = page;
  SetCurrentPage(doc_, page);
  RecalcLayout();
  for (CPageTabBar* tabs : tabs_) tabs->update();
  if (!PaneShowsSchematic(pane)) {
    if (CTxtEditWnd* edit = PageEditor(page)) edit->setFocus();
  } else {
    area_->setFocus();
  }
}

void CCirView::ShowPage(int page) {
  if (page < 0 || page >= static_cast<int>(doc_.circuit.pages.size())) return;
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (layout_.Exists(pane) && doc_.panes[pane].page == page) return;
  const int pane = ActivePane();
  ShowPageInPane(pane, page);
  EnsurePageTabVisible(pane, page);
}

void CCirView::StepPage(bool forward) {
  const int pane = ActivePane();
  const int page = PanePage(pane) + (forward ? 1 : -1);
  if (page < 0 || page >= static_cast<int>(doc_.circuit.pages.size())) return;
  ShowPageInPane(pane, page);
  EnsurePageTabVisible(pane, page);
}

void CCirView::EnsurePageTabVisible(int pane, int page) {
  if (pane < 0 || pane >= kPaneCount) return;
  CPageTabBar* tabs = tabs_[static_cast<std::size_t>(pane)];
  doc_.panes[pane].firstTab = tabs->FirstVisibleShowing(page);
  tabs->update();
}

void CCirView::SetSplits(int x, int y) {
  const int s = ScrollBarExtent();
  doc_.splitterXs = NormalizeSplit(x, area_->width(), s);
  doc_.splitterYs = NormalizeSplit(y, area_->height(), s);
  RecalcLayout();
  doc_.activePane = ActivePane();
}

void CCirView::Split(int command) {
  const int schematic = CurrentSchematicPage(doc_);
  const int text = CurrentTextPage(doc_);
  const int w = area_->width(), h = area_->height();
  if (command == cirview::kRemoveSplits) {
    doc_.splitterXs = 0;
    doc_.splitterYs = 0;
    const int page = PanePage(kPaneBottomRight);
    if (page >= 0) {
      doc_.circuit.pages[static_cast<std::size_t>(page)].scrollX[kPaneBottomRight] = 0;
      doc_.circuit.pages[static_cast<std::size_t>(page)].scrollY[kPaneBottomRight] = 0;
    }
  } else {
    if (schematic < 0 || text < 0) return;
    const int s = ScrollBarExtent();
    if (command == cirview::kSplitHorizontal) {
      doc_.splitterXs = NormalizeSplit(w, w, s);
      doc_.splitterYs = NormalizeSplit(h / 2, h, s);
      doc_.panes[kPaneTopLeft].page = schematic;
      doc_.panes[kPaneBottomLeft].page = text;
    } else {
      doc_.splitterXs = NormalizeSplit(w / 2, w, s);
      doc_.splitterYs = NormalizeSplit(h, h, s);
      doc_.panes[kPaneTopLeft].page = schematic;
      doc_.panes[kPaneTopRight].page = text;
    }
    for (int pane = 0; pane < kPaneCount; ++pane)
      if (pane != kPaneTopLeft && pane != (command == cirview::kSplitHorizontal ? kPaneBottomLeft : kPaneTopRight) &&
          doc_.panes[pane].page == text)
        doc_.panes[pane].page = schematic;
  }
  RecalcLayout();
  doc_.activePane = ActivePane();
  Invalidate();
}

void CCirView::ToggleDrawingText() {
  const int pane = ActivePane();
  const int current = PanePage(pane);
  const bool showsText = !PaneShowsSchematic(pane);
  const int wanted = showsText ? CurrentSchematicPage(doc_) : CurrentTextPage(doc_);
  if (wanted < 0 || wanted == current) return;
  for (int other = 0; other < kPaneCount; ++other)
    if (other != pane && doc_.panes[other].page == wanted) doc_.panes[other].page = current;
  doc_.panes[pane].page = wanted;
  SetCurrentPage(doc_, wanted);
  RecalcLayout();
  for (CPageTabBar* tabs : tabs_) tabs->update();
  if (!PaneShowsSchematic(pane)) {
    if (CTxtEditWnd* edit = PageEditor(wanted)) edit->setFocus();
  } else {
    area_->setFocus();
  }
}

// ---- drawing ----

void CCirView::Invalidate() {
  ++generation_;
  area_->update();
}

void CCirView::InvalidatePane(int pane) {
  caches_[static_cast<std::size_t>(pane)].valid = false;
  area_->update(ToQRect(PaneRect(pane)));
}

void CCirView::PrepareForDrawing() {
  if (CurrentAnalysis().g_analysisKind == kNoAnalysis) RenumberNodesIfDirty(doc_.circuit, false);
  EvaluateGridTextFormulas(doc_);
  UpdateExtents();
}

void CCirView::UpdateExtents() {
  const auto measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
  bool changed = false;
  for (int page = 0; page < static_cast<int>(doc_.circuit.pages.size()); ++page)
    if (doc_.circuit.pages[static_cast<std::size_t>(page)].type == kPageSchematic)
      changed |= UpdatePageExtent(doc_.circuit, page, measure, textCache_);
  if (changed) RefreshScrollBars();
}

void CCirView::UpdateView(int flags) {
  if (flags & (kViewUpdateNodeCheck | kViewUpdateRepaint | kViewUpdateWholeRange | kViewUpdateDrawRange | kViewUpdatePages))
    PrepareForDrawing();
  if (flags & kViewUpdatePages) {
    RecalcLayout();
    for (CPageTabBar* tabs : tabs_) tabs->update();
  }
  // Any change of the drawing makes every kept pane image stale.
  Invalidate();
  // An undone text edit or font change shows in the text pages.
  if (textPages_) {
    textPages_->ApplyTextArea();
    textPages_->Refresh();
  }
}

void CCirView::RenderPaneRegion(int pane, const QRect& region) {
  PaneImageCache& cache = caches_[static_cast<std::size_t>(pane)];
  if (cache.image.isNull() || region.isEmpty()) return;
  RenderPaneInto(cache.image, pane, region, 3, true);
}

void CCirView::RenderPaneInto(QImage& image, int pane, const QRect& region, int modeFlags, bool fill) {
  ++renderCount_;
  const double zoom = PaneZoom(pane);
  const GridPoint origin = PaneOrigin(pane);
  QPainter painter(&image);
  painter.setClipRect(region);
  if (fill) painter.fillRect(region, ColorTable::Get().Color(doc_.styles.backgroundColor));
  QtSchematicCanvas canvas(painter, origin, zoom, QPointF(0, 0));
  PageRenderContext context;
  context.document = &doc_;
  context.canvas = &canvas;
  context.textCache = &textCache_;
  context.page = PanePage(pane);
  context.deviceKind = 1;
  context.visible = InflateRect(GridRect{static_cast<int>(origin.x + region.left() * zoom), static_cast<int>(origin.y + region.top() * zoom),
                                         static_cast<int>(std::ceil(origin.x + (region.right() + 1) * zoom)),
                                         static_cast<int>(std::ceil(origin.y + (region.bottom() + 1) * zoom))},
                                2, 2);
  SetDrawMode(context, modeFlags);
  context.analysisActive = CurrentAnalysis().g_analysisKind != kNoAnalysis;
  context.schematicPageCount = CountSchematicPages(doc_);
  if (doc_.titleBlockBorder || doc_.titleBlock) {
    const QSize printed = PrintedPageSizeFine(doc_.printerScale);
    context.printedPageWidth = printed.width();
    context.printedPageHeight = printed.height();
  }
  context.automaticPrintScale = doc_.printerScale < 0;
  DrawCircuitPage(context);
}

void CCirView::RepaintElement(CircuitElement& element) {
  const GridRect bounds = GetElementBounds(element);
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!layout_.Exists(pane) || !PaneShowsSchematic(pane) || PanePage(pane) != element.page) continue;
    const PaneImageCache& cache = caches_[static_cast<std::size_t>(pane)];
    if (!cache.valid || cache.generation != generation_) continue;
    const GridRect r = PaneRect(pane);
    // The bounds are fine units: pane pixels are (fine - origin) / zoom.
    const GridPoint origin = PaneOrigin(pane);
    const double zoom = PaneZoom(pane);
    const auto pixel = [&](int fine, int o) { return static_cast<int>(std::floor((fine - o) / zoom)); };
    const QRect client = QRect(QPoint(pixel(bounds.left, origin.x), pixel(bounds.top, origin.y)),
                               QPoint(pixel(bounds.right, origin.x), pixel(bounds.bottom, origin.y)))
                             .normalized().translated(r.left, r.top).adjusted(-2, -2, 2, 2) & ToQRect(r);
    if (client.isEmpty()) continue;
    RenderPaneRegion(pane, client.translated(-r.left, -r.top));
    area_->update(client);
  }
}

const QImage& CCirView::PaneImage(int pane) {
  PaneImageCache& cache = caches_[static_cast<std::size_t>(pane)];
  const GridRect r = PaneRect(pane);
  const QSize size(std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
  const qreal ratio = area_->devicePixelRatioF();
  const bool fresh = cache.valid && cache.generation == generation_ && cache.page == PanePage(pane) &&
                     cache.zoom == PaneZoom(pane) && cache.origin == PaneOrigin(pane) && cache.size == size &&
                     cache.image.devicePixelRatio() == ratio;
  if (fresh || size.isEmpty()) return cache.image;
  cache.image = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  cache.image.setDevicePixelRatio(ratio);
  cache.page = PanePage(pane);
  cache.zoom = PaneZoom(pane);
  cache.origin = PaneOrigin(pane);
  cache.size = size;
  cache.generation = generation_;
  cache.valid = true;
  RenderPaneRegion(pane, QRect(QPoint(0, 0), size));
  return cache.image;
}

void CCirView::PaintArea(QPainter& painter, const QRect& rect) {
  const QPalette& palette = area_->palette();
  painter.fillRect(rect, palette.color(QPalette::Window));
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!layout_.Exists(pane) || !PaneShowsSchematic(pane)) continue;
    const QRect r = ToQRect(PaneRect(pane));
    if (!r.intersects(rect)) continue;
    const QImage& image = PaneImage(pane);
    const QRect part = r.intersected(rect);
    painter.drawImage(part, image, QRectF(QPointF(part.topLeft() - r.topLeft()), QSizeF(part.size())));
    if (const auto& labels = RunHooksOfSchematics().valueLabels)
      if (const std::vector<ValueLabel>* list = labels(doc_); list && !list->empty()) DrawValueLabels(painter, *this, pane, *list);
    DrawValueSliders(painter, *this, pane);
  }
  // Splitter bars with a raised look, the boxes and the corner squares.
  const QColor light = palette.color(QPalette::Light), dark = palette.color(QPalette::Dark),
               mid = palette.color(QPalette::Button), shadow = palette.color(QPalette::Shadow);
  auto raised = [&](const GridRect& g) {
    if (Empty(g)) return;
    const QRect r = ToQRect(g);
    painter.fillRect(r, mid);
    painter.setPen(light);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(dark);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  raised(layout_.horizontalBar);
  raised(layout_.verticalBar);
  raised(layout_.horizontalBox);
  raised(layout_.verticalBox);
  for (int pane = 0; pane < kPaneCount; ++pane)
    if (layout_.Exists(pane)) painter.fillRect(ToQRect(layout_.corner[pane]), mid);
  // The crosshair over the kept image.
  if (!crossH_.isNull() || !crossV_.isNull()) {
    int color = 64;
    if (ColorTable::Get().Color(64) == ColorTable::Get().Color(0)) color = 15;
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(ColorTable::Get().Color(color), 0));
    painter.drawLine(crossH_);
    painter.drawLine(crossV_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  DrawEditFeedback(painter);
  outline_.Draw(painter, *this);
  // Splitter drag feedback.
  if (splitterDrag_) {
    painter.setPen(QPen(shadow, 2, Qt::DotLine));
    if (splitterDrag_ == kHitSplitterVertical || splitterDrag_ == kHitSplitterBoth)
      painter.drawLine(splitterPoint_.x(), 0, splitterPoint_.x(), area_->height());
    if (splitterDrag_ == kHitSplitterHorizontal || splitterDrag_ == kHitSplitterBoth)
      painter.drawLine(0, splitterPoint_.y(), area_->width(), splitterPoint_.y());
  }
}

void CCirView::AreaResized() {
  HideCrosshair();
  RecalcLayout();
}

// ---- crosshair and pointer ----

bool CCirView::CrosshairOn() const { return doc_.circuit.viewFlags & kShowCrosshair; }

void CCirView::HideCrosshair() {
  crosshairTimer_.stop();
  if (crossH_.isNull() && crossV_.isNull()) return;
  area_->update(QRect(crossH_.p1(), crossH_.p2()).normalized().adjusted(-1, -1, 1, 1));
  area_->update(QRect(crossV_.p1(), crossV_.p2()).normalized().adjusted(-1, -1, 1, 1));
  crossH_ = QLine();
  crossV_ = QLine();
}

void CCirView::TrackPointer(QPoint point) {
  const int pane = PaneFromPoint(point);
  if (pane < 0 || !PaneShowsSchematic(pane)) {
    HideCrosshair();
    readout_.clear();
    description_.clear();
    return;
  }
  const GridPoint world = ClientToWorld(point, pane);
  char text[48];
  std::snprintf(text, sizeof text, "Grid %d,%d", world.x, world.y);
  readout_ = text;
  const auto measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
  const GridRect r = PaneRect(pane);
  const GridPoint fine = PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane));
  const qv::PointerDescription pointed = DescribePointer(doc_, PanePage(pane), fine, measure);
  description_ = pointed.text;
  if (MainFrame()) {
    if (description_.empty()) MainFrame()->ShowPrompt(kPromptDrawingArea);
    else MainFrame()->ShowStatusText(description_);
  }
  // The node under the pointer is highlighted (with the preference, or cleared when
  // there is none).
  if (!splitterDrag_ && (EditorPrefs().nodeHighlight || pointed.node < 0)) HighlightNode(doc_, pointed.node, nullptr);
  if (!CrosshairOn() || !area_->hasFocus()) return;
  if (!crosshairTimer_.isActive()) crosshairTimer_.start();
  // Through the grid point nearest to the pointer.
  const QPoint at = WorldToClient(PaneToWorld({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane)), pane);
  const QLine h(r.left, at.y(), r.right - 1, at.y()), v(at.x(), r.top, at.x(), r.bottom - 1);
  if (h == crossH_ && v == crossV_) return;
  HideCrosshair();
  crosshairTimer_.start();
  crossH_ = h;
  crossV_ = v;
  area_->update(QRect(h.p1(), h.p2()).normalized().adjusted(-1, -1, 1, 1));
  area_->update(QRect(v.p1(), v.p2()).normalized().adjusted(-1, -1, 1, 1));
}

// ---- mouse and keys ----

void CCirView::AreaWheel(QPoint point, int delta, bool control) {
  const int pane = PaneFromPoint(point);
  if (control) {
    if (pane >= 0) SetActivePane(pane);
    // A wheel turned away from the user reduces, towards the user enlarges.
    Zoom(delta < 0);
    return;
  }
  if (pane < 0 || !PaneShowsSchematic(pane)) return;
  ScrollBy(pane, 0, delta > 0 ? -kLineScroll : kLineScroll);
}

void CCirView::AreaPress(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  const int hit = HitTestSplitter(layout_, {point.x(), point.y()});
  if (hit && button == Qt::LeftButton && operation_ == kOperationNone) {
    HideCrosshair();
    splitterDrag_ = hit;
    splitterPoint_ = point;
    area_->update();
    return;
  }
  const int pane = PaneFromPoint(point);
  if (pane >= 0 && operation_ == kOperationNone) {
    SetActivePane(pane);
    if (PaneShowsSchematic(pane)) ClientToWorld(point, pane);
    // Probe mode plots what a left click points at instead of editing.
    if (button == Qt::LeftButton && PaneShowsSchematic(pane) && RunHooksOfSchematics().probeClick) {
      const GridRect r = PaneRect(pane);
      const GridPoint fine = PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane));
      if (RunHooksOfSchematics().probeClick(*this, PanePage(pane), fine, modifiers)) return;
    }
    // A value label of the run is dragged away from its part.
    if (button == Qt::LeftButton && PaneShowsSchematic(pane) && PressValueLabel(*this, point)) return;
    if (button == Qt::LeftButton && PaneShowsSchematic(pane) && SlidersShown()) {
      const GridRect r = PaneRect(pane);
      if (HandleSliderClick(*this, pane, PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane))))
        return;
    }
    // Switches and meters react to a plain click in Select mode.
    if (button == Qt::LeftButton && PaneShowsSchematic(pane) && Mode() == cirview::kModeSelect &&
        !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
      const GridRect r = PaneRect(pane);
      if (ClickAnimatedPart(*this, pane, PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane))))
        return;
    }
  }
  EditPress(point, button, modifiers);
}

void CCirView::AreaDoubleClick(QPoint point, Qt::KeyboardModifiers modifiers) {
  // A double click opens an object only in Select mode, or with Ctrl or Shift held. In the
  // other modes it is two clicks: the window system delivers its second press as the double
  // click, and that press places the part or begins the wire as any click does (a click
  // into the window right before a placement click would otherwise be lost).
  if (Mode() != cirview::kModeSelect && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
    AreaPress(point, Qt::LeftButton, modifiers);
    return;
  }
  const int pane = PaneFromPoint(point);
  if (pane < 0 || !PaneShowsSchematic(pane) || operation_ != kOperationNone) return;
  const GridRect r = PaneRect(pane);
  const GridPoint fine = PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane));
  const PointedObject object = HitTestPage(doc_, PanePage(pane), fine, 0, Measure());
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  // The press of the double click already worked the switch or meter.
  if (OnAnimatedHotSpot(*this, pane, fine)) return;
  // An attribute text is edited where it stands.
  if (const AttributeTextHit text = AttributeTextAt(doc_, PanePage(pane), fine, Measure()); text.part) {
    BeginAttributeTextEdit(*this, pane, *text.part, *text.attribute);
    return;
  }
  // An empty place opens the circuit's properties.
  if (!object.element && !object.gridText) {
    HandleCommand(cirview::kProperties);
    return;
  }
  ActivateObject(object.element, object.gridText, ClientToWorld(point, pane));
}

void CCirView::ActivateObject(CircuitElement* element, GridTextRecord* text, GridPoint world) {
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  if (!element) {
    if (text) EditGridText(*this, *text);
    return;
  }
  if (element->kind == kElementWire) RunWireDialog(*this, *element, world);
  else if (element->kind == kElementPart) EditPartAttributes(*element);
  else if (element->kind == kElementGraphic) EditGraphicObject(*element);
}

void CCirView::AreaMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  if ((buttons & Qt::LeftButton) && MoveValueLabel(*this, point)) return;
  if (SliderDragActive() && (buttons & Qt::LeftButton)) {
    const int pane = ActivePane();
    const GridRect r = PaneRect(pane);
    HandleSliderClick(*this, pane, PaneToFine({point.x() - r.left, point.y() - r.top}, PaneOrigin(pane), PaneZoom(pane)));
    return;
  }
  if (operation_ != kOperationNone || pendingBegin_ || rightPressed_) EditMove(point, buttons, modifiers);
  if (splitterDrag_) {
    splitterPoint_ = point;
    area_->update();
    return;
  }
  // A drag that leaves the pane scrolls it (the auto-scroll timer repeats the move
  // while the pointer rests outside).
  if (dragActive_ && (buttons & Qt::LeftButton)) AutoScrollDuringDrag(point, ActivePane());
  const int hit = HitTestSplitter(layout_, {point.x(), point.y()});
  const auto& probeLetter = RunHooksOfSchematics().probeLetter;
  const char letter = !hit && probeLetter ? probeLetter(*this) : 0;
  if (hit) outline_.Hide(*this);
  else outline_.Follow(*this, point, buttons, modifiers);
  if (HasProbeCursor(letter)) ShowProbeCursor(area_, letter);
  else SetWidgetCursor(area_, hit ? SplitterCursor(hit) : PaneCursor(point, modifiers));
  if (hit) {
    if (MainFrame()) MainFrame()->ShowPrompt(kPromptSplitter);
    return;
  }
  TrackPointer(point);
}

void CCirView::AreaRelease(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (button == Qt::LeftButton && ReleaseValueLabel(*this)) return;
  if (SliderDragActive()) {
    EndSliderDrag();
    return;
  }
  if (!splitterDrag_ || button != Qt::LeftButton) {
    EditRelease(point, button, modifiers);
    return;
  }
  const int kind = splitterDrag_;
  splitterDrag_ = 0;
  const int x = kind == kHitSplitterHorizontal ? doc_.splitterXs : point.x();
  const int y = kind == kHitSplitterVertical ? doc_.splitterYs : point.y();
  SetSplits(x, y);
  Invalidate();
}

void CCirView::AreaLeft() {
  if (!splitterDrag_) HideCrosshair();
  outline_.Hide(*this);
}

QCursor CCirView::PaneCursor(QPoint point, Qt::KeyboardModifiers modifiers) const {
  const int pane = PaneFromPoint(point);
  if (pane < 0 || !PaneShowsSchematic(pane) || CurrentAnalysis().g_analysisKind != kNoAnalysis) return QCursor(Qt::ArrowCursor);
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) return ModeCursor(cirview::kModeSelect);
  // The outline stands for the pointer while it shows.
  if (outline_.Shown()) return QCursor(Qt::BlankCursor);
  return ModeCursor(Mode());
}

void CCirView::AreaModifiers(Qt::KeyboardModifiers modifiers) {
  if (!area_) return;
  const QPoint point = area_->mapFromGlobal(QCursor::pos());
  if (!area_->rect().contains(point)) return;
  if (operation_ == kOperationNone) outline_.Follow(*this, point, QApplication::mouseButtons(), modifiers);
  if (!HitTestSplitter(layout_, {point.x(), point.y()}) && !HasProbeCursor(RunHooksOfSchematics().probeLetter ? RunHooksOfSchematics().probeLetter(*this) : 0))
    SetWidgetCursor(area_, PaneCursor(point, modifiers));
}

bool CCirView::AreaKey(int key, Qt::KeyboardModifiers modifiers) {
  const SchematicRunHooks& hooks = RunHooksOfSchematics();
  if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && hooks.probeKey && hooks.probeLetter &&
      hooks.probeLetter(*this) && hooks.probeKey(*this, key)) {
    // The pointer shows the letter of the new item at once.
    const char letter = hooks.probeLetter(*this);
    if (HasProbeCursor(letter)) ShowProbeCursor(area_, letter);
    else SetWidgetCursor(area_, SplitterCursor(0));
    return true;
  }
  if (EditKey(key, modifiers)) return true;
  if (ViewOptionKey(*this, key, modifiers)) return true;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  const int pane = ActivePane();
  const GridRect r = PaneRect(pane);
  const double zoom = PaneZoom(pane);
  const int pageWidth = static_cast<int>((r.right - r.left) * zoom), pageHeight = static_cast<int>((r.bottom - r.top) * zoom);
  // Ctrl+Shift+G is the main window's Global Settings.
  if (ctrl && !(modifiers & Qt::ShiftModifier) && key == Qt::Key_G) return HandleCommand(cirview::kToggleDrawingText);
  if (ctrl && key == Qt::Key_PageUp) return HandleCommand(cirview::kPreviousPage);
  if (ctrl && key == Qt::Key_PageDown) return HandleCommand(cirview::kNextPage);
  if (ctrl && (key == Qt::Key_Plus || key == Qt::Key_Equal)) return HandleCommand(cirview::kZoomIn);
  if (ctrl && key == Qt::Key_Minus) return HandleCommand(cirview::kZoomOut);
  if (!PaneShowsSchematic(pane)) return false;
  if (!ctrl && !alt && (key == Qt::Key_Up || key == Qt::Key_Down) && LimitsGlobals().g_dynamicMode != kDynamicNone)
    return HandleCommand(key == Qt::Key_Up ? kValueStepUpCommand : kValueStepDownCommand);
  if (ctrl && key == Qt::Key_Left) return ScrollBy(pane, -kLineScroll, 0), true;
  if (ctrl && key == Qt::Key_Right) return ScrollBy(pane, kLineScroll, 0), true;
  if (ctrl && key == Qt::Key_Up) return ScrollBy(pane, 0, -kLineScroll), true;
  if (ctrl && key == Qt::Key_Down) return ScrollBy(pane, 0, kLineScroll), true;
  if (ctrl && key == Qt::Key_Home) return ScrollHome(), true;
  if (ctrl && key == Qt::Key_End) return ScrollEnd(), true;
  if (alt && key == Qt::Key_PageUp) return ScrollBy(pane, -pageWidth, 0), true;
  if (alt && key == Qt::Key_PageDown) return ScrollBy(pane, pageWidth, 0), true;
  if (key == Qt::Key_PageUp) return ScrollBy(pane, 0, -pageHeight), true;
  if (key == Qt::Key_PageDown) return ScrollBy(pane, 0, pageHeight), true;
  return false;
}

// ---- commands ----

bool CCirView::HandleCommand(int id) {
  using namespace cirview;
  if (TextCommand(id)) return true;
  if (HandleGraphicObjectCommand(id)) return true;
  switch (id) {
    case kZoomIn: Zoom(true); return true;
    case kZoomOut: Zoom(false); return true;
    case kSplitHorizontal: case kSplitVertical: case kRemoveSplits: Split(id); return true;
    case kToggleDrawingText: ToggleDrawingText(); return true;
    case kPreviousPage: StepPage(false); return true;
    case kNextPage: StepPage(true); return true;
    case kScrollHome: ScrollHome(); return true;
    case kScrollEnd: ScrollEnd(); return true;
    case kAddPage: AddPage(doc_, static_cast<int>(doc_.circuit.pages.size()), kPageSchematic, nullptr, true); return true;
    case kDeletePage: RunDeletePagesDialog(*this); return true;
    case kRenameComponents: RunRenameComponentsDialog(*this); return true;
    case kRenameDefines: RenameDefines(doc_); return true;
    case kProperties:
      if (RunCircuitPropertiesSheet(this, doc_)) Repaint();
      else area_->update();
      return true;
    case cirview::kModeSelect: case cirview::kModeComponent: case kModeWire: case kModeDiagonalWire: SetMode(id); return true;
    case kRotate: case kFlipX: case kFlipY: RotateOrFlip(id); return true;
    case kMakeMacroCommand:
      if (CommandEnabled(id) == 1 && RunMakeMacroCommand(*this)) Repaint();
      return true;
    case kChangeAttributesCommand:
      if (CommandEnabled(id) == 1) RunChangeAttributeDialog(this, doc_);
      return true;
    case kApplyDisplayAttributesCommand:
      if (CommandEnabled(id) == 1)
        for (CircuitElement& e : doc_.circuit.elements)
          if (e.style.flags & kStyleSelected) {
            if (RunApplyDisplayDialog(this, doc_, e)) Repaint();
            break;
          }
      return true;
    case kGoToFlag:
      if (GridTextRecord* flag = RunGoToFlagDialog(*this)) GoToFlag(ActivePane(), *flag);
      return true;
    case kShowAllPaths:
      if (CommandEnabled(id) && RunHooksOfSchematics().showPaths) RunHooksOfSchematics().showPaths(*this, nullptr, nullptr);
      return true;
    case kSchematicFindDialog:
    case kSchematicRepeatFind:
    case kSchematicRepeatFindAlso:
      if (!PaneShowsSchematic(ActivePane())) return false;
      FindInSchematic(*this, id == kSchematicFindDialog);
      return true;
    case kValueStepUpCommand: case kValueStepDownCommand: StepValues(*this, id == kValueStepUpCommand); return true;
    default:
      if (HandleViewOptionCommand(*this, id)) return true;
      if (const auto& display = RunHooksOfSchematics().valueDisplay; display && display(doc_, id, 0) >= 0) {
        display(doc_, id, 2);
        Repaint();
        return true;
      }
      if (id >= kFlagMenuFirst && id < kFlagMenuFirst + kFlagMenuLimit) {
        const std::vector<GridTextRecord*> flags = FlagTexts(doc_);
        const int n = id - kFlagMenuFirst;
        if (n < static_cast<int>(flags.size())) GoToFlag(flagMenuPane_ >= 0 ? flagMenuPane_ : ActivePane(), *flags[n]);
        return true;
      }
      return false;
  }
}

void CCirView::ShowSearchHit(const SchematicSearchHit& hit) {
  if (hit.found) {
    ShowPageInPane(ActivePane(), hit.page);
    CenterOnPoint(ActivePane(), {hit.x, hit.y});
  }
  Repaint();
}

void CCirView::GoToFlag(int pane, const GridTextRecord& flag) {
  ShowPageInPane(pane, flag.page);
  CenterOnPoint(pane, {flag.x, flag.y});
}

void CCirView::ShowFlagMenu(QMenu& menu) {
  menu.clear();
  const std::vector<GridTextRecord*> flags = FlagTexts(doc_);
  flagMenuPane_ = ActivePane();
  const std::vector<std::vector<int>> columns = FlagMenuColumns(static_cast<int>(flags.size()));
  for (const std::vector<int>& column : columns) {
    if (&column != &columns.front()) menu.addSeparator();
    for (int n : column) {
      QAction* action = menu.addAction(QString::fromStdString(flags[static_cast<std::size_t>(n)]->text));
      action->setData(cirview::kFlagMenuFirst + n);
    }
  }
}

int CCirView::CommandEnabled(int id) const {
  using namespace cirview;
  const int pane = ActivePane();
  const bool text = !PaneShowsSchematic(pane);
  if (const int state = TextCommandEnabled(id); state != kNotTextCommand) return state;
  if (const int state = GraphicObjectCommandState(id); state >= 0) return state;
  switch (id) {
    case kProperties: return 1;  // the drawing's Circuit Properties, also while a run is on
    case kZoomIn: return text || CanZoomIn(PaneZoom(pane)) ? 1 : 0;
    case kZoomOut: return text || CanZoomOut(PaneZoom(pane)) ? 1 : 0;
    case kRemoveSplits: return doc_.splitterXs != 0 || doc_.splitterYs != 0 ? 1 : 0;
    case kSplitHorizontal: case kSplitVertical: case kToggleDrawingText: case kPreviousPage: case kNextPage:
    case kScrollHome: case kScrollEnd: return 1;
    case kAddPage: case kRenameComponents: case kRenameDefines:
      return CurrentAnalysis().g_analysisKind == kNoAnalysis ? 1 : 0;
    case kDeletePage: return CurrentAnalysis().g_analysisKind == kNoAnalysis && !DeletablePages(doc_).empty() ? 1 : 0;
    case kGoToFlag: return !FlagTexts(doc_).empty() ? 1 : 0;
    case kSchematicFindDialog: case kSchematicRepeatFind: case kSchematicRepeatFindAlso: return text ? 0 : 1;
    case kShowAllPaths: return CurrentAnalysis().g_analysisKind == kNoAnalysis && RunHooksOfSchematics().showPaths ? 1 : 0;
    case cirview::kModeSelect: return 1;
    case cirview::kModeComponent: case kModeWire: case kModeDiagonalWire: return CurrentAnalysis().g_analysisKind == kNoAnalysis ? 1 : 0;
    case kRotate: case kFlipX: case kFlipY: {
      // With a box region: something selected; without: exactly one element.
      if (text || CurrentAnalysis().g_analysisKind != kNoAnalysis) return 0;
      if (doc_.box.left >= 0) return CountSelected(doc_.circuit, kSelectElements | kSelectGridTexts, nullptr) > 0 ? 1 : 0;
      return CountSelected(doc_.circuit, kSelectElements, nullptr) == 1 ? 1 : 0;
    }
    case kChangeAttributesCommand: return !text && CurrentAnalysis().g_analysisKind == kNoAnalysis ? 1 : 0;
    case kApplyDisplayAttributesCommand:
      return !text && CurrentAnalysis().g_analysisKind == kNoAnalysis &&
                     CountSelected(doc_.circuit, kSelectElements, nullptr) == 1 ? 1 : 0;
    case kMakeMacroCommand:
      return !text && CurrentAnalysis().g_analysisKind == kNoAnalysis && doc_.box.left >= 0 &&
                     CountSelected(doc_.circuit, kSelectElements | kSelectGridTexts, nullptr) > 0 ? 1 : 0;
    case kEditCut: case kEditCopy: case kEditClear:
      return !text && CurrentAnalysis().g_analysisKind == kNoAnalysis &&
                     CountSelected(doc_.circuit, kSelectElements | kSelectGridTexts, nullptr) > 0 ? 1 : 0;
    case kEditPaste: return !text && CurrentAnalysis().g_analysisKind == kNoAnalysis && !ClipboardEmpty() ? 1 : 0;
    case kEditSelectAll: return !text && CurrentAnalysis().g_analysisKind == kNoAnalysis ? 1 : 0;
    default:
      if (const int state = ViewOptionCommandEnabled(*this, id); state >= 0) return state;
      if (const auto& display = RunHooksOfSchematics().valueDisplay) return display(doc_, id, 0);
      return -1;
  }
}

// ---- the link from the engine ----

void InstallSchematicWindowLink(bool install) {
  if (!install) {
    SchematicViewLinkTable().update = nullptr;
    return;
  }
  SchematicViewLinkTable().update = [](CCirDoc& document, int flags, int page) {
    CCirView* view = SchematicViewOf(&document);
    if (!view) return;
    view->UpdateView(flags);
    if (page >= 0) view->EnsurePageTabVisible(view->ActivePane(), page);
  };
}

}  // namespace qv
