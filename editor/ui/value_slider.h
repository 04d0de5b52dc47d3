#pragma once
// Changing part values while a dynamic analysis runs: Up and Down step the selected
// parts' values by the mode's slider percentage, and with the "Show Slider" preference
// each resistor, capacitor, inductor, battery and SPICE source shows a small slider whose
// bar sets its value. The mode then re-runs the circuit.
#include <QPainter>

#include "circuit/grid_rect.h"

namespace qv {

class CCirView;

// The step percentage of the dynamic mode on ("Slider Percentage Step Size").
double DynamicSliderPercent(CCirView& view);
void StepValues(CCirView& view, bool up);

// Whether sliders show now (the preference and a dynamic mode).
bool SlidersShown();
// Draws the sliders of a pane's page over the pane (client coordinates of the view's area).
void DrawValueSliders(QPainter& painter, CCirView& view, int pane);
// A press (or a drag with the button held) at a fine point of a pane's page: true when a
// slider took it.
bool HandleSliderClick(CCirView& view, int pane, GridPoint fine);
// A press taken by a slider goes on setting it while the button is held.
bool SliderDragActive();
void EndSliderDrag();

}  // namespace qv
