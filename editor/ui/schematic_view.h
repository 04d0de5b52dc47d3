#pragma once
// The schematic window's view (window kind 1). Its client area is divided into up to four
// panes by a horizontal and a vertical split; each pane shows one page of the circuit
// with its own page tab bar and scroll bars, and every page keeps its scroll position and
// zoom per pane. A schematic page is drawn by the page renderer into a per-pane image
// that is kept until the drawing, the page, the origin or the zoom change, so exposes,
// the crosshair and scrolling repaint only what changed; a text or info page shows its
// text editor over the pane.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"
#include "editor/move_selection.h"
#include "editor/part_placement.h"
#include "editor/pane_layout.h"
#include "editor/schematic_search.h"
#include "editor/ui/placement_outline.h"
#include "platform/auto_scroll.h"
#include "platform/doc_frames.h"

class QBoxLayout;
class QMenu;
class QScrollBar;

namespace qv {

class CPageTabBar;
class CTxtEditWnd;
class SchematicTextEditors;
class SchematicArea;
class TextBuffer;

// Mouse operations of the view (what a press started).
inline constexpr int kOperationNone = 0;
inline constexpr int kOperationNewPart = 1;
inline constexpr int kOperationMove = 2;
inline constexpr int kOperationWire = 8;
inline constexpr int kOperationBox = 16;
inline constexpr int kOperationDrawObject = 128;
inline constexpr int kOperationResizeObject = 256;

// Commands of the view.
namespace cirview {
inline constexpr int kZoomIn = 17504;
inline constexpr int kZoomOut = 17505;
inline constexpr int kSplitHorizontal = 17507;
inline constexpr int kSplitVertical = 17503;
inline constexpr int kRemoveSplits = 17501;
inline constexpr int kToggleDrawingText = 17669;
inline constexpr int kPreviousPage = 17638;
inline constexpr int kNextPage = 17639;
inline constexpr int kLineLeft = 17634;
inline constexpr int kLineRight = 17635;
inline constexpr int kLineUp = 17636;
inline constexpr int kLineDown = 17637;
inline constexpr int kPageUp = 17640;
inline constexpr int kPageDown = 17641;
inline constexpr int kPageLeft = 17642;
inline constexpr int kPageRight = 17643;
inline constexpr int kScrollHome = 17632;
inline constexpr int kScrollEnd = 17633;
inline constexpr int kGoToFlag = 17317;
inline constexpr int kAddPage = 12200;
inline constexpr int kDeletePage = 12208;
inline constexpr int kRenameComponents = 17454;
inline constexpr int kRenameDefines = 17455;
inline constexpr int kFlagMenuFirst = 22000;
inline constexpr int kModeSelect = 17561;
inline constexpr int kModeComponent = 17562;
inline constexpr int kModeText = 17563;
inline constexpr int kModeFlag = 17579;
inline constexpr int kModeHelp = 17567;
inline constexpr int kModeInfo = 17580;
inline constexpr int kModePathsFrom = 17584;
inline constexpr int kModePathsBetween = 17585;
inline constexpr int kShowAllPaths = 17453;
inline constexpr int kModeWire = 17564;
inline constexpr int kModeDiagonalWire = 17565;
inline constexpr int kRotate = 17209;
inline constexpr int kFlipX = 17210;
inline constexpr int kFlipY = 17211;
inline constexpr int kProperties = 15678;
inline constexpr int kEditClear = 57632;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditSelectAll = 57642;
}  // namespace cirview

class CCirView : public CMDIView {
 public:
  explicit CCirView(CDoc& document);
  ~CCirView() override;

  CCirDoc& Doc() const { return doc_; }
  QBoxLayout* BoxLayout() const { return box_; }
  SchematicArea* Area() const { return area_; }

  // ---- CMDIView ----
  void OnInitialUpdate() override;
  void UpdateView(int flags) override;
  bool HandleCommand(int id) override;
  int CommandEnabled(int id) const override;
  std::string LineReadout() const override { return readout_; }

  // ---- panes ----
  const PaneLayout& Panes() const { return layout_; }
  int ActivePane() const;
  bool PaneExists(int pane) const { return layout_.Exists(pane); }
  int PanePage(int pane) const;
  bool PaneShowsSchematic(int pane) const;
  GridRect PaneRect(int pane) const { return layout_.panes[static_cast<std::size_t>(pane)]; }
  GridPoint PaneOrigin(int pane) const;
  double PaneZoom(int pane) const;
  int PaneFromPoint(QPoint areaPoint) const;
  // A point of the client area as a world point (at least 1 in each axis); remembered as
  // the page's last pointer position.
  GridPoint ClientToWorld(QPoint areaPoint, int pane);
  // The client point of a world point in a pane.
  QPoint WorldToClient(GridPoint world, int pane) const;

  // ---- scrolling and zoom ----
  // Scrolls a pane to an origin (fine units, clamped to 0 .. 8 x extent + 1600); -1 keeps
  // an axis. False when nothing moved.
  bool ScrollPane(int pane, int x, int y);
  bool ScrollBy(int pane, int dx, int dy);
  void Zoom(bool zoomIn);
  void SetPaneZoom(int pane, double zoom);
  void CenterOnPoint(int pane, GridPoint world);
  void ScrollHome();
  void ScrollEnd();
  // One auto-scroll step of a drag at a client point: a line towards the side the point
  // left the pane by; false when the point is inside (the pane shrunk by one pixel).
  bool AutoScrollDuringDrag(QPoint areaPoint, int pane);
  // A drag of the pointer begins or ends: while it lasts a move outside the active pane
  // scrolls it, and the auto-scroll timer repeats the move every 500 ms while the
  // pointer rests outside.
  void BeginDrag();
  void EndDrag();
  bool Dragging() const { return dragActive_; }

  // ---- pages ----
  void ShowPageInPane(int pane, int page);
  void ShowPage(int page);
  void StepPage(bool forward);
  void EnsurePageTabVisible(int pane, int page);
  void Split(int command);
  void ToggleDrawingText();
  int TabBarWidth(int pane) const;
  void SetTabBarWidth(int pane, int width);
  // Test seams: what the tests read of the window.
  CPageTabBar* TabBar(int pane) const { return tabs_[static_cast<std::size_t>(pane)]; }
  QScrollBar* VerticalBar(int pane) const { return vbars_[static_cast<std::size_t>(pane)]; }
  // The text editor control of a text or info page (null before a pane showed the page),
  // and that of the active pane's page (null when the pane shows a drawing).
  CTxtEditWnd* PageEditor(int page) const;
  CTxtEditWnd* ActiveTextEditor() const;
  void SetActivePane(int pane);

  // ---- flags ----
  // Shows a flag's page in the pane, centred on the flag.
  void GoToFlag(int pane, const GridTextRecord& flag);
  // A Find hit: the active pane shows its page centred on it; the view is repainted
  // either way (a search that found nothing cleared the selection).
  void ShowSearchHit(const SchematicSearchHit& hit);
  // Fills the drop-down of the tool bar's Go To Flag button as it opens: the flags in
  // document order (their commands 22000 on); the active pane is remembered for the choice.
  void ShowFlagMenu(QMenu& menu);

  // ---- splitters ----
  void SetSplits(int x, int y);

  // ---- drawing ----
  // Renders the pane's page over a region of the pane (pane pixels) into its image.
  void RenderPaneRegion(int pane, const QRect& region);
  // The whole pane image (rendered first when stale).
  const QImage& PaneImage(int pane);
  // Test seam.
  int RenderCount() const { return renderCount_; }
  // Draws one element again where the panes show it (an animated part that moves on its
  // own); panes whose images are stale are left to their next full drawing.
  void RepaintElement(CircuitElement& element);
  // Recomputes the layout from the client size and places the controls.
  void RecalcLayout();
  void RefreshScrollBars();

  // ---- crosshair and pointer ----
  bool CrosshairOn() const;
  // Test seams: what the tests read of the window.
  QLine CrosshairHorizontal() const { return crossH_; }
  QLine CrosshairVertical() const { return crossV_; }

  void TrackPointer(QPoint areaPoint);
  void HideCrosshair();
  std::string PointerDescription() const { return description_; }

  // ---- editing ----
  // The document's editing mode (a mode command id; Select before any was chosen).
  int Mode() const;
  void SetMode(int modeId) override;
  void Cut(bool remove) override;
  void Copy() override;
  void Paste() override;
  void Clear() override;
  void SelectAll() override;
  // The mouse operation under way (kOperation...).
  int Operation() const { return operation_; }
  // Test seam: the editor that new parts open (the part attribute dialog); tests set their own.
  NewPartEditor& PartEditor() { return partEditor_; }
  // Opens the attribute editor of a part: true when it changed the part.
  bool EditPartAttributes(CircuitElement& part);
  // Opens the editor of an object (double click, Enter): a grid text's text, a wire's
  // dialog at a world point, a part's attributes; nothing during an analysis.
  void ActivateObject(CircuitElement* element, GridTextRecord* text, GridPoint world = {0, 0});
  TextMeasure Measure() const;
  // Test seam: the attribute texts the view draws for a part (as its drawing keeps them).
  const std::vector<AttributeTextBox>& ShownAttributeTexts(CircuitElement& part) {
    return textCache_.Texts(part, Measure());
  }
  // The page of the active pane (-1 for a text page).
  int ActiveSchematicPage() const;
  // The next paste point of a page (world units).
  GridPoint PastePoint(int page) const;

  // Used by the area widget.
  void PaintArea(QPainter& painter, const QRect& rect);
  void AreaResized();
  void AreaWheel(QPoint point, int delta, bool control);
  void AreaPress(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {});
  void AreaMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {});
  void AreaRelease(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {});
  void AreaDoubleClick(QPoint point, Qt::KeyboardModifiers modifiers = {});
  bool AreaKey(int key, Qt::KeyboardModifiers modifiers);
  void AreaLeft();
  // Shift or Ctrl went down or up over the area: the pointer and the placement outline follow.
  void AreaModifiers(Qt::KeyboardModifiers modifiers);
  // Test seam: the placement outline of Component mode.
  const PlacementOutline& Outline() const { return outline_; }

 private:
  struct PaneImageCache {
    QImage image;
    int page = -1;
    GridPoint origin;
    double zoom = 0;
    QSize size;
    unsigned generation = 0;
    bool valid = false;
  };

  void RenderPaneInto(QImage& image, int pane, const QRect& region, int modeFlags, bool fill);
  // Editing (schematic_editing.cpp).
  void EditPress(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void EditMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void EditRelease(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  bool EditKey(int key, Qt::KeyboardModifiers modifiers);
  void SelectPress(int pane, QPoint point, GridPoint world, bool shift);
  void PathModeClick(int pane, QPoint point, bool between);
  void BeginPendingDrag(Qt::KeyboardModifiers modifiers);
  void BeginSelectionMove(int pane, GridPoint world, const MoveOptions& options);
  void RotateDragged(QPoint point, bool shift);
  void ComposeDragFrame();
  void EndDragFrame();
  void DrawEditFeedback(QPainter& painter);
  void FinishOperation();
  void Repaint();
  bool RotateOrFlip(int command);
  // Graphic objects (schematic_graphic_editing.cpp): drawing one in a drawing mode,
  // resizing a selected one by a handle, its feedback, restacking and its dialog.
  void BeginDrawingObject(GridPoint world, int type);
  bool BeginObjectResize(QPoint point);
  bool ObjectHandleAt(QPoint point);
  void TrackObject(GridPoint world, bool shift);
  void EndObjectTrack();
  void DrawObjectFeedback(QPainter& painter);
  bool RestackSelection(bool toFront);
  bool EditGraphicObject(CircuitElement& object);
  bool HandleGraphicObjectCommand(int id);
  int GraphicObjectCommandState(int id) const;  // -1: not one of these commands

  void CreateControls();
  void PlaceControls();
  void UpdatePaneScrollBars(int pane);
  void OnScrollBar(int pane, bool horizontal, int value);
  void UpdateExtents();
  void Invalidate();
  void InvalidatePane(int pane);
  void PrepareForDrawing();
  void ShowTextEditors();
  // The commands of a text page's control while the active pane shows it
  // (schematic_text_commands.cpp): kNotTextCommand for the others.
  static constexpr int kNotTextCommand = -2;
  int TextCommandEnabled(int id) const;
  bool TextCommand(int id);
  void ZoomText(bool zoomIn);
  int ScrollBarExtent() const;

  CCirDoc& doc_;
  QBoxLayout* box_ = nullptr;
  SchematicArea* area_ = nullptr;
  std::array<QScrollBar*, kPaneCount> hbars_{};
  std::array<QScrollBar*, kPaneCount> vbars_{};
  std::array<CPageTabBar*, kPaneCount> tabs_{};
  std::unique_ptr<SchematicTextEditors> textPages_;
  PaneLayout layout_;
  AttributeTextCache textCache_;
  std::array<PaneImageCache, kPaneCount> caches_{};
  unsigned generation_ = 1;
  int renderCount_ = 0;
  bool updatingBars_ = false;
  // Crosshair.
  QLine crossH_, crossV_;
  QTimer crosshairTimer_;
  // Splitter drag: the hit code (0 none) and the tracked point.
  int splitterDrag_ = 0;
  QPoint splitterPoint_;
  int flagMenuPane_ = -1;
  bool dragActive_ = false;
  std::string readout_;
  std::string description_;
  AutoScrollTimer autoScroll_;
  // Editing state.
  int operation_ = kOperationNone;
  bool pendingBegin_ = false;
  bool shiftAtPress_ = false;
  bool ctrlAtPress_ = false;
  bool rightMove_ = false;      // a move the right button started (ends on its release)
  int resizeHandle_ = 0;        // the box handle being dragged, 0 none
  GridPoint dragOrigin_{-1, -1};
  double dragZoom_ = 0;
  bool rightPressed_ = false;
  int panPane_ = -1;            // the pane a right-button drag moves, -1 none
  QPoint panLast_;
  int editPane_ = -1;
  QPoint pressPoint_;
  GridPoint pressWorld_;
  CircuitElement* placing_ = nullptr;
  SelectionMove move_;
  GridPoint trackStart_, trackEnd_;
  int trackOrientation_ = -1;
  bool trackDiagonal_ = false;
  bool trackShown_ = false;
  GridRect boxBeforeResize_;
  int drawType_ = 0;                       // the object type being drawn
  CircuitElement* resizeObject_ = nullptr;  // the object whose handle is dragged
  int resizeSides_ = 0;
  QImage dragBackground_;
  std::map<int, GridPoint> pastePoints_;
  NewPartEditor partEditor_;
  PlacementOutline outline_;
  // The pointer's shape over a point of the area (the mode's, Select's with Ctrl or Shift).
  QCursor PaneCursor(QPoint areaPoint, Qt::KeyboardModifiers modifiers) const;
};

// The schematic view of a document, null when it has none.
CCirView* SchematicViewOf(const CDoc* document);

// Installs (or removes) the link from the editor's engine operations to the schematic
// windows.
void InstallSchematicWindowLink(bool install);

}  // namespace qv
