#pragma once
// The program's own button drawings: SVG resources ":/icons/<key>.svg" (key in lower
// case), drawn by tools/icons/make_icons.py in one style and compiled into the window
// module (app/ui/icons). They render sharp at any size and screen scale, greyed when the
// button is disabled. Window code of any folder takes them by key.
#include <QIcon>
#include <QString>

class QAction;

namespace qv {

// The drawing of the key, or a null icon when the program has none.
QIcon DrawnIcon(const QString& key);

// The action property that tells whether the action shows a drawing of the program's
// own (true) or a stand-in (false); the bars' tests read it through the windows.
inline constexpr const char* kDrawnIconProperty = "drawnIcon";

// Gives the action the key's drawing and records whether there was one; without a
// drawing the action keeps its text face.
bool SetDrawnIcon(QAction& action, const QString& key);

}  // namespace qv
