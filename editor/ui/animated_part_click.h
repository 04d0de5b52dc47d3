#pragma once
// Clicks on the interactive parts of a schematic: a switch flips (and its group with it),
// a meter's labels change how it shows its reading. The document is marked modified, a
// dynamic mode runs the circuit again, and a run in progress goes on with the switch's new
// resistance.
#include "circuit/grid_rect.h"

namespace qv {

class CCirView;

// A left press at a fine point of a pane's page in Select mode; true when an interactive
// part took it.
bool ClickAnimatedPart(CCirView& view, int pane, GridPoint fine);
// Whether a point of the page lies on an interactive part's hot spot (a double click
// there opens no dialog).
bool OnAnimatedHotSpot(CCirView& view, int pane, GridPoint fine);

}  // namespace qv
