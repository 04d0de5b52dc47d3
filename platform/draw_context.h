#pragma once
// The drawing layer every window, printout, picture export and owner-drawn control draws
// through, over a QPainter. It classifies the device once (1 screen or memory image,
// 2 printer, 5 metafile: a QPicture; monochrome for a one-bit image), hands out the pens
// and brushes of colour indices, places text itself on metafiles, clips lines to 16-bit
// coordinates or to a metafile's clip rectangle, draws the program's own dashes and
// paints views through an off-screen image. Lines follow the old device rule: a line
// from A to B covers A and not B, and a rectangle (l, t, r, b) covers l..r-1, t..b-1.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string_view>
#include <vector>

#include "core/key_writers.h"

namespace qv {

enum DeviceKind : int {
  kDevicePlotter = 0,
  kDeviceScreen = 1,
  kDevicePrinter = 2,
  kDeviceMetafile = 5,
};

// Text flags (the old DrawText values).
enum DrawTextFlags : int {
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextVCenter = 4,
  kTextBottom = 8,
  kTextWordBreak = 0x10,
  kTextSingleLine = 0x20,
  kTextExpandTabs = 0x40,
  kTextNoClip = 0x100,
  kTextNoPrefix = 0x800,
};

struct DrawGlobals {
  int g_win9xPlatform = 0;          // 16-bit device coordinates (never on this platform)
  RectValue g_metafileClipRect;     // the clip of metafile output; left = right: none
  bool landscape = false;           // the page orientation of printing
};
DrawGlobals& DrawState();

class DrawContext {
 public:
  void Attach(QPainter* painter);

  // Colours of indices (ColorTable rows; 74 and other indices outside the table: none).
  QColor GetColorRef(int index) const;
  const QBrush& GetColorBrush(int index) const;
  const QPen& GetColorPen(int index) const;
  QBrush SelectColorBrush(int index);  // the previous brush
  QPen SelectColorPen(int index);      // the previous pen
  void SetTextColorIndex(int index);
  void FillRectWithColor(const QRect& rect, int index);

  // Lines and rectangles in the old device's pixel rules.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);
  QPoint CurrentPosition() const { return current_; }

  // Clipping: a rectangle in the painter's coordinates; none again (on a metafile the
  // program's own clip rectangle is emptied).
  void SetClipRect(const RectValue& rect);
  void ResetClip();
  // Clips a segment in place; false when nothing is left to draw. keepSlope clamps each
  // coordinate alone (rectangles); force16Bit clips to 0..32757 on any platform.
  bool ClipSegment(int& x1, int& y1, int& x2, int& y2, bool keepSlope, bool force16Bit) const;

  // Text.
  void DrawTextInRect(std::string_view text, const RectValue& rect, int flags);
  int GetTextWidth(std::string_view text) const;
  QFontMetrics GetTextMetrics() const;
  int GetLineHeight() const;
  // The block of a multi-line text at the rectangle's left-top; returns lines x line height.
  int MeasureTextBlock(std::string_view text, RectValue& rect, int lineHeight) const;
  // The rectangle a text block takes for the anchor (rect's left-top) and rotation flags.
  void GetRotatedTextRect(std::string_view text, int rotationFlags, RectValue& rect) const;
  int PrintableWidth() const;
  int PrintableHeight() const;

  QPainter* painter = nullptr;
  int deviceKind = 0;
  int monochrome = 0;
  int paletteDevice = 0;  // Qt draws in true colour: always 0
  int previewMode = 0;

 private:
  QPoint current_;
  QColor textColor_ = Qt::black;
};

// The program's own dashes for patterned wide lines: even pattern elements are drawn,
// odd ones are gaps; the pattern runs on across LineTo calls and restarts at MoveTo.
class DashedLineWriter {
 public:
  void Reset();
  void SetPattern(const std::vector<int>& lengths);
  // The pattern of a line type (0 solid; 1 dash; 2 dot; 3 dash-dot; 4 dash-dot-dot; 5
  // and 10 or more dash-dot-dot-dot; 6 to 9 the long forms) for the pen width and caps,
  // and the solid pen that draws the dashes.
  QPen CreatePatternPen(DrawContext& context, bool roundCaps, int width, int lineType, const QColor& color);
  QPen CreateIndexedPen(DrawContext& context, bool roundCaps, int width, int lineType, int colorIndex);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);

 private:
  void DrawDashed(int x, int y);
  DrawContext* context_ = nullptr;
  std::vector<int> pattern_;
  int elementIndex_ = 0;
  int remaining_ = 0;
  int currentX_ = 0, currentY_ = 0;
};

// The dash and gap lengths of a line type (empty for solid).
std::vector<int> DashPattern(int lineType, int width, bool roundCaps);

// Double-buffered painting of one area: the view draws into the returned context, then
// CopyToTarget puts the image on the real device.
class OffscreenBuffer {
 public:
  // Prepares painting `rect` of the target; buffered only when enabled and the target is
  // the screen (else the area is filled on the target, a printer excepted).
  DrawContext& BeginRect(DrawContext& target, const QRect& rect);
  void CopyToTarget();
  ~OffscreenBuffer();

  bool active = false;
  bool enabled = true;
  int backgroundColor = 64;
  QRect rect;
  DrawContext context;

 private:
  DrawContext* target_ = nullptr;
  QImage image_;
  std::unique_ptr<QPainter> memoryPainter_;
};

}  // namespace qv
