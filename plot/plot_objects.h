#pragma once
// The graphic and text objects drawn over analysis plots: their styles when made, their
// device rectangles and hit tests, the snapping of measures and tags to curve points,
// moving, deleting and recolouring the selected ones, and the text a Text object shows.
// The coordinates of an end are plot values of its panel, or parts of 10000 of the
// drawing rectangle for an end tied to the window (plot_labels.h converts them).
#include <string>
#include <vector>

#include "core/key_writers.h"
#include "plot/g2d_doc.h"
#include "plot/plot_grid.h"
#include "plot/plot_object.h"

namespace qv {

inline constexpr int kPlotObjectLine = 1;
inline constexpr int kPlotObjectEllipse = 2;
inline constexpr int kPlotObjectRectangle = 3;
inline constexpr int kPlotObjectDiamond = 4;
inline constexpr int kPlotObjectPicture = 10;

inline constexpr std::uint8_t kPlotObjectSelected = 0x01;
inline constexpr std::uint8_t kPlotObjectHidden = 0x02;
inline constexpr std::uint8_t kPlotNoColour = 74;
inline constexpr std::uint16_t kPlotObjectLocked = 0x0010;

// Which coordinates SetObjectCoordinates and SnapObjectToCurves take.
inline constexpr int kSetX1 = 0x100, kSetX2 = 0x200, kSetY1 = 0x400, kSetY2 = 0x800;
inline constexpr int kSetAll = kSetX1 | kSetX2 | kSetY1 | kSetY2;

bool IsMeasureOrTagType(int type);

// The style a new object of a type takes from the circuit's default object style.
ObjectStyle StyleForNewObject(int type, const ObjectStyle& defaults);
// The circuit's default object style and font (the built-in ones without a schematic).
ObjectStyle DefaultPlotObjectStyle(const CANDoc& doc);
FontSpec DefaultPlotObjectFont(const CANDoc& doc);

// A device point of an object's end (panel -1 or a panel past those in use: the window).
PointValue ObjectPointToDevice(const CAPDoc& doc, int panel, double x, double y, const RectValue& drawRect);
// A polygon point: a value, or MIN/MAX 100 units outside the drawing rectangle (swapped
// on an axis whose range runs backwards).
PointValue PolyPointToDevice(const CAPDoc& doc, int panel, const PlotObjectPoint& point, const RectValue& drawRect);
// Sets the coordinates the flags name from a device rectangle (a Text takes only the
// first point; a measure maps its second point through its second panel).
void SetObjectCoordinates(const CAPDoc& doc, PlotObject& object, const RectValue& device, int flags,
                          const RectValue& drawRect);

// The text a Text object shows: one beginning with "=" shows the value of the rest (the
// circuit's definitions expanded), or the error's text; the stored text stays.
std::string ObjectDisplayText(const PlotObject& object);

// The object's device rectangle (empty for a panel past those in use). A Text hangs below
// and right of its point, measured with the text measure.
RectValue ObjectDeviceRect(const CAPDoc& doc, const PlotObject& object, const RectValue& drawRect,
                           const PlotTextMeasure& text);
// The rectangle that holds the drawn object: (-1,-1,-1,-1) for a typeless object.
RectValue ObjectBounds(const CAPDoc& doc, const PlotObject& object, const RectValue& drawRect,
                       const PlotTextMeasure& text);
// Whether a device point hits the object: a band at least 4 units on each side of a thin
// object, 2 units around a selected one. Hidden objects and objects of missing panels
// are never hit.
bool HitTestObject(const CAPDoc& doc, const PlotObject& object, PointValue point, const RectValue& drawRect,
                   const PlotTextMeasure& text);
// The topmost object at the point (selected ones lie on top), or -1.
int ObjectAt(CG2DDoc& doc, PointValue point, const RectValue& drawRect, const PlotTextMeasure& text);

// The stored curve point nearest a device point among the panels of the given panel's
// plot group (only that panel with thisPanelOnly). An exact hit ends the search.
struct NearestDataPoint {
  double x = 0.0, y = 0.0;
  int panel = -1, point = -1;
};
int FindNearestDataPoint(const CAPDoc& doc, int panel, bool thisPanelOnly, PointValue target, NearestDataPoint& found);
// Measures and tags: the ends the flags name move to the nearest curve points (a
// measure's second end searched from the first panel). Window-anchored objects stay.
void SnapObjectToCurves(const CAPDoc& doc, PlotObject& object, const RectValue& device, bool thisPanelOnly,
                        int flags, const RectValue& drawRect);

// A measure's end (0 the first, 1 the second) moves onto another curve of its plot, and
// the end's panel and alias follow: a MeasureV's end keeps its X, a MeasureH's its Y (the
// curve's stored point nearest there; among several, the nearest on the screen). The
// measure line stays where it was on the screen; a text fixed when the measure was made is
// dropped. Nothing for a window-anchored measure or a panel not in use.
void MoveMeasureEndToCurve(const CAPDoc& doc, PlotObject& object, int end, int panel, const RectValue& drawRect);

// The text a measure shows, the distance between its ends along X (MeasureH) or Y
// (MeasureV), and a tag's, its point; in the axis formats of the first end's panel.
// Empty for a window-anchored object.
std::string MeasureValueText(const CAPDoc& doc, const PlotObject& object);

// A new object from a device rectangle (or line), anchored to the panel (-1: the
// window); measures and tags take the default font, are locked and snap to the curves.
PlotObject& AddPlotObject(CG2DDoc& doc, int styleFlags, int type, int panel, const RectValue& device,
                          const RectValue& drawRect);

// Removes every object (or only those without a type); whether any was removed.
bool DeleteObjects(CG2DDoc& doc, bool onlyTypeless);
// The selected objects: removed; moved by a device offset (locked polygons stay).
int DeleteSelectedObjects(CG2DDoc& doc);
int MoveSelectedObjects(CG2DDoc& doc, int dx, int dy, const RectValue& drawRect, const PlotTextMeasure& text);
void ClearObjectSelection(CG2DDoc& doc);
int SelectedObjectCount(CG2DDoc& doc);
// A new colour for the selected objects: their font colour; a non-Text object also its
// border and (when filled) its fill.
int ChangeSelectedObjectsColour(CG2DDoc& doc, int colour);

}  // namespace qv
