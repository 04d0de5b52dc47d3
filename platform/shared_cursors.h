#pragma once
// The program's shared mouse cursors as far as windows set them directly: the arrow,
// the wait cursor and the three sizing cursors. A routine that sets one leaves the
// cursor alone while a wait cursor shows (a long operation is never shown as finished
// by a mouse movement).
#include <QCursor>

class QWidget;

namespace qv {

// Hit codes of the schematic's splitters that choose a sizing cursor.
inline constexpr int kCursorSizeAll = 30979;
inline constexpr int kCursorSizeWE = 30980;
inline constexpr int kCursorSizeNS = 30981;

// A wait cursor for the lifetime of the object.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The widget's cursor, unless a wait cursor shows; false when left alone.
bool SetWidgetCursor(QWidget* widget, const QCursor& cursor);
bool SetArrowCursor(QWidget* widget);
// The hand of a drag that moves the view (a right-button drag in a schematic or a plot);
// drawn by the program.
QCursor BoxDragCursor();
bool SetBoxDragCursor(QWidget* widget);
bool SetSizeWECursor(QWidget* widget);
// The sizing cursor of a splitter hit code (30979 all, 30980 west-east, 30981
// north-south), the arrow for any other.
QCursor SplitterCursor(int hitCode);

}  // namespace qv
