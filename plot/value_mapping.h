#pragma once
// The one conversion between plot values and device pixels: pixel = offset + scale * v,
// v the value on a linear axis and its base-10 logarithm on a logarithmic one. High maps
// to the right edge (X) or the top edge (Y); device y grows downward. Digital curves map
// to the edges of their band.
#include "plot/plot_panel.h"

namespace qv {

// The unrounded, unclamped mapping (a value of exactly 0 on a log axis maps to the offset).
double ValueToPixelExact(const PlotPanel& panel, int axis, double value);
// Mapped, rounded and clamped to 1000 units inside the 32-bit range.
int ValueToPixel(const PlotPanel& panel, int axis, double value);
// The mapping of curve points: a digital Y gives a band edge by its state (and the
// previous state), everything else the rounded mapping clamped to the 32-bit range.
int MapValue(const PlotPanel& panel, int axis, double value, int previousState);
// As MapValue with previous state 0, except that a digital Y gives the state code itself
// (clamped into 0..511, else 57; a bus or radix display the value as an unsigned number).
int MapPlotValue(const PlotPanel& panel, int axis, double value);
// The inverse mapping.
double PixelToValue(const PlotPanel& panel, int axis, double pixel);

// A bus or radix display (the Y expression shows the value as a number in a band).
bool IsBusDisplay(const PlotPanel& panel);
// The level of a digital state code: its low three bits index "0RF1XZ?"; a code without
// strength bits (bits 3 to 8 clear) is Z.
char DigitalLevel(int code);

// Sets the mapping of one axis for a span of pixels ending at an edge (X: the right
// edge; Y: the top edge). A digital Y also gets its band: rows is the group's row count,
// earlierDigital the number of digital curves before it in its group.
void SetPanelMapping(PlotPanel& panel, int axis, int pixelSpan, int pixelEdge, int rows = 10, int earlierDigital = 0);

// Clamps a double into the int range and rounds half away from zero.
int RoundToPixel(double value, double lowest, double highest);

}  // namespace qv
