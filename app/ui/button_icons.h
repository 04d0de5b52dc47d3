#pragma once
// The images of the tool buttons and menu commands. Generic file and edit actions take the
// desktop's icon theme where it has the icon, with the program's own drawing as fallback;
// every other button shows the program's own drawing (SVG resources under :/icons, one per
// row key, drawn by tools/icons/make_icons.py), sharp at any size and screen scale. A row
// without a drawing shows its key's first letters on a small face.
#include <QIcon>

namespace qv {

struct ToolButtonRow;

QIcon ToolButtonIcon(const ToolButtonRow& row);
// Whether the program has its own drawing for the row (tests, the icon sheet).
bool HasOwnButtonDrawing(const ToolButtonRow& row);

}  // namespace qv
