#pragma once
// The Edit menu's copies of a window: the visible window (or the schematic's box region)
// as a bitmap on the clipboard, and the entire window as a vector picture (SVG, this
// desktop's scalable exchange format) on the clipboard or in a file.
#include <QByteArray>
#include <QImage>
#include <string>

class QWidget;

namespace qv {

class CMDIView;

inline constexpr int kCopyVisibleBitmap = 17206;
inline constexpr int kCopyBoxBitmap = 17219;
inline constexpr int kCopyWholeWindowWmf = 17221;
inline constexpr int kCopyWholeWindowFile = 17222;
inline constexpr int kCopyWholeWindowEmf = 17223;

// The window's pixels without selection highlights and box; with `boxOnly` and a box
// region in the document, only the part of it on screen (a null image when none is).
QImage VisibleWindowImage(CMDIView& view, bool boxOnly);
// Puts that image on the clipboard; false when nothing was copied.
bool CopyVisibleWindow(CMDIView& view, bool boxOnly);

// Schematics (while a schematic page is active), 2D analysis, histogram, 3D, performance
// and FFT windows can be exported whole.
bool CanExportWholeWindow(CMDIView& view);
// True when the view's document has a box region.
bool ViewHasBox(CMDIView& view);

// The entire window as an SVG document: for a schematic its whole active page, drawn as
// vectors; for plot windows their drawing. Empty when the window cannot be exported.
QByteArray WholeWindowSvg(CMDIView& view);
// The SVG on the clipboard (with a bitmap of it for programs that take only images).
bool CopyWholeWindow(CMDIView& view);
// Writes the entire window to `path`: PNG when the name ends in .png, else SVG.
bool WriteWholeWindowPicture(CMDIView& view, const std::string& path);
// Asks for the file and writes it.
bool SaveWholeWindowPicture(CMDIView& view, QWidget* parent);

}  // namespace qv
