#pragma once
// The schematic view's option and small edit commands (the display switches, the grid
// styles, Rubberbanding, Color and Font of the selected texts, Reset Node Positions,
// Clear Cut Wire, Move Text and Enter) as the view runs them from menus, tool buttons and
// keys. The document operations are editor/view_options.h's.
#include <QWidget>
#include <Qt>
#include <functional>

#include "core/font_spec.h"

class QMenu;

namespace qv {

class CCirView;

// 1 enabled, 0 disabled, -1 not one of these commands.
int ViewOptionCommandEnabled(const CCirView& view, int id);
// 1 checked, 0 not, -1 a command without a check mark.
int ViewOptionCommandChecked(const CCirView& view, int id);
// Runs one: false when the id is not one of these commands.
bool HandleViewOptionCommand(CCirView& view, int id);
// The keys of these commands over the drawing (Ctrl+B, Ctrl+Delete, Enter): true when taken.
bool ViewOptionKey(CCirView& view, int key, Qt::KeyboardModifiers modifiers);

// The grid style pop-up (No Grids ... Bold Grids User (n)), checked by the drawing's style;
// choosing a row runs it on the view.
void FillGridStyleMenu(QMenu& menu, CCirView& view);

// The colour and font dialogs of the two commands (tests replace them): the colour index
// chosen, -1 on Cancel; true with the font chosen, false on Cancel.
std::function<int(QWidget* parent, int startColor)>& TextColorChooser();
std::function<bool(QWidget* parent, FontSpec& font)>& TextFontChooser();

}  // namespace qv
