/*
 * Draws one document's plots and takes the mouse, key and menu input for them. A backing image
 * holds the finished drawing; paintEvent copies it and paints the overlay and drag frames on top,
 * so a change seen only in the overlay needs update() while a change of scales or curves must set
 * dirty_. In a run the hooks come as started, branch started, a call per point, branch ended, run
 * ended: points become pending pieces that the next paint moves into the image. Keys and the wheel
 * go through Command, which refuses what IsCommandEnabled does not allow. Mouse drags share drag_,
 * dragStart_, dragLast_ and dragPanel_ from press to release.
 */
#include "plot/ui/g2d_view.h"

#include "platform/shared_cursors.h"
#include "plot/ui/plot_properties_sheet.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/color_table.h"
#include "core/digital_text.h"
#include "core/number_text.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "platform/main_frame.h"
#include "core/run_keyboard.h"
#include "expr/run_data.h"
#include "plot/plot_labels.h"
#include "plot/plot_layout.h"
#include "circuit/circuit_file.h"
#include "circuit/object_style_words.h"
#include "plot/plot_object_edit.h"
#include "plot/plot_objects.h"
#include "plot/probe_commands.h"
#include "plot/run_state.h"
#include "plot/ui/analysis_window.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_dialogs.h"
#include "plot/run_fault_flags.h"
#include "plot/ui/thumbnail_window.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

using namespace plotcmd;

// Points that arrive faster than this gather in the pending lists and are drawn together, which
// keeps the painting to about 20 times a second (1000 / 50).
constexpr int kLivePaintInterval = 50;  // milliseconds between live repaints
// ShowRunStopped takes the first for the kinds that have a sweep variable to report and the second
// for the others.
constexpr MessageId kMsgRunStoppedAt = 14904, kMsgRunStopped = 14905;

// Charts have a circle instead of a plot rectangle, and a pixel there depends on x and y together,
// so hit tests, cursors and live drawing treat them apart from the other plots.
bool IsChart(const PlotPanel& p) { return p.plotType == kPlotPolar || p.plotType == kPlotSmith; }

// The main frame's cursor options (shared by every plot window).
struct FrameCursorFlags {
  bool keepSameBranch = false;
  // Reaches the cursor moves as allPlotGroups; the command is offered only when the document has
  // more than one plot group.
  bool alignCursors = false;
  bool highlightBranches = false;
};
// One static set behind a reference: a switch changed in one window holds for the others too,
// which show it at their next paint.
FrameCursorFlags& CursorFlags() {
  static FrameCursorFlags flags;
  return flags;
}

// The option word of the document's limits for the analysis in hand, else for the kind of the
// window. With analysisKind -1 and windowAnalysisKind 1 it is entry 1; with both at -1 the clamp
// gives entry 0. The result is a reference, so a change made through it is kept in the limits.
int& ViewWord(CG2DDoc& doc) {
  const int kind = std::clamp(doc.analysisKind >= 0 ? doc.analysisKind : doc.windowAnalysisKind, 0, kLimitsKindCount - 1);
  return doc.limits.kinds[static_cast<std::size_t>(kind)].optionFlags;
}

// The curve whose name (under its plot) is at the point, -1 when none.
int LegendPanelAt(const CG2DDoc& doc, QPoint point) {
  // A height of 0 would make every legend rectangle empty, and no name could be hit.
  const int lineHeight = std::max(doc.lineHeight, 1);
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const PlotPanel& p = doc.Panel(i);
    if (p.Skipped() || !p.layout.laidOut) continue;
    const QRect legend(p.layout.legendX, p.layout.legendY, p.layout.axisTitleWidth[kAxisY], lineHeight);
    if (legend.contains(point)) return i;
  }
  return -1;
}

}  // namespace

CG2DView::CG2DView(CG2DDoc& document) : CMDIView(document), doc_(&document) {
  // Without tracking Qt sends move events only while a button is down; the mouse readout and the
  // polygon point that follows the mouse need them at other times too.
  setMouseTracking(true);
  setMinimumSize(200, 150);
  // Each delayed repaint is asked for once; RequestLiveUpdate starts the timer again when more
  // pieces come.
  liveTimer_.setSingleShot(true);
  QObject::connect(&liveTimer_, &QTimer::timeout, this, [this] { UpdateLiveArea(); });
  // Gives the first RequestLiveUpdate a time to count from, even when nothing has been painted
  // yet.
  sincePaint_.start();
}

CG2DView::~CG2DView() = default;

// The mode is kept with the document's window and not in the view; 0 means that none was chosen
// and reads as Select.
int CG2DView::Mode() const {
  const int mode = DocumentWindowOf(*doc_).modeId;
  return mode == 0 ? kSelectMode : mode;
}

bool CG2DView::CursorMode() const { return Mode() == kCursorMode; }

// Ends a polygon being built before the mode changes. Cursor mode is refused without a message
// while the first curve has no points, so a caller that needs it must ask CursorMode() afterwards,
// as ApplyCursor does.
void CG2DView::SetMode(int modeId) {
  FinishPoly();
  if (modeId == kCursorMode && !(doc_->PanelCount() == 0 || doc_->Panel(0).lastPoint >= 0)) return;
  // Taken before the base class sets the mode, because CursorMode() reads the mode in force.
  const bool changed = (modeId == kCursorMode) != CursorMode();
  CMDIView::SetMode(modeId);
  if (changed) {
    dirty_ = true;  // the legend lays out per line in Cursor mode
    update();
  }
}

// A paused run does not count as busy: editing and the cursor commands work during a pause.
bool CG2DView::Busy() const { return PlotRun().g_runActive && !PlotRun().g_runPaused; }

// During a run: the zoom box of Scale mode and the cursors of Cursor mode.
bool CG2DView::LiveInteraction() const {
  return doc_->HasPlotData() && (Mode() == kScaleMode || CursorMode()) && !doc_->probeState;
}

// A range the user chose while the run draws stays: no automatic scaling of the rest of
// the run (nor at its end) takes it back.
void CG2DView::KeepUserScalesForTheRun() {
  // With both flags set AutoScaleDuringRun returns at once; the fixed scale mode on both axes of
  // every curve covers the scaling done elsewhere.
  scaledAtQuarter_ = scaledAtHalf_ = true;
  for (int i = 0; i < doc_->PanelCount(); ++i)
    for (int axis = kAxisX; axis <= kAxisY; ++axis) doc_->Panel(i).scaleMode[axis] = kScaleFixed;
}

// Built afresh for each cursor move, so a switch changed in any window takes effect at the next
// move.
CursorOptions CG2DView::Options() const {
  CursorOptions o;
  o.keepSameBranch = CursorFlags().keepSameBranch;
  o.allPlotGroups = CursorFlags().alignCursors;
  o.minorLogGrids = (ViewWord(*doc_) & kViewMinorLog) != 0;
  return o;
}

PlotPaintOptions CG2DView::PaintOptions() const {
  PlotPaintOptions o;
  // The window in its own pixels. The object functions get this same rectangle, so hits and new
  // objects agree with what was painted.
  o.drawRect = RectValue{0, 0, width(), height()};
  o.cursorMode = CursorMode();
  o.runActive = PlotRun().g_runActive != 0;
  o.printValues = doc_->printValues != 0;
  o.highlightCursorBranches = CursorFlags().highlightBranches;
  return o;
}

void CG2DView::RebuildImage() {
  // At least 1 by 1, since a QImage without a size is null and cannot be painted on.
  backing_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  QPainter painter(&backing_);
  PlotPainter plot(*doc_, caches_, PaintOptions());
  // Finds the positions that DrawAll, the hit tests and the live pieces use, so it has to come
  // first.
  plot.Layout();
  plot.DrawAll(painter);
  painter.end();
  dirty_ = false;
  // The new image already shows the stored points. Pieces still waiting would be drawn twice, and
  // at pixels of the old scales, so the live curves start again from the last stored point.
  if (PlotRun().g_runActive) ResetLiveCurves();
}

// For changes that alter the image itself, such as scales, curves or objects. Cursor moves and
// readouts get by with update(), which leaves the image as it is.
void CG2DView::Redraw() {
  dirty_ = true;
  update();
  if (ThumbnailWindow* thumb = OpenThumbnail()) thumb->Refresh();
}

// The same layers as paintEvent, but without the zoom box and the rubber band of a drag in
// progress.
QImage CG2DView::Picture() {
  if (dirty_ || backing_.size() != size()) RebuildImage();
  DrawLivePieces();
  // A copy, so that the overlay painted next does not stay in the backing image. The live pieces
  // went into the image itself and will show in the window as well.
  QImage picture = backing_.copy();
  QPainter painter(&picture);
  PlotPainter plot(*doc_, caches_, PaintOptions());
  plot.DrawOverlay(painter);
  DrawEditOverlay(painter);
  return picture;
}

void CG2DView::paintEvent(QPaintEvent* event) {
  // Comes before the live pieces: a rebuild in a run drops the waiting ones, which would otherwise
  // be drawn over an image that has them.
  if (dirty_ || backing_.size() != size()) RebuildImage();
  DrawLivePieces();
  QPainter painter(this);
  painter.drawImage(event->rect(), backing_, event->rect());
  PlotPainter plot(*doc_, caches_, PaintOptions());
  plot.DrawOverlay(painter);
  if (drag_ == Drag::Zoom) {
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(dragStart_, dragLast_).normalized());
  }
  if (drag_ == Drag::NewObject) DrawRubberBand(painter);
  DrawEditOverlay(painter);
  // From here on RequestLiveUpdate may ask again, with an empty changed area and the interval
  // counted from this paint.
  updateRequested_ = false;
  liveDirty_ = QRect();
  sincePaint_.restart();
}

void CG2DView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  // Only marked here; the paint that follows a resize does the new layout, once, at the final
  // size.
  dirty_ = true;
}

// ---- Live plotting

void CG2DView::ResetLiveCurves() {
  // Puts each live curve at the last stored point of the newest branch, so that the next piece
  // joins what the image shows. It reads the pixel layout, which must be current.
  const int panels = doc_->PanelCount();
  live_.assign(static_cast<std::size_t>(panels), LiveCurve{});
  // -1 stands for no state yet: the first digital point is then only remembered and draws nothing.
  lastState_.assign(static_cast<std::size_t>(panels), -1);
  lastStateX_.assign(static_cast<std::size_t>(panels), 0);
  digitalPending_.clear();
  const int branch = doc_->BranchCount() - 1;
  for (int i = 0; i < panels; ++i) {
    const PlotPanel& p = doc_->Panel(i);
    LiveCurve& l = live_[static_cast<std::size_t>(i)];
    l.branch = branch;
    const int start = doc_->BranchStart(p, branch);
    // A last point before the start of the branch belongs to the branch before it. With a start of
    // 100 and a last point of 99 the curve stays unstarted; else a line would join the two
    // branches.
    if (branch < 0 || p.lastPoint < 0 || start < 0 || p.lastPoint < start || !p.layout.laidOut) continue;
    const double x = doc_->PointValue(p.xColumn, p.lastPoint), y = doc_->PointValue(p.yColumn, p.lastPoint);
    if (p.digital) {
      // A digital curve continues from its state and the x pixel, since its pieces are drawn from
      // one state change to the next.
      lastState_[static_cast<std::size_t>(i)] = MapPlotValue(p, kAxisY, y);
      lastStateX_[static_cast<std::size_t>(i)] = MapValue(p, kAxisX, x, 0);
    } else {
      l.lastDrawn = PixelPoint{MapValue(p, kAxisX, x, 0), MapValue(p, kAxisY, y, 0)};
      l.started = true;
    }
  }
}

// Lets one request stand at a time; the paint clears the mark. Pieces that come 20 ms after the
// last paint wait another 30 ms on the timer, and after 50 ms or more they are shown without
// waiting.
void CG2DView::RequestLiveUpdate() {
  if (updateRequested_) return;
  updateRequested_ = true;
  const qint64 waited = sincePaint_.elapsed();
  // The run's first new piece shows at once; later ones at most every interval.
  if (waited >= kLivePaintInterval || liveDrawings == liveDrawingsAtStart_) UpdateLiveArea();
  else if (!liveTimer_.isActive()) liveTimer_.start(static_cast<int>(kLivePaintInterval - waited));
}

// The margin of 2 pixels leaves room for the width of the line around its end points. An empty
// area, as after a new branch title, repaints the whole window.
void CG2DView::UpdateLiveArea() {
  // Only where the new pieces are (and the readouts when the values are printed).
  if (liveDirty_.isEmpty() || doc_->printValues || CursorMode()) update();
  else update(liveDirty_.adjusted(-2, -2, 2, 2));
}

// Grows the changed area to take in the pixel: (10, 10) and then (14, 12) give an area 5 wide and
// 3 high.
void CG2DView::AddLiveDirty(int x, int y) {
  const QRect point(x, y, 1, 1);
  liveDirty_ = liveDirty_.isEmpty() ? point : liveDirty_.united(point);
}

// Moves the waiting pieces into the backing image and empties the lists, so that each piece is
// drawn once and later paints only copy it.
void CG2DView::DrawLivePieces() {
  bool any = !digitalPending_.empty();
  for (const LiveCurve& l : live_) any = any || !l.pending.empty();
  if (!any || backing_.isNull()) return;
  // RequestLiveUpdate compares this count with its value at the start of the run to know whether
  // the run has shown anything yet.
  if (PlotRun().g_runActive) ++liveDrawings;
  QPainter painter(&backing_);
  PlotPainter plot(*doc_, caches_, PaintOptions());
  std::vector<PixelPoint> points;
  // Bounded by both lists, as the document's curves are counted apart from the live ones.
  for (std::size_t i = 0; i < live_.size() && static_cast<int>(i) < doc_->PanelCount(); ++i) {
    LiveCurve& l = live_[i];
    if (l.pending.empty()) continue;
    const PlotPanel& p = doc_->Panel(static_cast<int>(i));
    const RectValue& r = p.layout.plot;
    // The right and bottom edges belong to the plot, hence the + 1: 50 to 449 is 400 pixels. The
    // clip is needed because the points are mapped without being limited to the plot.
    painter.setClipRect(QRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1));
    points.clear();
    // Begins with the end of the piece drawn before, or there would be a gap between two paints.
    if (l.started) points.push_back(l.lastDrawn);
    points.insert(points.end(), l.pending.begin(), l.pending.end());
    // The branch can be -1 when the document had none at the reset; the first branch then stands
    // in.
    plot.DrawPolyline(painter, static_cast<int>(i), std::max(l.branch, 0), points);
    l.lastDrawn = l.pending.back();
    l.started = true;
    l.pending.clear();
  }
  // Digital pieces carry their own curve and branch, so pieces of several curves can wait in one
  // list.
  for (const DigitalPiece& d : digitalPending_) {
    if (d.panel >= doc_->PanelCount()) continue;
    const PlotPanel& p = doc_->Panel(d.panel);
    const RectValue& r = p.layout.plot;
    painter.setClipRect(QRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1));
    QPen pen(plot.Color(plot.CurveColor(d.panel, d.branch)), std::max(p.style.lineWidth, 1));
    // A cosmetic pen keeps its width in pixels whatever the painter's transform is.
    pen.setCosmetic(true);
    painter.setPen(pen);
    DrawDigitalSegment(painter, p, d.x1, d.state1, d.x2, d.state2);
  }
  digitalPending_.clear();
}

// Clears what is left of the last run and shows the empty plots before the first point. The result
// is 1 when the run has been aborted by then, else 0.
int CG2DView::OnRunStarted() {
  FinishPoly();
  liveDrawingsAtStart_ = liveDrawings;
  if (frame) ActivateFrame();
  // The base class's version, as the tests and the redraw of this class's SetMode are not needed:
  // the whole window is painted below.
  CMDIView::SetMode(kSelectMode);
  scaledAtQuarter_ = scaledAtHalf_ = false;
  caches_.Clear();
  dirty_ = true;
  live_.clear();
  // repaint() paints before it returns, where update() would wait for the event loop. The layout
  // it makes is what ResetLiveCurves reads next.
  if (isVisible()) repaint();
  ResetLiveCurves();
  return RunAborted() ? 1 : 0;
}

// Breaks the line between two branches: the curves and the digital states start anew, while the
// image keeps the branches drawn so far.
void CG2DView::OnBranchStarted() {
  for (LiveCurve& l : live_) {
    l.Reset();
    l.branch = doc_->BranchCount() - 1;
  }
  std::fill(lastState_.begin(), lastState_.end(), -1);
  // With no image or with a rebuild due, the title comes with the whole drawing.
  if (backing_.isNull() || dirty_) return;
  QPainter painter(&backing_);
  PlotPainter plot(*doc_, caches_, PaintOptions());
  painter.setFont(plot.Font());
  plot.DrawTitle(painter);
  RequestLiveUpdate();
}

void CG2DView::AutoScaleDuringRun() {
  // Only in a run of one branch: rescaled once past a quarter and once past half the run.
  if (doc_->caseControl || doc_->probeState || doc_->BranchCount() != 1 || (scaledAtQuarter_ && scaledAtHalf_)) return;
  // The share of the sweep done so far. A DC sweep may also run downwards, as the signs cancel:
  // from 10 to 0, at 7, it is (7 - 10) / (0 - 10) = 0.3. Kinds without a case here are not
  // rescaled during the run.
  double progress = 0.0;
  const ExprRunVariables& v = RunData().vars;
  if (doc_->analysisKind == kLimitsTransient && v.tmax > v.tmin) progress = (v.time - v.tmin) / (v.tmax - v.tmin);
  else if (doc_->analysisKind == kLimitsDc && v.dcmax != v.dcmin) progress = (v.dcInput1 - v.dcmin) / (v.dcmax - v.dcmin);
  else return;
  bool now = false;
  // Each mark counts once. A step from 0.2 to 0.6 passes both and still scales only one time.
  if (progress > 0.25 && !scaledAtQuarter_) scaledAtQuarter_ = now = true;
  if (progress > 0.5 && !scaledAtHalf_) scaledAtHalf_ = now = true;
  if (!now) return;
  KeepRunFaultFlags keep;
  if (AutoScaleAfterRun(*doc_, true)) {
    dirty_ = true;  // the next paint draws the stored points in the new scales
    RequestLiveUpdate();
  }
}

void CG2DView::OnPointAccepted() {
  if (backing_.isNull() || !isVisible()) return;
  // Before any point is mapped: new scales would make the pixel positions gathered below wrong.
  AutoScaleDuringRun();
  if (dirty_) return;  // a whole redraw comes and draws every stored point
  // The live lists have the size of the last reset, so neither count alone is a valid bound for
  // both.
  const int panels = std::min(doc_->PanelCount(), static_cast<int>(live_.size()));
  const int branch = doc_->BranchCount() - 1;
  bool grew = false;
  for (int i = 0; i < panels; ++i) {
    const PlotPanel& p = doc_->Panel(i);
    // Charts are left to the redraw at the end of the branch.
    if (p.Skipped() || IsChart(p) || !p.layout.laidOut || p.pending || p.lastPoint < 0) continue;
    if (p.style.curveStyle == 1) continue;  // sticks are drawn with the whole curve
    const int x = MapValue(p, kAxisX, p.plotValue[kAxisX], 0);
    if (p.digital) {
      const int state = MapPlotValue(p, kAxisY, p.plotValue[kAxisY]);
      int& last = lastState_[static_cast<std::size_t>(i)];
      // Only a change of state makes a piece, which covers the level held until then and the edge.
      // With state 0 from x = 100 and state 1 at x = 150 there is one piece from (100, 0) to (150,
      // 1).
      if (last >= 0 && state != last) {
        digitalPending_.push_back({i, lastStateX_[static_cast<std::size_t>(i)], last, x, state, branch});
        // The two corners span the height of the curve's band, with x kept inside the plot, so the
        // area covers the level and the edge.
        AddLiveDirty(std::max(lastStateX_[static_cast<std::size_t>(i)], p.layout.plot.left), p.layout.bandTop);
        AddLiveDirty(std::min(x, p.layout.plot.right), p.layout.bandBottom);
        grew = true;
      }
      // Not moved while the state stays the same, so the next piece starts at the last change and
      // not at the last point.
      if (last < 0 || state != last) {
        last = state;
        lastStateX_[static_cast<std::size_t>(i)] = x;
      }
      continue;
    }
    LiveCurve& l = live_[static_cast<std::size_t>(i)];
    // The decimator may add no point, one or several for each call; the old size tells which ones
    // are new.
    const std::size_t before = l.pending.size();
    l.decimator.Add(x, MapValue(p, kAxisY, p.plotValue[kAxisY], 0), l.pending);
    if (l.pending.size() != before) {
      grew = true;
      const RectValue& r = p.layout.plot;
      for (std::size_t k = before; k < l.pending.size(); ++k)
        AddLiveDirty(std::clamp(l.pending[k].x, r.left, r.right), std::clamp(l.pending[k].y, r.top, r.bottom));
      // The line to the new points starts at the last pixel drawn, which must be repainted too.
      if (l.started) AddLiveDirty(std::clamp(l.lastDrawn.x, r.left, r.right), std::clamp(l.lastDrawn.y, r.top, r.bottom));
    }
  }
  if (grew) RequestLiveUpdate();
}

// Draws what the live plotting held back: points still in the decimators, and the curves that need
// a whole redraw.
void CG2DView::OnBranchEnded() {
  bool grew = false;
  for (LiveCurve& l : live_) {
    const std::size_t before = l.pending.size();
    l.decimator.Finish(l.pending);
    grew = grew || l.pending.size() != before;
  }
  // Charts and sticks are not drawn live, and a digital curve lacks the level after its last
  // change, so one such curve is enough to rebuild the image.
  for (int i = 0; i < doc_->PanelCount(); ++i)
    if (!doc_->Panel(i).Skipped() && (IsChart(doc_->Panel(i)) || doc_->Panel(i).digital || doc_->Panel(i).style.curveStyle == 1))
      dirty_ = true;
  if (grew || dirty_) {
    // The update() below takes the place of a request still waiting on the timer.
    updateRequested_ = false;
    update();
  }
}

// The status bar's word on a run the user stopped: how far it came.
static void ShowRunStopped(const CG2DDoc& doc) {
  if (!MainFrame()) return;
  const ExprRunVariables& v = RunData().vars;
  const char* name = nullptr;
  double at = 0.0, end = 0.0;
  switch (doc.analysisKind) {
    case kLimitsTransient: case kLimitsDistortion: name = "T", at = v.time, end = v.tmax; break;
    case kLimitsAc: name = "F", at = v.frequency, end = v.fmax; break;
    case kLimitsDc: name = "DCINPUT1", at = v.dcInput1, end = v.dcmax; break;
    default: break;
  }
  // The text comes from the string table and has places for the name, the value reached and the
  // end value. When it is not found the status bar is left alone.
  const char* format = FindStringText(name ? kMsgRunStoppedAt : kMsgRunStopped);
  if (!format) return;
  char atText[40], endText[40], text[300];
  FormatNumber(atText, sizeof atText, at, 4, 'N', kFormatCompactExponent);
  FormatNumber(endText, sizeof endText, end, 4, 'N', kFormatCompactExponent);
  std::string atShown = atText, endShown = endText;
  // Arguments the text has no place for are ignored, which lets both messages share the call. A
  // text longer than the buffer is cut off.
  std::snprintf(text, sizeof text, format, name ? name : "", TrimSpace(atShown).c_str(), TrimSpace(endShown).c_str());
  MainFrame()->ShowStatusText(text);
}

// Leaves live drawing, gives the cursors and the mode back to the user and paints the stored
// result. The window may also close from here when that was asked for during the run.
void CG2DView::OnRunEnded(MessageId result) {
  live_.clear();
  digitalPending_.clear();
  if (doc_->HasPlotData()) {
    PlotPaintOptions options = PaintOptions();
    // The run can still be marked active at this moment, but the plots must be laid out as they
    // will stand after it.
    options.runActive = false;
    QImage scratch(1, 1, QImage::Format_RGB32);
    PlotPainter layout(*doc_, caches_, options);
    if (width() > 1) layout.Layout();
    RestoreCursors(*doc_, Options());
    // OnRunStarted chose Select mode. A run that left data goes on to Scale mode, unless the user
    // went to Cursor mode meanwhile.
    if (!CursorMode()) CMDIView::SetMode(kScaleMode);
  }
  // Released for this one paint, so that the chart can take its outer circle from the new data.
  doc_->outerValueFrozen = 0;
  dirty_ = true;
  if (isVisible()) repaint();
  doc_->outerValueFrozen = 1;  // the chart keeps this run's outer circle until the next run
  if (PlotRun().g_closeWindowAfterRun) {
    // Cleared first, so that the request closes one window once and is not found again after the
    // next run.
    PlotRun().g_closeWindowAfterRun = 0;
    // Closing waits for the event loop, because the view is still inside its own run hook. With
    // the view as context the call is dropped if the view goes first; the lambda itself holds only
    // the document.
    QTimer::singleShot(0, this, [document = doc_] { CloseAnalysisWindow(*document, true); });
  }
  if (ThumbnailWindow* thumb = OpenThumbnail()) thumb->Refresh();
  if (result == kMsgStoppedByUser) ShowRunStopped(*doc_);
}

// ---- Mouse

int CG2DView::PanelAt(QPoint point) const {
  // The curve whose plot is at the point, -1 when there is none. Curves of one plot group lie in
  // the same plot, and there the selected curve is preferred to the first one found.
  const int selected = doc_->selectedPanel;
  int found = -1;
  for (int i = 0; i < doc_->PanelCount() && found < 0; ++i) {
    const PlotPanel& p = doc_->Panel(i);
    if (p.Skipped() || !p.layout.laidOut) continue;
    if (IsChart(p)) {
      if (std::hypot(point.x() - p.layout.circleX, point.y() - p.layout.circleY) <= p.layout.circleRadius) found = i;
      continue;
    }
    const RectValue& r = p.layout.plot;
    if (point.x() >= r.left && point.x() <= r.right && point.y() >= r.top && point.y() <= r.bottom) found = i;
  }
  // With curves 0, 1 and 2 in one group and 2 selected, the search finds 0 and the answer is 2.
  if (found >= 0 && selected >= 0 && selected < doc_->PanelCount() &&
      doc_->Panel(selected).plotGroup == doc_->Panel(found).plotGroup)
    return selected;
  // The legend entries choose a curve too.
  if (found < 0) return LegendPanelAt(*doc_, point);
  return found;
}

// Does nothing for an index out of range or for the curve already selected, which saves a whole
// redraw.
void CG2DView::SelectCurve(int panel) {
  if (panel < 0 || panel >= doc_->PanelCount() || panel == doc_->selectedPanel) return;
  doc_->selectedPanel = panel;
  Redraw();  // the selected curve's title is underlined
}

void CG2DView::MoveCursorToPixel(int cursor, QPoint point) {
  const int panel = doc_->selectedPanel;
  if (panel < 0 || panel >= doc_->PanelCount() || doc_->Panel(panel).lastPoint < 0) return;
  // PanelAt prefers the selected curve within its group, so this refuses only points outside that
  // curve's plot.
  if (PanelAt(point) != panel) return;
  PlotPanel& p = doc_->Panel(panel);
  if (IsChart(p)) {
    // The nearest data point of the chart.
    int best = -1;
    // Larger than any distance on the screen. A point that maps to NaN fails the comparison and is
    // passed over; if no point is left, best stays -1 and the cursor is not moved.
    double bestDistance = 1e300;
    for (int i = 0; i <= p.lastPoint; ++i) {
      const PointValue q = ChartPoint(p, doc_->PointValue(p.xColumn, i), doc_->PointValue(p.yColumn, i));
      const double d = std::hypot(q.x - point.x(), q.y - point.y());
      if (d < bestDistance) bestDistance = d, best = i;
    }
    // On a chart the cursor goes to a stored point, as a pixel there gives no single x value to
    // look up.
    if (best >= 0) MoveCursor(*doc_, panel, cursor, best, nullptr, Options());
  } else {
    // Elsewhere only the x of the pixel counts; the y comes from the curve.
    const double x = PixelToValue(p, kAxisX, point.x());
    PanelCursor& c = p.cursors[cursor];
    if (!MoveCursorToValue(*doc_, panel, x, cursor, kAxisX, c.point, c.branch, Options())) {
      // Beyond the branch's data: its nearer end.
      const int start = std::max(doc_->BranchStart(p, c.branch), 0), end = doc_->BranchEnd(p, c.branch);
      const bool before = x < doc_->PointValue(p.xColumn, start);
      MoveCursor(*doc_, panel, cursor, before ? start : std::max(end, start), nullptr, Options());
    }
  }
  // Later function commands, such as Alt+Home for the top, act on the cursor moved last.
  doc_->activeCursor = cursor;
  update();
}

void CG2DView::mousePressEvent(QMouseEvent* event) {
  // While a run draws only zooming (Scale mode) and the cursors work.
  if ((Busy() && !LiveInteraction()) || doc_->PanelCount() == 0) return;
  // The plot keys work only while the view has the focus. The tests that follow go from the most
  // special use of a press to the most general, and the first that fits takes it.
  setFocus();
  const QPoint point = event->position().toPoint();
  // A click on a curve's name selects that curve, in its plot group too.
  if (const int named = LegendPanelAt(*doc_, point); named >= 0 && event->button() == Qt::LeftButton) {
    SelectCurve(named);
    return;
  }
  const int panel = PanelAt(point);
  if (panel >= 0 && panel != doc_->selectedPanel && doc_->Panel(panel).plotGroup != 0) {
    // PanelAt can still give another curve of the selected group when the press is on its legend
    // entry, which a right click reaches. The selection then stays.
    const bool sameGroup = doc_->selectedPanel >= 0 && doc_->selectedPanel < doc_->PanelCount() &&
                           doc_->Panel(doc_->selectedPanel).plotGroup == doc_->Panel(panel).plotGroup;
    if (!sameGroup) SelectCurve(panel);
  }
  // The start point and curve of whatever drag begins below; the move and release handlers work
  // from them.
  dragStart_ = dragLast_ = point;
  dragPanel_ = panel;
  // Ctrl or Shift makes the press an object selection in every mode, but not while a run draws.
  const bool selectKeys = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier) && !Busy();
  if (event->button() == Qt::LeftButton && !selectKeys && Mode() == kPolygonMode) {
    PressForPoly(point, panel);
    return;
  }
  if (event->button() == Qt::LeftButton && (selectKeys || Mode() == kSelectMode || Mode() == kTextMode || ModeObjectType() != 0)) {
    PressForObjects(event, point, panel);
    return;
  }
  if (CursorMode() && !selectKeys && doc_->HasPlotData()) {
    // The left button drags cursor 0 and the right button cursor 1.
    dragCursor_ = event->button() == Qt::RightButton ? 1 : 0;
    drag_ = Drag::Cursor;
    MoveCursorToPixel(dragCursor_, point);
    return;
  }
  if (event->button() == Qt::RightButton) {
    // Saved at the press and not at each move, so that one undo takes back the whole drag.
    SaveScaleUndo(*doc_);
    drag_ = panel >= 0 ? Drag::Pan : Drag::None;
    // The hand shows while the drag moves the scales.
    if (drag_ == Drag::Pan) {
      // mouseReleaseEvent puts this cursor back after a pan.
      cursorBeforeDrag_ = cursor();
      SetBoxDragCursor(this);
    }
    return;
  }
  // The zoom box needs a plot to start on, since its corners are read in that plot's scales.
  if (Mode() == kScaleMode && panel >= 0) drag_ = Drag::Zoom;
}

void CG2DView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // The readout would hide what is being dragged, so it shows only between drags.
  if (!Busy() && doc_->mouseTracker && drag_ == Drag::None) {
    const std::string text = TrackerText(point);
    if (text.empty()) QToolTip::hideText();
    else QToolTip::showText(mapToGlobal(point + QPoint(12, 12)), QString::fromStdString(text), this);
  }
  // A run may start or resume during a drag; then only the zoom box and the cursors go on
  // following the mouse.
  if ((Busy() && drag_ != Drag::Zoom && drag_ != Drag::Cursor) || point == dragLast_) return;
  switch (drag_) {
    case Drag::Cursor: MoveCursorToPixel(dragCursor_, point); break;
    case Drag::Zoom:
    case Drag::NewObject: update(); break;
    case Drag::Handle: DragHandle(point); break;
    case Drag::MoveObjects: {
      SaveMoveUndo();
      PlotPainter plot(*doc_, caches_, PaintOptions());
      // Moves by the step since the last event, so dragLast_ has to be the previous point here.
      if (MoveSelectedObjects(*doc_, point.x() - dragLast_.x(), point.y() - dragLast_.y(), PaintOptions().drawRect, plot.Text()) > 0)
        Redraw();
      break;
    }
    case Drag::Pan:
      // The last point and the new one are both read in the scales as they are now, and the
      // difference moves them.
      if (DragScales(*doc_, dragPanel_, PointValue{dragLast_.x(), dragLast_.y()}, PointValue{point.x(), point.y()}))
        AfterScaleChange();
      break;
    case Drag::None:
      if (polyIndex_ >= 0) DragHandle(point);  // the polygon's last point follows the mouse
      break;
  }
  // After the switch, as panning and moving objects need the old point until then.
  dragLast_ = point;
}

void CG2DView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (drag_ == Drag::Zoom) {
    // The undo must hold the scales from before the zoom.
    SaveScaleUndo(*doc_);
    ZoomToBox(*doc_, dragPanel_, PointValue{dragStart_.x(), dragStart_.y()}, PointValue{point.x(), point.y()});
    // Zooming in a run would be lost at the next automatic scaling.
    if (Busy()) KeepUserScalesForTheRun();
    AfterScaleChange();
  }
  if (drag_ == Drag::NewObject && !Busy()) FinishNewObject(point);
  // Tested before drag_ is cleared, or the hand cursor would stay.
  if (drag_ == Drag::Pan) SetWidgetCursor(this, cursorBeforeDrag_);
  drag_ = Drag::None;
  update();
  CMDIView::mouseReleaseEvent(event);
}

void CG2DView::wheelEvent(QWheelEvent* event) {
  // Without Ctrl the wheel is left to the base class.
  if (!(event->modifiers() & Qt::ControlModifier)) {
    CMDIView::wheelEvent(event);
    return;
  }
  // A negative delta, the wheel turned towards the user, zooms in and a positive one zooms out.
  Command(event->angleDelta().y() < 0 ? kZoomIn : kZoomOut);
}

std::string CG2DView::TrackerText(QPoint point) const {
  const int panel = PanelAt(point);
  if (panel < 0) return {};
  const PlotPanel& p = doc_->Panel(panel);
  if (!p.layout.laidOut) return {};
  // On a chart both coordinates together make one complex value.
  if (IsChart(p))
    return FormatComplexValue(p, PixelToValue(p, kAxisX, point.x()), PixelToValue(p, kAxisY, point.y()), true);
  const double x = PixelToValue(p, kAxisX, point.x());
  std::string text = p.FormatAxisValue(kAxisX, x) + "," + p.FormatAxisValue(kAxisY, PixelToValue(p, kAxisY, point.y()));
  // Only with more than one branch is there a choice to name in the text.
  if (doc_->BranchCount() > 1 && p.lastPoint >= 0) {
    // The branch of the curve's point nearest the mouse.
    int best = -1;
    double bestDistance = 1e300;
    for (int i = 0; i <= p.lastPoint; ++i) {
      const double dx = ValueToPixelExact(p, kAxisX, doc_->PointValue(p.xColumn, i)) - point.x();
      const double dy = ValueToPixelExact(p, kAxisY, doc_->PointValue(p.yColumn, i)) - point.y();
      // Squares are enough to find the nearest. The distance is measured in pixels, so the two
      // axes weigh the same whatever their units are.
      const double d = dx * dx + dy * dy;
      if (d < bestDistance) bestDistance = d, best = i;
    }
    const int branch = doc_->FindRunOfPoint(best, panel);
    if (branch >= 0) {
      // MakeBranchLabel works on the document's current branch, so that is switched for the call
      // and then put back.
      const int saved = doc_->currentBranch;
      doc_->currentBranch = branch;
      const std::string label = doc_->MakeBranchLabel(0, 0, false);
      doc_->currentBranch = saved;
      if (!label.empty()) text += " " + label;
    }
  }
  return text;
}

// ---- Keys

void CG2DView::keyPressEvent(QKeyEvent* event) {
  // Drops other modifiers, such as the one Qt sets for the number pad, so that !m really means
  // that none of these three is down.
  const Qt::KeyboardModifiers m = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  const bool ctrl = m & Qt::ControlModifier, shift = m & Qt::ShiftModifier, alt = m & Qt::AltModifier;
  // 0 stands for a key with no command here, which ends in the base class.
  int id = 0;
  switch (event->key()) {
    case Qt::Key_F6: id = kAutoScale; break;
    case Qt::Key_F7: id = kScaleMode; break;
    case Qt::Key_F8: id = kCursorMode; break;
    case Qt::Key_Pause: id = kPause; break;
    case Qt::Key_Home: id = alt ? kCursorTop : ctrl ? kRestoreLimitScales : 0; break;
    case Qt::Key_End: id = alt ? kCursorBottom : 0; break;
    // Ctrl shifts the scales, Shift steps the right cursor (764 to 767) and the plain arrow steps
    // the left one (760 to 763). Ctrl wins when both are down.
    case Qt::Key_Left: id = ctrl ? kShiftLeft : shift ? 764 : 760; break;
    case Qt::Key_Right: id = ctrl ? kShiftRight : shift ? 765 : 761; break;
    case Qt::Key_Up: id = ctrl ? kShiftUp : shift ? 766 : 762; break;
    case Qt::Key_Down: id = ctrl ? kShiftDown : shift ? 767 : 763; break;
    case Qt::Key_Tab: id = kNextCurve; break;
    case Qt::Key_Backtab: id = kPreviousCurve; break;
    case Qt::Key_Plus: id = ctrl ? kZoomIn : 0; break;
    case Qt::Key_Minus: id = ctrl ? kZoomOut : 0; break;
    case Qt::Key_L: id = ctrl ? kTagLeft : 0; break;
    case Qt::Key_R: id = ctrl ? kTagRight : 0; break;
    case Qt::Key_H: id = ctrl && shift ? kTagHorizontal : 0; break;
    case Qt::Key_N: id = ctrl ? kNormalizeCursor : 0; break;
    // Ctrl with Shift has to be tested before Ctrl alone, which would be true as well.
    case Qt::Key_C: id = ctrl && shift ? kTrackerCursor : ctrl ? kObjectCopy : 0; break;
    case Qt::Key_I: id = ctrl ? kTrackerIntercept : 0; break;
    case Qt::Key_M: id = ctrl ? kTrackerMouse : 0; break;
    case Qt::Key_E: id = ctrl ? kSelectMode : 0; break;
    case Qt::Key_T: id = ctrl ? kTextMode : 0; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: id = kEditSelectedObject; break;
    case Qt::Key_Delete: id = kObjectDelete; break;
    case Qt::Key_Escape:
      if (BuildingPoly()) {
        FinishPoly();
        return;
      }
      break;
    case Qt::Key_Space:
      // In probe mode Space trades voltage and current wherever the focus is (after a
      // click the plot has it: the re-plot brings the plot forward).
      if (!m && doc_->probeMode && !PlotRun().g_runActive) {
        AnalysisWindowMainCommand(kProbeToggleVoltageCurrent);
        return;
      }
      break;
    case Qt::Key_Z: id = ctrl ? kObjectUndo : 0; break;
    case Qt::Key_Y: id = ctrl && shift ? kGoToY : ctrl ? kObjectRedo : 0; break;
    case Qt::Key_X: id = ctrl && shift ? kGoToX : ctrl ? kObjectCut : 0; break;
    case Qt::Key_V: id = ctrl && shift ? kTagVertical : ctrl ? kObjectPaste : 0; break;
    default: break;
  }
  // A command that is disabled now returns false, and the key goes on to the base class.
  if (id && Command(id)) return;
  CMDIView::keyPressEvent(event);
}

bool CG2DView::event(QEvent* event) {
  // Tab and Shift+Tab choose curves instead of moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return CMDIView::event(event);
}

// ---- Commands

bool CG2DView::IsCommandEnabled(int id) const {
  // Editing commands answer first; a negative result means that the id is not one of them.
  if (const int edit = EditCommandEnabled(id); edit >= 0) return edit != 0;
  const bool data = doc_->HasPlotData();
  // True during a pause as well, so the commands that must wait for the end of a run test both run
  // flags.
  const bool idle = !Busy();
  switch (id) {
    case kRun: return !PlotRun().g_runActive && !PlotRun().g_runPaused;
    case kStop: return PlotRun().g_runActive && !doc_->probeState;
    case kPause: return PlotRun().g_runActive || PlotRun().g_runPaused;
    case kContinue: return PlotRun().g_runPaused != 0;
    case kScaleMode:
    case kCursorMode: return data;  // a run that draws can be zoomed and read
    case kAutoScale:
    case kRestoreLimitScales:
    case kZoomIn:
    case kZoomOut: return data;  // also while a run draws
    case kNormalizeCursor:
      // Outside Cursor mode it stays available while this normalization is in force, so that it
      // can be switched off again.
      return data && idle && doc_->selectedPanel < doc_->PanelCount() && !doc_->Panel(doc_->selectedPanel).digital &&
             (CursorMode() || doc_->Panel(doc_->selectedPanel).normalizeCommand == kNormalizeCursor);
    case kNormalizeMinimum:
    case kNormalizeMaximum:
      return data && idle && doc_->selectedPanel < doc_->PanelCount() && !doc_->Panel(doc_->selectedPanel).digital;
    case kTagLeft:
    case kTagRight:
    case kTagHorizontal:
    case kTagVertical: return data && CursorMode();
    case kLabelBranches: return data && idle && doc_->BranchCount() >= 2 && !PlotRun().g_runPaused;
    case kLabelDataPoints: return data && !PlotRun().g_runActive && !PlotRun().g_runPaused && !doc_->probeMode;
    case kAlignCursors: return CursorMode() && PlotGroupCount(*doc_) > 1;
    case kKeepCursorsOnSameBranch: return CursorMode();
    case kThumbnail: return doc_->PanelCount() > 0;
    case kTextMode:
    case kLineMode:
    case kEllipseMode:
    case kRectangleMode:
    case kDiamondMode: return idle && !doc_->probeMode;
    case kHorizontalTagMode:
    case kVerticalTagMode:
    case kPointTagMode: return data && idle && !doc_->probeMode;
    case kDeleteAllObjects: return !PlotObjectsOf(*doc_).empty();
    case kChangeObjectColor:
    case kEditSelectedObject: return idle && SelectedObjectCount(*doc_) > 0;
    case kSameYScales:
    case kEnableXScaling:
    case kEnableYScaling:
    case kKeepXScalesSame:
    case kPrintValues:
    case kSelectMode: return true;
    case kTrackerCursor:
    case kTrackerIntercept:
    case kTrackerMouse: return data;
    case kTrackerBranchInfo: return data;
    default:
      if ((id >= kFirstCursorFunction && id <= kLastCursorFunction) || id == kCursorBottom || id == kCursorTop)
        return data && idle;
      // The cursor steps ask for Cursor mode to be on, while the functions above need only data
      // because ApplyCursor switches the mode itself.
      if (id >= kStepLeftCursorFirst && id <= kStepRightCursorLast) return data && idle && CursorMode();
      // An unknown id also ends here and counts as enabled when there is data and nothing is being
      // drawn; Command still returns false for it.
      return data && idle;
  }
}

// -1 tells the caller that the view does not take the command, 0 and 1 that it is disabled or
// enabled. Only undo, redo and the properties are answered here.
int CG2DView::CommandEnabled(int id) const {
  if (id == kObjectUndo || id == kObjectRedo) return EditCommandEnabled(id);
  if (id != kPropertiesCommand) return -1;
  return PlotRun().g_runActive || PlotRun().g_runPaused ? 0 : 1;
}

// False means not handled, which includes the properties command during a run or a pause.
bool CG2DView::HandleCommand(int id) {
  if (id == kObjectUndo || id == kObjectRedo) return Command(id);
  if (id != kPropertiesCommand || CommandEnabled(id) != 1) return false;
  RunPlotPropertiesSheet(*this);
  return true;
}

bool CG2DView::CommandChecked(int id) const {
  switch (id) {
    case kPause: return PlotRun().g_runPaused != 0;
    case kPrintValues: return doc_->printValues != 0;
    case kSelectMode:
    case kScaleMode:
    case kCursorMode:
    case kTextMode:
    case kLineMode:
    case kEllipseMode:
    case kRectangleMode:
    case kDiamondMode:
    case kHorizontalTagMode:
    case kVerticalTagMode:
    case kPolygonMode:
    case kPointTagMode: return Mode() == id;
    case kPlusMark: return doc_->plusMark != 0;
    case kMinorLogGrids25: return doc_->minorLogGrids25 != 0;
    case kLabelAllMinorGrids: return doc_->labelAllMinorGrids != 0;
    case kHorizontalCursor: return doc_->horizontalCursor != 0;
    case kSameYScales: return doc_->plotFlags.sameYScales != 0;
    case kEnableXScaling: return doc_->plotFlags.enableXScaling != 0;
    case kEnableYScaling: return doc_->plotFlags.enableYScaling != 0;
    case kKeepXScalesSame: return doc_->plotFlags.keepXScalesSame != 0;
    case kTrackerCursor: return doc_->cursorTracker != 0;
    case kTrackerIntercept: return doc_->interceptTracker != 0;
    case kTrackerMouse: return doc_->mouseTracker != 0;
    case kTrackerBranchInfo: return doc_->branchInfo != 0;
    case kKeepCursorsOnSameBranch: return CursorFlags().keepSameBranch;
    case kAlignCursors: return CursorFlags().alignCursors;
    case kThumbnail: return OpenThumbnail() != nullptr;
    case kNormalizeCursor:
    case kNormalizeMinimum:
    case kNormalizeMaximum:
      return doc_->selectedPanel < doc_->PanelCount() && doc_->Panel(doc_->selectedPanel).normalizeCommand == id;
    default:
      // The view options are single bits of the option word, one for each id in the range.
      if (id >= kViewOptionFirst && id <= kViewOptionLast) return (ViewWord(*doc_) & static_cast<int>(ViewOptionBit(id))) != 0;
      if (id >= kFirstCursorFunction && id <= kCursorTop) return doc_->cursorFunction == id;
      return false;
  }
}

// The other curves take their x scale from the selected one before the redraw, so that they are
// painted with equal scales at once.
void CG2DView::AfterScaleChange() {
  if (doc_->plotFlags.keepXScalesSame) SyncXScales(*doc_, doc_->selectedPanel);
  Redraw();
}

void CG2DView::ApplyCursor(int cursor, int step, int function) {
  if (!CursorMode()) SetMode(kCursorMode);
  // SetMode refuses when there are no points; without this test the function would work on cursors
  // that are not shown.
  if (!CursorMode()) return;
  ApplyCursorFunction(*doc_, cursor, step, function, Options());
  update();
}

// Works as a switch: the command in force turns itself off, any other takes its place. The cursors
// and scales then follow the changed values.
void CG2DView::NormalizeCommand(int command) {
  const int panel = doc_->selectedPanel;
  if (panel < 0 || panel >= doc_->PanelCount()) return;
  PlotPanel& p = doc_->Panel(panel);
  if (p.digital) return;
  // Another kind is in force and is taken off first by its own command, so that the value below is
  // read from the data as it was before normalizing.
  if (p.normalizeCommand != 0 && p.normalizeCommand != command) Normalize(*doc_, panel, p.normalizeCommand, 0.0);
  // Stays 0 when the command is already in force, since switching it off needs no reference value.
  double value = 0.0;
  if (p.normalizeCommand == 0) {
    if (command == kNormalizeCursor) value = p.cursors[doc_->activeCursor].y;
    else value = StoredYExtreme(*doc_, p, command == kNormalizeMaximum);
  }
  Normalize(*doc_, panel, command, value);
  caches_.Clear();  // the stored values changed
  // The cursors keep their points, but the values there have changed and must be read again.
  for (int c = 0; c < 2; ++c) MoveCursor(*doc_, panel, c, CursorPointIndex(*doc_, panel, c), &p.cursors[c].x, Options());
  const PlotFlagSet saved = doc_->plotFlags;
  // Both axes are scaled here even if the user has switched scaling off; the user's two settings
  // are put back right after.
  doc_->plotFlags.enableXScaling = doc_->plotFlags.enableYScaling = 1;
  AutoScaleGroup(*doc_, false);
  doc_->plotFlags.enableXScaling = saved.enableXScaling;
  doc_->plotFlags.enableYScaling = saved.enableYScaling;
  Redraw();
}

void CG2DView::TagCursor(int cursor) {
  const int panel = doc_->selectedPanel;
  if (panel < 0 || panel >= doc_->PanelCount()) return;
  const PlotPanel& p = doc_->Panel(panel);
  const PanelCursor& c = p.cursors[cursor];
  // The pixel of the cursor serves to place the text; the tag itself is fixed to the values.
  const PointValue at = CursorPixel(p, cursor);
  PlotObject tag;
  tag.type = kPlotObjectTag;
  tag.style = DefaultObjectStyle();
  tag.style.colour = static_cast<std::uint8_t>(p.style.lineColor);
  tag.panel = tag.panel2 = panel;
  tag.alias = tag.alias2 = p.alias;
  tag.anchors[0] = c.x;
  tag.anchors[1] = p.digital ? 0.0 : c.y;
  // Beside the left cursor the text stands 20 pixels to the right, beside the right one 60 to the
  // left, and 40 above both. A cursor at (200, 150) gives (220, 110) or (140, 110). Turned back
  // into values, the place keeps to the scales.
  tag.anchors[2] = PixelToValue(p, kAxisX, at.x + (cursor == 0 ? 20 : -60));
  tag.anchors[3] = PixelToValue(p, kAxisY, at.y - 40);
  tag.text = p.FormatAxisValue(kAxisX, c.x) + "," + p.FormatAxisValue(kAxisY, c.y);
  // Before the list changes, as the undo keeps the state it finds.
  SaveObjectUndo(*doc_, "Add Tag");
  PlotObjectsOf(*doc_).push_back(tag);
  Redraw();
}

void CG2DView::TagCursorPair(int command) {
  const int panel = doc_->selectedPanel;
  if (panel < 0 || panel >= doc_->PanelCount()) return;
  const PlotPanel& p = doc_->Panel(panel);
  PlotObject measure;
  measure.type = static_cast<std::int16_t>(command == kTagHorizontal ? kPlotObjectMeasureH : kPlotObjectMeasureV);
  measure.style = DefaultObjectStyle();
  measure.style.colour = static_cast<std::uint8_t>(p.style.lineColor);
  measure.panel = measure.panel2 = panel;
  measure.alias = measure.alias2 = p.alias;
  measure.anchors[0] = p.cursors[0].x, measure.anchors[1] = p.cursors[0].y;
  measure.anchors[2] = p.cursors[1].x, measure.anchors[3] = p.cursors[1].y;
  const int axis = command == kTagHorizontal ? kAxisX : kAxisY;
  // Right cursor minus left, so it can be negative: x values of 2 and 5 give 3, and y values of 5
  // and 2 give -3.
  const double delta = axis == kAxisX ? p.cursors[1].x - p.cursors[0].x : p.cursors[1].y - p.cursors[0].y;
  measure.text = p.FormatAxisValue(axis, delta);
  // Where the measuring line lies on the other axis, halfway between the cursors: for a horizontal
  // measure with y values of 1 and 3 it is at 2.
  measure.measure = axis == kAxisX ? (p.cursors[0].y + p.cursors[1].y) / 2 : (p.cursors[0].x + p.cursors[1].x) / 2;
  SaveObjectUndo(*doc_, command == kTagHorizontal ? "Add MeasureH" : "Add MeasureV");
  PlotObjectsOf(*doc_).push_back(measure);
  Redraw();
}

bool CG2DView::Command(int id) {
  // Keys, wheel and menus all pass this test, so the cases below can count on what
  // IsCommandEnabled asks for, such as data being there.
  if (!IsCommandEnabled(id)) return false;
  // Again a negative result means that the id is not an editing command and is looked up below.
  if (const int edit = EditCommand(id); edit >= 0) return edit != 0;
  // For flags that change the image. Those that show only in the overlay are flipped in their own
  // case with update().
  auto toggle = [this](int& flag) {
    flag = !flag;
    Redraw();
  };
  switch (id) {
    case kRun:
    case kNumericOutput:
    case kExitAnalysis:
      AnalysisWindowMainCommand(id);
      return true;
    case kStop: StopRun(); return true;
    case kPause: TogglePause(); return true;
    case kContinue: PlotRun().g_runPaused = 0; return true;
    case kPrintValues:
      doc_->printValues = !doc_->printValues;
      update();
      return true;
    case kSelectMode:
    case kScaleMode:
    case kCursorMode:
    case kTextMode:
    case kLineMode:
    case kEllipseMode:
    case kRectangleMode:
    case kDiamondMode:
    case kHorizontalTagMode:
    case kVerticalTagMode:
    case kPointTagMode: SetMode(id); return true;
    case kEditSelectedObject: EditSelectedObject(); return true;
    case kChangeObjectColor: {
      int start = 0;
      // The last selected object sets the colour the dialog starts with; an object without a line
      // colour gives the colour of its font.
      for (const PlotObject& o : PlotObjectsOf(*doc_))
        if (o.style.flags & kPlotObjectSelected) start = o.style.colour == kPlotNoColour ? o.font.colour : o.style.colour;
      const ColorRef current = PaletteColor(start);
      const QColor chosen = QColorDialog::getColor(QColor(ColorRed(current), ColorGreen(current), ColorBlue(current)), this, "Color");
      // Cancelled: the command counts as done, and neither the objects nor the undo list changes.
      if (!chosen.isValid()) return true;
      SaveObjectUndo(*doc_, "Change Color");
      // Objects store an index into the palette, so the chosen colour becomes the nearest one
      // there.
      ChangeSelectedObjectsColour(*doc_, FindNearestColorIndex(Rgb(chosen.red(), chosen.green(), chosen.blue())));
      Redraw();
      return true;
    }
    case kAutoScale:
      AutoScaleGroup(*doc_, Busy());
      AfterScaleChange();
      return true;
    case kRestoreLimitScales:
      if (RestoreLimitScales(*doc_)) Redraw();
      return true;
    case kZoomIn:
    case kZoomOut:
      SaveScaleUndo(*doc_);
      ZoomGroup(*doc_, id == kZoomIn);
      if (Busy()) KeepUserScalesForTheRun();
      AfterScaleChange();
      return true;
    case kShiftLeft:
    case kShiftRight:
    case kShiftUp:
    case kShiftDown:
      if (ShiftScales(*doc_, id)) AfterScaleChange();
      return true;
    case kNextCurve:
    case kPreviousCurve: {
      const int n = doc_->PanelCount();
      if (n == 0) return true;
      int next = doc_->selectedPanel;
      // At most one round, passing over skipped curves, so it ends even when no curve is shown.
      for (int k = 0; k < n; ++k) {
        // The second remainder makes a negative index positive: with 3 curves, one back from 0 is
        // -1, then 2.
        next = ((next + (id == kNextCurve ? 1 : -1)) % n + n) % n;
        if (!doc_->Panel(next).Skipped()) break;
      }
      SelectCurve(next);
      return true;
    }
    case kNormalizeCursor:
    case kNormalizeMinimum:
    case kNormalizeMaximum: NormalizeCommand(id); return true;
    case kSameYScales: toggle(doc_->plotFlags.sameYScales); return true;
    case kEnableXScaling: toggle(doc_->plotFlags.enableXScaling); return true;
    case kEnableYScaling: toggle(doc_->plotFlags.enableYScaling); return true;
    case kKeepXScalesSame:
      doc_->plotFlags.keepXScalesSame = !doc_->plotFlags.keepXScalesSame;
      // Only switching it on changes scales; switching it off leaves them as they are.
      if (doc_->plotFlags.keepXScalesSame) SyncXScales(*doc_, doc_->selectedPanel);
      Redraw();
      return true;
    case kPlusMark:
      doc_->plusMark = !doc_->plusMark;
      // Plus marks and the ruler exclude each other. The view option further down clears the plus
      // marks in the same way.
      if (doc_->plusMark) ViewWord(*doc_) &= ~kViewRuler;
      Redraw();
      return true;
    case kMinorLogGrids25:
      doc_->minorLogGrids25 = !doc_->minorLogGrids25;
      // Excludes the other kind of minor log grid, as the view option below does in return.
      if (doc_->minorLogGrids25) ViewWord(*doc_) &= ~kViewMinorLog;
      Redraw();
      return true;
    case kLabelAllMinorGrids: toggle(doc_->labelAllMinorGrids); return true;
    case kHorizontalCursor: toggle(doc_->horizontalCursor); return true;
    case kTrackerCursor: doc_->cursorTracker = !doc_->cursorTracker; update(); return true;
    case kTrackerIntercept: doc_->interceptTracker = !doc_->interceptTracker; update(); return true;
    case kTrackerBranchInfo: doc_->branchInfo = !doc_->branchInfo; update(); return true;
    case kTrackerMouse: doc_->mouseTracker = !doc_->mouseTracker; return true;
    case kKeepCursorsOnSameBranch:
      CursorFlags().keepSameBranch = !CursorFlags().keepSameBranch;
      if (CursorFlags().keepSameBranch && doc_->selectedPanel < doc_->PanelCount()) {
        PlotPanel& p = doc_->Panel(doc_->selectedPanel);
        // The left cursor goes to the branch of the right one and keeps its place there, but not
        // past the end: a start of 100, a point of 20 and an end of 110 give 110.
        const int start = std::max(doc_->BranchStart(p, p.cursors[1].branch), 0);
        MoveCursor(*doc_, doc_->selectedPanel, 0, std::min(start + p.cursors[0].point, std::max(doc_->BranchEnd(p, p.cursors[1].branch), start)),
                   nullptr, Options());
      }
      update();
      return true;
    case kAlignCursors:
      // Each cursor is then moved to the point it is already on, which makes the move with the new
      // option and so brings the plot groups into line.
      CursorFlags().alignCursors = !CursorFlags().alignCursors;
      if (CursorFlags().alignCursors && doc_->selectedPanel < doc_->PanelCount())
        for (int c = 0; c < 2; ++c)
          MoveCursor(*doc_, doc_->selectedPanel, c, CursorPointIndex(*doc_, doc_->selectedPanel, c), nullptr, Options());
      update();
      return true;
    case kTagLeft: TagCursor(0); return true;
    case kTagRight: TagCursor(1); return true;
    case kTagHorizontal:
    case kTagVertical: TagCursorPair(id); return true;
    case kLabelBranches: RunLabelBranchesDialog(*this); return true;
    case kLabelDataPoints: RunLabelPointsDialog(*this); return true;
    case kThumbnail: ToggleThumbnail(*this); return true;
    case kDeleteAllObjects:
      // Saved before deleting; the step is dropped again when nothing was deleted, so that no undo
      // is without effect.
      SaveObjectUndo(*doc_, "Delete All Objects");
      if (DeleteObjects(*doc_, false)) Redraw();
      else DropLastObjectUndo(*doc_);
      return true;
    default: break;
  }
  if (id >= kViewOptionFirst && id <= kViewOptionLast) {
    int& word = ViewWord(*doc_);
    // Flips the one bit of this option in the document's limits.
    word ^= static_cast<int>(ViewOptionBit(id));
    // The second option is the ruler and the sixth the minor log grid; switching either on clears
    // the document flag it excludes.
    if (id == kViewOptionFirst + 1 && (word & kViewRuler)) doc_->plusMark = 0;
    if (id == kViewOptionFirst + 5 && (word & kViewMinorLog)) doc_->minorLogGrids25 = 0;
    Redraw();
    return true;
  }
  if ((id >= kFirstCursorFunction && id <= kLastCursorFunction) || id == kCursorBottom || id == kCursorTop) {
    doc_->cursorFunction = id;
    // Top and bottom have no direction. The other functions go the way of the last arrow step.
    const int step = id == kCursorBottom || id == kCursorTop ? 0 : doc_->cursorStepMode;
    ApplyCursor(doc_->activeCursor, step, id);
    return true;
  }
  if (id >= kStepLeftCursorFirst && id <= kStepRightCursorLast) {
    // 760..763 move the left cursor, 764..767 the right one, with the document's function.
    const int cursor = id >= 764 ? 1 : 0;
    // Both cursors use the codes 760 to 763 as directions: 766 is the right cursor with step 762.
    const int step = id >= 764 ? id - 4 : id;
    // Kept for the function commands, which go in this direction next time.
    doc_->cursorStepMode = step;
    ApplyCursor(cursor, step, doc_->cursorFunction);
    return true;
  }
  return false;
}

// ---- Plot objects

int CG2DView::ModeObjectType() const {
  // Text and polygon modes give 0 here because their presses are handled apart: a text is placed
  // by a click, a polygon point by point.
  switch (Mode()) {
    case kLineMode: return kPlotObjectLine;
    case kEllipseMode: return kPlotObjectEllipse;
    case kRectangleMode: return kPlotObjectRectangle;
    case kDiamondMode: return kPlotObjectDiamond;
    case kHorizontalTagMode: return kPlotObjectMeasureH;
    case kVerticalTagMode: return kPlotObjectMeasureV;
    case kPointTagMode: return kPlotObjectTag;
    default: return 0;
  }
}

void CG2DView::PressForObjects(QMouseEvent* event, QPoint point, int panel) {
  const bool selectKeys = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  const RectValue drawRect = PaintOptions().drawRect;
  if (!selectKeys && Mode() == kTextMode) {
    AddTextAt(point, panel);
    return;
  }
  // With Ctrl or Shift held the press selects, even in a drawing mode.
  const int type = selectKeys ? 0 : ModeObjectType();
  if (type != 0) {
    // Tags measure curves: they start only on a plot.
    if (IsMeasureOrTagType(type) && panel < 0) return;
    newObjectType_ = type;
    drag_ = Drag::NewObject;
    return;
  }
  // Select: a handle of a selected object sizes it; the object under the point (Shift
  // adds to the selection) is dragged to move.
  if (!selectKeys && PressOnHandle(point)) return;
  PlotPainter plot(*doc_, caches_, PaintOptions());
  // Uses the same window rectangle as the painting, so objects tied to the window are hit where
  // they are shown.
  const int hit = ObjectAt(*doc_, PointValue{point.x(), point.y()}, drawRect, plot.Text());
  std::vector<PlotObject>& objects = PlotObjectsOf(*doc_);
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (hit < 0) {
    if (!shift && SelectedObjectCount(*doc_) > 0) {
      ClearObjectSelection(*doc_);
      Redraw();
    }
    return;
  }
  PlotObject& o = objects[static_cast<std::size_t>(hit)];
  // An object that is already selected keeps the others selected, so that a drag moves them all
  // together.
  if (!shift && !(o.style.flags & kPlotObjectSelected)) ClearObjectSelection(*doc_);
  o.style.flags |= kPlotObjectSelected;
  drag_ = Drag::MoveObjects;
  // A new drag has its own undo. It is asked for at the first movement, so a plain click leaves
  // none.
  moveUndoSaved_ = false;
  Redraw();
}

void CG2DView::FinishNewObject(QPoint end) {
  const int type = newObjectType_;
  newObjectType_ = 0;
  // A click without a drag makes no shape, but it is enough for a tag or a measure.
  if (type == 0 || (end == dragStart_ && !IsMeasureOrTagType(type))) return;
  // From the press to the release and not sorted, so a line keeps its direction.
  const RectValue device{dragStart_.x(), dragStart_.y(), end.x(), end.y()};
  // Shapes drawn over a curve keep to its values; elsewhere they keep to the window.
  const int panel = dragPanel_ >= 0 && dragPanel_ < doc_->PanelCount() ? dragPanel_ : -1;
  ClearObjectSelection(*doc_);
  // After the dragged points are accepted and before the object is added, so the undo step holds
  // the list without it.
  SaveObjectUndo(*doc_, std::string("Add ") + GetGraphicObjectTypeName(type));
  // The arrow ends, corners and lock last chosen for the type in Change Object.
  AddPlotObject(*doc_, GetGraphicObjectStyleWord(type), type, panel, device, PaintOptions().drawRect);
  Redraw();
}

void CG2DView::AddTextAt(QPoint point, int panel) {
  std::string text;
  // Inside a plot the text is tied to the curve by default; elsewhere the dialog is told that
  // there is no curve to tie it to.
  bool relative = panel >= 0;
  if (!RunPlotTextDialog(*this, text, relative, panel >= 0)) return;
  const RectValue drawRect = PaintOptions().drawRect;
  const int anchor = relative ? panel : -1;
  ClearObjectSelection(*doc_);
  SaveObjectUndo(*doc_, "Add Text");
  // A text has one point, so both corners are the same. The reference is into the object list and
  // is used up before the list can change again.
  PlotObject& o = AddPlotObject(*doc_, 0, kPlotObjectText, anchor, RectValue{point.x(), point.y(), point.x(), point.y()}, drawRect);
  o.text = text;
  Redraw();
}

void CG2DView::EditSelectedObject() {
  // With several objects selected it would not be clear which one is meant, so nothing opens.
  if (SelectedObjectCount(*doc_) != 1) return;
  const RectValue drawRect = PaintOptions().drawRect;
  for (PlotObject& o : PlotObjectsOf(*doc_)) {
    if (!(o.style.flags & kPlotObjectSelected)) continue;
    if (o.type != kPlotObjectText) {
      EditObjectProperties(o);
      return;
    }
    // The text may be tied to the curve under it; either way it stays where it is shown.
    const PointValue at = ObjectPointToDevice(*doc_, o.panel, o.anchors[0], o.anchors[1], drawRect);
    // The curve the text is tied to already, else the one now beneath it, which the dialog can
    // offer.
    const int under = o.panel >= 0 ? o.panel : PanelAt(QPoint(at.x, at.y));
    std::string text = o.text;
    bool relative = o.panel >= 0;
    if (!RunPlotTextDialog(*this, text, relative, under >= 0)) return;
    SaveObjectUndo(*doc_, "Text change");
    o.text = text;
    // Without a curve the text belongs to the window, marked by -1.
    o.panel = o.panel2 = relative ? under : -1;
    o.alias = o.alias2 = relative ? doc_->Panel(under).alias : 0;
    // The stored anchors were in the old frame of reference. They are worked out again from the
    // pixel position, after the curve is set, so that the text does not jump.
    SetObjectCoordinates(*doc_, o, RectValue{at.x, at.y, at.x, at.y}, kSetX1 | kSetY1, drawRect);
    Redraw();
    return;
  }
}

// Only a preview of the drag: a diamond shows as its box, and lines, measures and tags as the line
// from the press to the mouse.
void CG2DView::DrawRubberBand(QPainter& painter) const {
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  const QRect box = QRect(dragStart_, dragLast_).normalized();
  switch (newObjectType_) {
    case kPlotObjectEllipse: painter.drawEllipse(box); break;
    case kPlotObjectRectangle:
    case kPlotObjectDiamond: painter.drawRect(box); break;
    default: painter.drawLine(dragStart_, dragLast_); break;
  }
}

}  // namespace qv
