/*
 * Draws the page tabs of one pane and turns mouse input on them into page switches, scrolling,
 * width changes, page moves and the add, delete and rename commands. Painting and hit testing both
 * work from State(), a snapshot built anew from the document and the widget's size, so what is
 * drawn and what is hit agree. A press records whether the grip, an arrow or a tab was hit, moves
 * act on that record, and the release completes the gesture and clears it. The scroll position is
 * kept in the document's pane, not in the widget.
 */
#include "editor/ui/page_tab_bar.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "editor/page_operations.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_table.h"
#include "platform/shared_cursors.h"
#include "platform/small_dialogs.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

// These values travel as the data of the menu actions and come back in the switch of
// OpenContextMenu.
constexpr int kAddSchematicPage = 12200;
constexpr int kAddTextPage = 12201;
constexpr int kAddInfoPage = 12202;
constexpr int kDeletePage = 12208;
constexpr int kRenamePage = 12209;

QColor Row(int index) { return ColorTable::Get().Color(index); }

}  // namespace

CPageTabBar::CPageTabBar(CCirView& view, int pane) : QWidget(view.Area()), view_(view), pane_(pane) {
  setObjectName(QString("PageTabs%1").arg(pane));
  setProperty("qvControlId", 12363 + pane);
  // Without tracking, moves arrive only while a button is held, and the pointer could not change
  // when it passes over the grip.
  setMouseTracking(true);
  // Qt then skips erasing the background, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont CPageTabBar::TabFont(bool bold) const {
  QFont font = ProgramFont("Arial");
  // The font follows the bar's height: 16 pixels give a font of 11, and 6 is the smallest.
  font.setPixelSize(std::max(6, height() - 2 - 3));
  font.setBold(bold);
  return font;
}

TabBarState CPageTabBar::State() const {
  const CCirDoc& d = view_.Doc();
  TabBarState s;
  s.width = width();
  s.height = height() > 0 ? height() : 16;
  // Each name is measured in bold, the wider face used for the active tab, so tabs do not shift
  // when another page becomes active.
  const QFontMetrics bold(TabFont(true));
  for (const CircuitPage& page : d.circuit.pages) s.textWidths.push_back(bold.horizontalAdvance(QString::fromStdString(page.name)) + 2);
  // The stored position can lie past the end after pages were removed: with 5 pages, 7 becomes 4.
  // With no pages it is 0.
  s.firstVisible = std::clamp(d.panes[pane_].firstTab, 0, std::max(0, static_cast<int>(s.textWidths.size()) - 1));
  s.activePage = d.panes[pane_].page;
  return s;
}

int CPageTabBar::FittedWidth() const {
  TabBarState s = State();
  // The bar is as high as a scroll bar.
  s.height = view_.Panes().scrollBar > 0 ? view_.Panes().scrollBar : 16;
  return NeededTabBarWidth(s);
}

int CPageTabBar::FirstVisibleShowing(int page) const { return qv::FirstVisibleShowing(State(), page); }

void CPageTabBar::paintEvent(QPaintEvent*) {
  const CCirDoc& d = view_.Doc();
  const TabBarState s = State();
  const int H = height(), W = width();
  QPainter p(this);
  p.fillRect(rect(), Row(69));
  p.setPen(Row(0));
  p.drawLine(0, H - 1, W - 1, H - 1);
  // The four arrow buttons.
  for (int k = 0; k < 4; ++k) {
    const GridRect b = TabArrowButton(H, k);
    const QRect r(b.left, b.top, b.right - b.left, b.bottom - b.top);
    // pressedArrow_ counts from 1, and 0 means that no arrow is held. The button looks sunken only
    // while the pointer is still over it.
    const bool down = arrowDown_ && pressedArrow_ == k + 1;
    p.fillRect(r, Row(69));
    p.setPen(Row(68));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (down) {
      p.setPen(Row(70));
      p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
      p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    } else {
      p.setPen(Row(71));
      p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
      p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
      p.setPen(Row(70));
      p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
      p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
    // The arrow: vertical lines from base to tip, each two shorter and one lower.
    const int height = ((H + 1) / 2) * 2 - 9;
    const bool left = k < 2;
    const int shift = down ? 1 : 0;
    const int cx = r.left() + r.width() / 2 + shift, cy = r.top() + r.height() / 2 + shift;
    // With H = 16 the height is 7, which gives four columns of 7, 5, 3 and 1 pixels, the last
    // being the tip.
    const int columns = std::max(1, (height + 1) / 2);
    const int baseX = left ? cx + columns / 2 : cx - columns / 2;
    p.setPen(Row(67));
    for (int i = 0; i < columns; ++i) {
      const int x = left ? baseX - i : baseX + i;
      const int half = std::max(0, height / 2 - i);
      p.drawLine(x, cy - half, x, cy + half);
    }
    // The outer two buttons jump to the first or last position; the bar beyond the tip tells them
    // from the single-step ones.
    if (k == 0 || k == 3) {
      const int bar = left ? baseX - columns - 1 : baseX + columns + 1;
      p.drawLine(bar, cy - height / 2, bar, cy + height / 2);
    }
  }
  // The grip at the right end.
  p.setPen(Row(0));
  // The grip takes the last five pixels. The mouse handlers test the same strip with width() - 5,
  // so the two must change together.
  p.drawLine(W - 5, 0, W - 5, H - 1);
  p.drawLine(W - 5, 0, W - 1, 0);
  const int gripColors[4] = {71, 69, 70, 68};
  for (int i = 0; i < 4; ++i) {
    p.setPen(Row(gripColors[i]));
    p.drawLine(W - 4 + i, i == 3 ? 0 : 1, W - 4 + i, H - 1);
  }
  // The tabs, inactive ones first, the pane's page on top.
  const int strip = TabStripStart(H);
  // Keeps tabs that are only partly in view from painting over the arrows or the grip.
  p.setClipRect(QRect(strip, 0, W - 5 - strip, H));
  p.setRenderHint(QPainter::Antialiasing, false);
  const int h = H - 2, dd = h / 2;
  const std::vector<PlacedTab> tabs = LayoutTabs(s);
  const PlacedTab* active = nullptr;
  auto drawTab = [&](const PlacedTab& t, bool isActive) {
    // The tab hangs from the top edge and narrows downwards. With H = 16, h is 14 and dd is 7; a
    // text width of 40 then spans x to x + 54 at the top and x + 7 to x + 47 at the bottom.
    const QPoint polygon[4] = {QPoint(t.x, 0), QPoint(t.x + dd, h), QPoint(t.x + dd + t.textWidth, h),
                               QPoint(t.x + t.textWidth + h, 0)};
    const CircuitPage& page = d.circuit.pages[static_cast<std::size_t>(t.page)];
    int fill = 69;
    // The active tab takes the background colour of its page, so tab and page look like one sheet.
    if (isActive) fill = page.type == kPageSchematic ? d.styles.backgroundColor : d.styles.textBackgroundColor;
    p.setPen(Qt::NoPen);
    p.setBrush(Row(fill));
    p.drawPolygon(polygon, 4);
    p.setPen(Row(0));
    p.drawLine(t.x, 0, t.x + dd + 1, H - 1);
    p.setPen(Row(70));
    p.drawLine(t.x + dd, h, t.x + dd + t.textWidth, h);
    if (!isActive) p.drawLine(t.x + dd + t.textWidth - 1, h - 1, t.x + t.textWidth + h - 1, 0);
    p.setPen(Row(0));
    p.drawLine(t.x + dd + t.textWidth, h, t.x + t.textWidth + h, 0);
    int textColor = 67;
    // Compares the colours themselves, not the indexes, as two entries may hold the same colour.
    // If the usual text colour would vanish in the fill, entry 0 is used, and entry 15 if that
    // vanishes too.
    if (Row(textColor) == Row(fill)) textColor = Row(0) == Row(fill) ? 15 : 0;
    p.setPen(Row(textColor));
    p.setFont(TabFont(isActive));
    // Centred between the slants.
    p.drawText(QRect(t.x, 0, t.textWidth + h, h), Qt::AlignCenter, QString::fromStdString(page.name));
  };
  for (const PlacedTab& t : tabs) {
    if (t.page == s.activePage) {
      active = &t;
      continue;
    }
    drawTab(t, false);
  }
  p.setPen(Row(0));
  if (active) {
    drawTab(*active, true);
    p.setPen(Row(0));
    // The line along the top is left open over the active tab. When that tab is not among the
    // placed ones, the line runs through unbroken.
    p.drawLine(strip, 0, active->x, 0);
    p.drawLine(active->x + active->textWidth + h, 0, W, 0);
  } else {
    p.drawLine(strip, 0, W, 0);
  }
  // Where a dragged tab would land.
  if (dropTarget_ >= 0) {
    int x = -1;
    for (const PlacedTab& t : tabs)
      if (t.page == dropTarget_) x = t.x + 2;
    // A target equal to the page count matches no tab, so the mark goes behind the last placed
    // one.
    if (x < 0 && !tabs.empty()) x = tabs.back().x + TabAdvance(H, tabs.back().textWidth) + 7;
    if (x >= 0) p.fillRect(QRect(x, 0, 4, 4), Row(0));
  }
}

// k counts from 1: first, one back, one forward, last. Only the stored position changes here; the
// repaint is left to the caller.
void CPageTabBar::PressArrow(int k) {
  CCirDoc& d = view_.Doc();
  const TabBarState s = State();
  const int last = LastScrollPosition(s);
  int& first = d.panes[pane_].firstTab;
  switch (k) {
    case 1: first = 0; break;
    case 2: first = std::max(0, first - 1); break;
    case 3: first = first + 1; break;
    default: first = last; break;
  }
  // Stops a step forward at the last scroll position, and also corrects a stored value that was
  // already beyond it.
  first = std::clamp(first, 0, last);
}

void CPageTabBar::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Comes before the hit tests, so a press on the grip or an arrow also makes this pane the active
  // one.
  view_.SetActivePane(pane_);
  pressedPage_ = -1;
  const TabBarState s = State();
  if (at.x() >= width() - 5) {
    gripDrag_ = true;
    gripX_ = at.x();
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const GridRect b = TabArrowButton(height(), k);
    if (at.x() >= b.left && at.x() < b.right) {
      pressedArrow_ = k + 1;
      arrowDown_ = true;
      update();
      return;
    }
  }
  bool cut = false;
  const int page = HitTestTab(s, {at.x(), at.y()}, false, &cut);
  if (page >= 0) {
    pressedPage_ = page;
    // A tab cut off at the edge, or lying before the first visible one, is scrolled fully into
    // view.
    if (cut || page < s.firstVisible) view_.EnsurePageTabVisible(pane_, page);
    if (view_.Doc().panes[pane_].page != page) view_.ShowPageInPane(pane_, page);
    // A left press on a tab may still become a drag, which mouseMoveEvent follows.
    if (event->button() == Qt::LeftButton) return;
  }
  // On a tab only the right button opens the menu; on the empty strip any button does.
  if (event->button() == Qt::RightButton || page < 0) OpenContextMenu(at, page);
}

void CPageTabBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (at.x() >= width() - 5) SetSizeWECursor(this);
  else SetArrowCursor(this);
  if (gripDrag_) {
    // Adds only the distance since the previous move, which is why gripX_ is brought up to date
    // each time.
    const int width = view_.TabBarWidth(pane_) + at.x() - gripX_;
    gripX_ = at.x();
    view_.SetTabBarWidth(pane_, width);
    return;
  }
  if (pressedArrow_) {
    const GridRect b = TabArrowButton(height(), pressedArrow_ - 1);
    // An arrow pops up when the pointer leaves it and sinks again on return; releasing outside it
    // does nothing.
    const bool over = at.x() >= b.left && at.x() < b.right && at.y() >= 0 && at.y() < height();
    if (over != arrowDown_) {
      arrowDown_ = over;
      update();
    }
    return;
  }
  if (pressedPage_ >= 0 && (event->buttons() & Qt::LeftButton)) {
    const TabBarState s = State();
    // When the pointer strays above or below the bar, a height of 2 is used instead, so the drag
    // still aims by its x position.
    const QPoint probe(at.x(), std::clamp(at.y(), 0, height() - 1) == at.y() ? at.y() : 2);
    int target = HitTestTab(s, {probe.x(), probe.y()}, true);
    // With no tab under the pointer, the target is the front when it is at or left of the strip's
    // start, and otherwise the page count, meaning after the last page.
    if (target < 0) target = probe.x() <= TabStripStart(height()) ? 0 : static_cast<int>(s.textWidths.size());
    // Dropping a tab on itself is no move, so no mark is shown.
    if (target == pressedPage_) target = -1;
    if (target != dropTarget_) {
      dropTarget_ = target;
      update();
    }
  }
}

void CPageTabBar::mouseReleaseEvent(QMouseEvent*) {
  if (gripDrag_) {
    gripDrag_ = false;
    CCirDoc& d = view_.Doc();
    // The first visible tab moves left while the tabs from it to the last still fit.
    TabBarState s = State();
    while (s.firstVisible > 0) {
      TabBarState probe = s;
      --probe.firstVisible;
      const std::vector<PlacedTab> tabs = LayoutTabs(probe);
      // One step further left is kept only while the last placed tab is still the last page and is
      // not cut off; otherwise the position before it stands.
      if (tabs.empty() || tabs.back().page != static_cast<int>(s.textWidths.size()) - 1 || tabs.back().cutOff) break;
      s = probe;
    }
    d.panes[pane_].firstTab = s.firstVisible;
    view_.EnsurePageTabVisible(pane_, d.panes[pane_].page);
    update();
  }
  if (pressedArrow_) {
    // Arrows act on release, so a press can be taken back by moving off the button.
    if (arrowDown_) PressArrow(pressedArrow_);
    pressedArrow_ = 0;
    arrowDown_ = false;
    update();
  }
  // A plain click leaves dropTarget_ at -1 and moves nothing. The move has to come before both
  // fields are reset below.
  if (pressedPage_ >= 0 && dropTarget_ >= 0) MovePage(view_.Doc(), pressedPage_, dropTarget_);
  pressedPage_ = -1;
  if (dropTarget_ >= 0) {
    dropTarget_ = -1;
    update();
  }
}

void CPageTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int page = HitTestTab(State(), {at.x(), at.y()}, false);
  // A double click on the tab of an Info page does nothing.
  if (page >= 0 && view_.Doc().circuit.pages[static_cast<std::size_t>(page)].type != kPageInfo) RenamePageOfTab(page);
}

void CPageTabBar::OpenContextMenu(QPoint at, int page) {
  CCirDoc& d = view_.Doc();
  // Pages cannot be added, deleted or renamed from here while an analysis is active.
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  const TabBarState s = State();
  QMenu menu(this);
  // From a tab, a new page goes to the end; from the empty strip, it goes to the position that
  // matches the pointer's x.
  const int insertAt = page >= 0 ? static_cast<int>(d.circuit.pages.size()) : InsertionIndexAt(s, at.x());
  menu.addAction("Add Schematic Page")->setData(kAddSchematicPage);
  menu.addAction("Add Text Page")->setData(kAddTextPage);
  bool hasInfo = false;
  for (const CircuitPage& p : d.circuit.pages) hasInfo |= p.type == kPageInfo;
  // The entry is offered only while the circuit has no Info page, so this menu cannot add a second
  // one.
  if (!hasInfo) menu.addAction("Add Info Page")->setData(kAddInfoPage);
  if (page >= 0) {
    menu.addSeparator();
    const int type = d.circuit.pages[static_cast<std::size_t>(page)].type;
    // The last schematic page and the last text page get no Delete entry, so this menu leaves at
    // least one of each kind that exists.
    const bool onlyOfKind = (type == kPageSchematic && CountSchematicPages(d) == 1) ||
                            (type == kPageText && CountTextPages(d) == 1);
    if (!onlyOfKind)
      menu.addAction(QString("Delete '%1'").arg(QString::fromStdString(d.circuit.pages[static_cast<std::size_t>(page)].name)))
          ->setData(kDeletePage);
    menu.addAction("Rename...")->setData(kRenamePage);
  }
  QAction* chosen = menu.exec(mapToGlobal(at + QPoint(4, -5)));
  // The menu was dismissed without a choice.
  if (!chosen) return;
  switch (chosen->data().toInt()) {
    case kAddSchematicPage: AddPageAt(kPageSchematic, insertAt); break;
    case kAddTextPage: AddPageAt(kPageText, insertAt); break;
    case kAddInfoPage: AddPageAt(kPageInfo, insertAt); break;
    case kDeletePage: DeletePageOfTab(page); break;
    case kRenamePage: RenamePageOfTab(page); break;
    default: break;
  }
}

void CPageTabBar::AddPageAt(int type, int index) {
  // AddPage is given the document but no pane, so this pane is made the active one first.
  view_.SetActivePane(pane_);
  AddPage(view_.Doc(), index, type, nullptr, true);
}

void CPageTabBar::DeletePageOfTab(int page) {
  CCirDoc& d = view_.Doc();
  // The undo step has to be saved while the page still exists. If DeletePage then refuses, the
  // step is discarded, so Undo does not offer a deletion that never happened.
  d.SaveUndo("Delete Page");
  if (DeletePage(d, page)) AfterPageDeleted(d);
  else d.DiscardUndoStep(false);
}

void CPageTabBar::RenamePageOfTab(int page) {
  CCirDoc& d = view_.Doc();
  if (page < 0 || page >= static_cast<int>(d.circuit.pages.size())) return;
  TextPromptRequest request;
  request.text = d.circuit.pages[static_cast<std::size_t>(page)].name;
  request.caption = "Rename Page";
  request.flags = kPromptCaption;
  request.textLimit = static_cast<int>(kPageNameLimit) + 1;
  request.owner = this;
  request.templateId = 12209;
  // Any result but 1 leaves the name as it was.
  if (request.Run() != 1) return;
  RenamePage(d, page, request.text);
  // Tab widths come from the names, so the whole bar is laid out again with the new one.
  update();
}

}  // namespace qv
