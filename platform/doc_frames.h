#pragma once
// Documents with views and frames. The engine's documents (CDoc and its kinds) hold their
// data; the window side of a document (placement, title, window colours, editing mode,
// box region, print flags, main view) is a DocumentWindow kept beside it here. A view
// (CMDIView, a widget) draws its document through a DrawContext and sits in a frame
// (CMDIFrame, a sub-window of the main frame's MDI area). Documents are made by kind
// through the templates that the window code of each kind registers.
#include <QMdiSubWindow>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/document_list.h"
#include "core/font_spec.h"
#include "core/key_writers.h"

namespace qv {

class CMDIFrame;
class CMDIView;
class DrawContext;

// Document flags.
inline constexpr int kDocPrintPreview = 0x80;
inline constexpr int kDocPlotObjects = 0x100;
inline constexpr int kDocPlotCursors = 0x400;

// Window placement show commands and flags.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;
inline constexpr int kPlaceRestoreToMaximized = 2;

struct DocumentWindow {
  // Colours in the colour bytes: [0] background (64), [1] selection (0), [3] box region.
  std::array<FontSpec, 4> windowColors{};
  WindowPlacement placement;      // length 0: none (the frame opens maximized)
  CMDIView* mainView = nullptr;
  int modeId = 0;
  int previousModeId = 0;
  RectValue box{-1, 0, 0, 0};     // left -1: no box
  int flags = 0;
  int blackAndWhite = 0;
  std::string title;              // the last title given (a file's full path)
  int printPreviewActive = 0;
  const RectValue* printTileRect = nullptr;
};
// The window side of a document (made on first use, dropped by CloseDocument).
DocumentWindow& DocumentWindowOf(CDoc& document);
bool HasDocumentWindow(const CDoc* document);

// A kind's document template: how to make its document and its view.
struct DocumentTemplate {
  int kind = 0;
  std::function<CDoc*()> newDocument;
  std::function<CMDIView*(CDoc&)> newView;
  int flags = 0;                                  // the document flags of the kind
  std::function<bool(CDoc&)> completeDocument;    // e.g. the analysis document of a circuit
};
void RegisterDocumentTemplate(DocumentTemplate documentTemplate);
// Test seam: forgets every registered template (a test registers its own kinds).
void ClearDocumentTemplates();

// The empty schematic made at start-up (closed when the first circuit file opens).
CDoc*& DefaultDocument();

// A new document of a kind (1, 2, 3, 6, 7, 11, 12, 13) with its frame and view; null when
// the kind has no template or any step fails (what was made is closed again).
CDoc* CreateDocumentOfKind(int kind, std::string_view title);
// The document's frame and view (the document joins g_documentList); null on failure.
CMDIView* CreateFrameAndView(CDoc& document, std::string_view title);
void SetDocumentTitle(CDoc& document, std::string_view title);
// Closes a document: its frame and view go, it leaves g_documentList and is deleted.
void CloseDocument(CDoc* document);
// Closes a document's frame and view and forgets its window side, keeping the document
// (one that another document owns, such as a circuit's analysis document).
void CloseFrameKeepDocument(CDoc* document);
// Asked when the user closes a document's frame: false keeps it open (the application
// asks about unsaved changes and stops a run of the document first). Unset: it closes.
std::function<bool(CDoc* document)>& DocumentCloseGuard();

// The view or frame an opaque engine pointer names; null when it is none.
CMDIView* FindView(void* pointer);
CMDIFrame* FindFrame(void* pointer);

// Print and Print Preview are enabled outside unpaused runs (dynamic mode excepted) and
// while the Show All Paths dialog is closed; Print never in kinds 3 and 4, Preview only
// for documents with flag 0x80.
bool CanPrintDocument(const CDoc& document);
bool CanPreviewDocument(CDoc& document);

// The top document frame of the MDI area (the active one during a probe); null if none.
CMDIFrame* GetTopDocumentFrame();
CMDIView* GetTopDocumentView();
CDoc* GetTopDocument();

// A rectangle moved into the MDI client area (a window is never placed off it).
QRect ClampRectToMainClient(const QRect& rect);

class CMDIView : public QWidget {
 public:
  explicit CMDIView(CDoc& document);
  ~CMDIView() override;

  CDoc* Document() const { return document_; }
  CMDIFrame* Frame() const { return frame; }

  // Called once the view sits in its frame.
  virtual void OnInitialUpdate() {}
  // Draws the document (empty in the base).
  virtual void OnDraw(DrawContext& context) { (void)context; }

  // Operations of every view, in the base's behaviour.
  virtual void SetMode(int modeId);
  virtual void UpdateView(int flags) { (void)flags; update(); }
  virtual int BackgroundColor(const DrawContext& context);
  virtual void Cut(bool remove) { (void)remove; }
  virtual void Copy() {}
  virtual void Paste() {}
  virtual void Clear() {}
  virtual void SelectAll() {}
  virtual void ShowProperties() {}
  virtual void OnKey(int key);
  // Commands a view handles itself (Zoom-In, Zoom-Out, Go To Flag ...): true when handled.
  virtual bool HandleCommand(int id) {
    (void)id;
    return false;
  }
  // Whether the view enables a command of its own: 1 yes, 0 no, -1 not its command.
  virtual int CommandEnabled(int id) const {
    (void)id;
    return -1;
  }
  // The text of the status bar's line pane while the view is on top (empty: none).
  virtual std::string LineReadout() const { return {}; }

  void ActivateFrame();
  int MaximizeAndActivate();
  void RestorePlacement(WindowPlacement& placement);
  void GetFramePlacement(WindowPlacement& out) const;
  bool IsOtherFrameMaximized() const;
  RectValue GetDrawRect(const DrawContext& context) const;
  // On monochrome output (or a black-and-white document) every colour but "none" becomes
  // black, or white when the background is printed and is black; false when unchanged.
  bool AdjustColorForMonochrome(const DrawContext& context, int& colorIndex, int backgroundIndex);
  void Refresh() { UpdateView(0x2618); }

  CMDIFrame* frame = nullptr;
  int kind = -1;
  int trackingOperation = 0;
  int pendingClick = 0;
  QRect updateRect;
  int updateContext = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CDoc* document_;
};

class CMDIFrame : public QMdiSubWindow {
 public:
  explicit CMDIFrame(int windowKind);
  ~CMDIFrame() override;
  CMDIView* View() const { return view; }
  // The frame's rectangle when last neither maximized nor minimized.
  QRect NormalRect() const { return normalRect_; }

  int kind = -1;
  CMDIView* view = nullptr;
  bool closingDocument = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect normalRect_;
};

}  // namespace qv
