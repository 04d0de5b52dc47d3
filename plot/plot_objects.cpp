/*
 * Ties stored object coordinates to positions on the screen and builds creation, hit testing,
 * moving and snapping on that. Anchors are values on a panel's axes, or on the window when the
 * panel is -1, so device rectangles are worked out again from them on each call. ObjectDeviceRect
 * keeps the order of the anchors, while ObjectBounds orders and widens the result for hit tests.
 * Changes return through SetObjectCoordinates, and new measures and tags then snap to the nearest
 * curve point and take over its panel and alias. Nothing here records undo, so a caller that wants
 * it must save first.
 */
#include "plot/plot_objects.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <utility>

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "core/number_eval.h"
#include "core/number_format.h"
#include "expr/text_expression.h"
#include "plot/plot_labels.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

bool IsChart(const PlotPanel& p) { return p.plotType == kPlotPolar || p.plotType == kPlotSmith; }

bool PanelInUse(const CAPDoc& doc, int panel) { return panel >= 0 && panel < doc.PanelCount(); }

// An object drawn from right to left or upwards has its edges reversed, and Contains would then
// never match.
RectValue Normalized(RectValue r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

RectValue Inflated(RectValue r, int dx, int dy) { return RectValue{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

// The edges count as inside, so a rectangle of zero size still contains its one point.
bool Contains(const RectValue& r, PointValue p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The device point of a stored curve point on a panel.
PointValue CurvePointToDevice(const PlotPanel& p, double x, double y) {
  // On a chart both values together decide the position, so the axes cannot be mapped one at a
  // time as below.
  if (IsChart(p)) return ChartPoint(p, x, y);
  return PointValue{MapValue(p, kAxisX, x, 0), MapValue(p, kAxisY, y, 0)};
}

}  // namespace

bool IsMeasureOrTagType(int type) { return type == kPlotObjectMeasureV || type == kPlotObjectTag || type == kPlotObjectMeasureH; }

// Starts from the circuit's defaults and adapts them to the type. The flags start at 0, so a new
// object is neither selected nor hidden.
ObjectStyle StyleForNewObject(int type, const ObjectStyle& defaults) {
  ObjectStyle s;
  if (type == kPlotObjectPicture) {
    // A picture takes nothing from the defaults, so it gets neither a line colour nor a fill.
    s = ObjectStyle{1, 0, kPlotNoColour, kPlotNoColour, kFillPatternNone, 0};
    return s;
  }
  s.weight = defaults.weight;
  s.linePattern = defaults.linePattern;
  s.fillPattern = defaults.fillPattern;
  s.colour = defaults.colour;
  s.fillColour = defaults.fillColour;
  s.flags = 0;
  switch (type) {
    case kPlotObjectEllipse:
    case kPlotObjectRectangle:
    case kPlotObjectDiamond:
    case 6:
    case kPlotObjectPoly:
      // A closed figure needs something visible: a border when neither colour is set.
      if (defaults.colour == kPlotNoColour && defaults.fillColour == kPlotNoColour) s.colour = 4;
      break;
    // A text keeps the defaults as they are, even when both colours are unset.
    case kPlotObjectText: break;
    default:
      // Lines, arcs, braces, measures and tags are never filled.
      if (defaults.colour == kPlotNoColour) s.colour = 4;
      s.fillPattern = kFillPatternNone;
      s.fillColour = kPlotNoColour;
      break;
  }
  return s;
}

// A stored width of 0 is raised to 1. Plots whose circuit is not a CCirDoc, or is null, get the
// fixed style at the end.
ObjectStyle DefaultPlotObjectStyle(const CANDoc& doc) {
  if (const auto* cir = dynamic_cast<const CCirDoc*>(doc.circuit)) {
    const DrawStyle& d = cir->styles.defaultObject;
    return ObjectStyle{std::max<std::uint8_t>(d.width, 1), d.pattern, d.color, d.fillColor, d.fillPattern, 0};
  }
  return ObjectStyle{1, 0, kPlotNoColour, kPlotNoColour, kFillPatternNone, 0};
}

FontSpec DefaultPlotObjectFont(const CANDoc& doc) {
  if (const auto* cir = dynamic_cast<const CCirDoc*>(doc.circuit)) return cir->styles.defaultObjectFont;
  return FontSpec{10, 0, 0, 0};
}

PointValue ObjectPointToDevice(const CAPDoc& doc, int panel, double x, double y, const RectValue& drawRect) {
  return PointValue{ObjectValueToDevice(doc, panel, x, kAxisX, drawRect), ObjectValueToDevice(doc, panel, y, kAxisY, drawRect)};
}

// Mode 0 is an ordinary value. Mode 2 puts the coordinate beyond the high end of the axis and
// other modes beyond the low end, outside the drawing rectangle. With d.right at 600, mode 2 on X
// gives 700 and mode 1 gives -100.
PointValue PolyPointToDevice(const CAPDoc& doc, int panel, const PlotObjectPoint& point, const RectValue& d) {
  auto coordinate = [&](int axis, double value, int mode) {
    if (mode == 0) return ObjectValueToDevice(doc, panel, value, axis, d);
    bool max = mode == 2;
    // A negative span means that the axis runs backwards, so its high end lies on the opposite
    // side.
    if (PanelInUse(doc, panel) && doc.Panel(panel).span[axis] < 0) max = !max;
    if (axis == kAxisX) return max ? d.right + 100 : -100;
    // Device Y grows downwards, so the high end is above the top edge.
    return max ? -100 : d.bottom + 100;
  };
  return PointValue{coordinate(kAxisX, point.x, point.xMode), coordinate(kAxisY, point.y, point.yMode)};
}

// Left and top go to the first point, right and bottom to the second, without ordering them;
// coordinates whose flag is missing keep their stored value. A polygon is ignored because its
// shape is in its points.
void SetObjectCoordinates(const CAPDoc& doc, PlotObject& o, const RectValue& device, int flags, const RectValue& d) {
  if (o.type == kPlotObjectPoly) return;
  const bool measure = o.type == kPlotObjectMeasureV || o.type == kPlotObjectMeasureH;
  // The two ends of a measure may lie on different panels, each with its own scale. Other types
  // use one panel for both points.
  const int second = measure ? o.panel2 : o.panel;
  if (flags & kSetX1) o.anchors[0] = DeviceToObjectValue(doc, o.panel, device.left, kAxisX, d);
  if (flags & kSetY1) o.anchors[1] = DeviceToObjectValue(doc, o.panel, device.top, kAxisY, d);
  // A text is placed by its first point alone and its size comes from the font, so the second
  // point is left untouched.
  if (o.type == kPlotObjectText) {
    o.autoPlaced = false;  // put where the user put it
    return;
  }
  if (flags & kSetX2) o.anchors[2] = DeviceToObjectValue(doc, second, device.right, kAxisX, d);
  if (flags & kSetY2) o.anchors[3] = DeviceToObjectValue(doc, second, device.bottom, kAxisY, d);
}

// A text beginning with '=' is an expression, evaluated anew on each call; other text is returned
// as it is. The result is cut to 500 characters and then stripped of spaces at both ends.
std::string ObjectDisplayText(const PlotObject& o) {
  if (o.text.empty() || o.text[0] != '=') return o.text;
  std::string expression = o.text.substr(1), expanded;
  MessageId error = kMsgOk;
  // When the expansion fails, the expression is evaluated as written.
  if (ExpandCircuitText(expression.c_str(), &expanded, &error) && error == kMsgOk) expression = expanded;
  NumberFormat format;
  format.SetSpec("4");
  std::string shown;
  EvaluateTextExpressions(nullptr, format, shown, 500, expression.c_str(), 0, kResultKindDefault);
  if (shown.size() > 500) shown.resize(500);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  while (!shown.empty() && shown.front() == ' ') shown.erase(shown.begin());
  return shown;
}

// The result may have left greater than right or top greater than bottom: handles and moves rely
// on each corner matching its own anchor. An object whose panel number is past the last panel
// gives an empty rectangle, while -1 passes as the window.
RectValue ObjectDeviceRect(const CAPDoc& doc, const PlotObject& o, const RectValue& d, const PlotTextMeasure& text) {
  if (o.panel >= doc.PanelCount()) return RectValue{};
  if (o.type == kPlotObjectPoly) {
    if (o.points.empty()) return RectValue{};
    // The edges start inverted so that the first point sets all four. Points (10,40) and (30,20)
    // give left 10, top 20, right 30, bottom 40.
    RectValue r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const PlotObjectPoint& q : o.points) {
      const PointValue p = PolyPointToDevice(doc, o.panel, q, d);
      r = RectValue{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
    }
    return r;
  }
  const PointValue a = ObjectPointToDevice(doc, o.panel, o.anchors[0], o.anchors[1], d);
  // Until it is moved, an automatically placed text ignores its anchors and is centred just above
  // the plot area. That area is known only once the panel is laid out; before that the anchors are
  // used.
  if (o.type == kPlotObjectText && o.autoPlaced && o.panel >= 0 && doc.Panel(o.panel).layout.laidOut) {
    const RectValue& plot = doc.Panel(o.panel).layout.plot;
    const int width = text.TextWidth(ObjectDisplayText(o)) + 4, height = text.LineHeight();
    // With the plot from 100 to 500 and a width of 80, left is (600 - 80) / 2 = 260. With the
    // plot's top at 50 and a height of 12, the text spans 37 to 49.
    const int left = (plot.left + plot.right - width) / 2, top = plot.top - height - 1;
    return RectValue{left, top, left + width, top + height};
  }
  if (o.type == kPlotObjectText) {
    // The text hangs below its point, which is its upper left corner.
    return RectValue{a.x, a.y, a.x + text.TextWidth(ObjectDisplayText(o)) + 4, a.y + text.LineHeight()};
  }
  const bool measure = o.type == kPlotObjectMeasureV || o.type == kPlotObjectMeasureH;
  const PointValue b = ObjectPointToDevice(doc, measure ? o.panel2 : o.panel, o.anchors[2], o.anchors[3], d);
  return RectValue{a.x, a.y, b.x, b.y};
}

// Orders the rectangle, then extends it by the parts that are drawn away from the anchors.
RectValue ObjectBounds(const CAPDoc& doc, const PlotObject& o, const RectValue& d, const PlotTextMeasure& text) {
  if (o.type == 0) return RectValue{-1, -1, -1, -1};
  RectValue r = Normalized(ObjectDeviceRect(doc, o, d, text));
  if (o.type == kPlotObjectMeasureV || o.type == kPlotObjectMeasureH) {
    // The dimension line sits at the measure's position, which may lie outside the ends.
    const int axis = o.type == kPlotObjectMeasureH ? kAxisY : kAxisX;
    const int at = ObjectValueToDevice(doc, o.panel, o.measure, axis, d);
    // Ends at Y 100 and 140 with the dimension line at 80 give a top of 80 and a bottom of 140.
    if (axis == kAxisY) r.top = std::min(r.top, at), r.bottom = std::max(r.bottom, at);
    else r.left = std::min(r.left, at), r.right = std::max(r.right, at);
  }
  if (o.type == kPlotObjectTag) {
    // The tag's text stands at its second point.
    const PointValue b = ObjectPointToDevice(doc, o.panel, o.anchors[2], o.anchors[3], d);
    r.right = std::max(r.right, b.x + text.TextWidth(o.text) + 4);
    r.top = std::min(r.top, b.y - text.LineHeight());
  }
  // Half of the line width lies outside the outline on each side: weight 5 adds 2 units, weight 1
  // adds none.
  const int half = o.style.weight / 2;
  return Inflated(r, half, half);
}

// Tests the bounding rectangle and not the drawn shape, so a diagonal line is hit anywhere within
// its box.
bool HitTestObject(const CAPDoc& doc, const PlotObject& o, PointValue point, const RectValue& d,
                   const PlotTextMeasure& text) {
  if ((o.style.flags & kPlotObjectHidden) || o.panel >= doc.PanelCount() || o.type == 0) return false;
  RectValue r = ObjectBounds(doc, o, d, text);
  // A flat or tiny object would be almost impossible to hit. A horizontal line of weight 1 at Y 50
  // is hit from 46 to 54.
  if (r.right - r.left < 4 || r.bottom - r.top < 4) r = Inflated(r, 4, 4);
  else if (o.style.flags & kPlotObjectSelected) r = Inflated(r, 2, 2);
  return Contains(r, point);
}

int ObjectAt(CG2DDoc& doc, PointValue point, const RectValue& d, const PlotTextMeasure& text) {
  const std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  // Selected objects are drawn last, so they are hit first; then the later ones.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = static_cast<int>(objects.size()) - 1; i >= 0; --i) {
      const PlotObject& o = objects[static_cast<std::size_t>(i)];
      const bool selected = (o.style.flags & kPlotObjectSelected) != 0;
      // The first pass takes only selected objects and the second only the others, so no object is
      // tested twice.
      if (selected != (pass == 0)) continue;
      if (HitTestObject(doc, o, point, d, text)) return i;
    }
  return -1;
}

// Compares screen distances over the stored points of the panel, or of all laid out panels in its
// plot group. The return value falls back to the given panel when nothing is found, so callers
// must look at found.panel to know whether there was a hit.
int FindNearestDataPoint(const CAPDoc& doc, int panel, bool thisPanelOnly, PointValue target, NearestDataPoint& found) {
  found = NearestDataPoint{};
  if (!PanelInUse(doc, panel)) return panel;
  const int group = doc.Panel(panel).plotGroup;
  double best = 1e20;
  bool exact = false;
  for (int i = thisPanelOnly ? panel : 0; i < doc.PanelCount() && !exact; ++i) {
    if (thisPanelOnly && i != panel) break;
    const PlotPanel& p = doc.Panel(i);
    // Curves of another plot group are passed over, and a panel not laid out yet has no usable
    // screen positions.
    if (p.Skipped() || p.plotGroup != group || !p.layout.laidOut) continue;
    for (int b = 0; b < doc.BranchCount() && !exact; ++b) {
      const int start = doc.BranchStart(p, b), end = doc.BranchEnd(p, b);
      if (start < 0) continue;
      for (int k = start; k <= end; ++k) {
        const double x = doc.PointValue(p.xColumn, k), y = doc.PointValue(p.yColumn, k);
        const PointValue q = CurvePointToDevice(p, x, y);
        // Squared distances are enough for comparing: offsets of 3 and 4 give 25. They are
        // doubles, so the squares cannot overflow an int.
        const double dx = q.x - target.x, dy = q.y - target.y;
        const double distance = dx * dx + dy * dy;
        // Strictly less, so among equally near points the first one met is kept.
        if (distance < best) {
          best = distance;
          // On a digital panel Y is read back from the pixel, so the anchor gets the axis value of
          // the drawn place rather than the stored data value.
          found = NearestDataPoint{x, p.digital ? PixelToValue(p, kAxisY, q.y) : y, i, k};
          // Nothing can be nearer than 0. The break leaves only the innermost loop, and the flag
          // stops the other two.
          if (distance == 0) {
            exact = true;
            break;
          }
        }
      }
    }
  }
  return found.panel >= 0 ? found.panel : panel;
}

// A flag for either coordinate of an end moves that whole end, since a curve point fixes both.
// When no curve point is found the end stays as it was.
void SnapObjectToCurves(const CAPDoc& doc, PlotObject& o, const RectValue& device, bool thisPanelOnly, int flags,
                        const RectValue&) {
  if (o.panel < 0 || !IsMeasureOrTagType(o.type)) return;
  NearestDataPoint nearest;
  if (flags & (kSetX1 | kSetY1)) {
    const int panel = FindNearestDataPoint(doc, o.panel, thisPanelOnly, PointValue{device.left, device.top}, nearest);
    if (nearest.panel >= 0) {
      o.anchors[0] = nearest.x;
      o.anchors[1] = nearest.y;
      // The nearest point may belong to another curve, so panel and alias change together with the
      // values; otherwise the anchors would be read on the wrong scale, and Paste would look for
      // the wrong curve.
      o.panel = panel;
      o.alias = doc.Panel(panel).alias;
    }
  }
  if (o.type == kPlotObjectTag) return;  // its second point is where its text stands
  if (flags & (kSetX2 | kSetY2)) {
    // The first end was handled above, so o.panel may already be the curve found there when it
    // serves as the fallback.
    const int panel = FindNearestDataPoint(doc, o.panel2 >= 0 ? o.panel2 : o.panel, thisPanelOnly,
                                           PointValue{device.right, device.bottom}, nearest);
    if (nearest.panel >= 0) {
      o.anchors[2] = nearest.x;
      o.anchors[3] = nearest.y;
      o.panel2 = panel;
      o.alias2 = doc.Panel(panel).alias;
    }
  }
}

// Moves one end of a measure to a curve, staying as close as the data allows to the X of a
// MeasureV or the Y of a MeasureH. End 0 is the first; other values mean the second.
void MoveMeasureEndToCurve(const CAPDoc& doc, PlotObject& o, int end, int panel, const RectValue& d) {
  const bool vertical = o.type == kPlotObjectMeasureV;
  if ((!vertical && o.type != kPlotObjectMeasureH) || o.panel < 0 || !PanelInUse(doc, panel)) return;
  int& endPanel = end == 0 ? o.panel : o.panel2;
  int& endAlias = end == 0 ? o.alias : o.alias2;
  double* anchor = &o.anchors[end == 0 ? 0 : 2];
  // The old position and the kept coordinate are read before the search, because the loop writes
  // its candidates straight into the anchor.
  const PointValue at = ObjectPointToDevice(doc, endPanel, anchor[0], anchor[1], d);
  // The coordinate the end keeps: a MeasureV's X, a MeasureH's Y.
  const double kept = vertical ? anchor[0] : anchor[1];
  const int lineAxis = vertical ? kAxisX : kAxisY;
  // The dimension line is noted as a pixel on the old panel, so it can stay in place on the screen
  // if the first end changes panel.
  const int line = ObjectValueToDevice(doc, o.panel, o.measure, lineAxis, d);
  const PlotPanel& p = doc.Panel(panel);
  // Best first by the distance from the kept coordinate, then on the screen.
  double bestAlong = 1e300, best = 1e300;
  bool found = false;
  for (int b = 0; b < doc.BranchCount(); ++b) {
    const int start = doc.BranchStart(p, b), stop = doc.BranchEnd(p, b);
    if (start < 0) continue;
    for (int k = start; k <= stop; ++k) {
      const double x = doc.PointValue(p.xColumn, k), y = doc.PointValue(p.yColumn, k);
      const PointValue q = CurvePointToDevice(p, x, y);
      const double along = std::abs((vertical ? x : y) - kept);
      const double dx = q.x - at.x, dy = q.y - at.y;
      const double distance = dx * dx + dy * dy;
      // Closeness along the kept axis, in data units, comes first: 0.1 away with a squared screen
      // distance of 900 beats 0.2 away with 4. The screen distance only settles ties, as where a
      // curve passes the same X twice.
      if (along < bestAlong || (along == bestAlong && distance < best)) {
        bestAlong = along;
        best = distance;
        anchor[0] = x;
        anchor[1] = p.digital ? PixelToValue(p, kAxisY, q.y) : y;
        found = true;
      }
    }
  }
  // Without any point nothing has been written, so the measure remains as it was.
  if (!found) return;
  endPanel = panel;
  endAlias = p.alias;
  // A text fixed when the measure was made (a cursor pair's) no longer tells its value.
  o.text.clear();
  // The measure value is in units of the first end's panel, so only a change of that end calls for
  // converting the noted pixel again.
  if (end == 0) o.measure = DeviceToObjectValue(doc, o.panel, line, lineAxis, d);
}

// A MeasureH tells the distance in X and a MeasureV the distance in Y, whichever end comes first:
// X anchors 5 and 2 give 3. Other types give the first point as "x,y". The first end's panel
// supplies the number format.
std::string MeasureValueText(const CAPDoc& doc, const PlotObject& o) {
  if (!PanelInUse(doc, o.panel)) return {};
  const PlotPanel& p = doc.Panel(o.panel);
  if (o.type == kPlotObjectMeasureH) return p.FormatAxisValue(kAxisX, std::abs(o.anchors[2] - o.anchors[0]));
  if (o.type == kPlotObjectMeasureV) return p.FormatAxisValue(kAxisY, std::abs(o.anchors[3] - o.anchors[1]));
  return p.FormatAxisValue(kAxisX, o.anchors[0]) + "," + p.FormatAxisValue(kAxisY, o.anchors[1]);
}

// Appends an object and returns a reference into the list, which holds only until the list grows
// or shrinks. A polygon is added without points; BeginPolyObject fills them in.
PlotObject& AddPlotObject(CG2DDoc& doc, int styleFlags, int type, int panel, const RectValue& device, const RectValue& d) {
  std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  PlotObject o;
  o.type = static_cast<std::int16_t>(type);
  o.styleFlags = static_cast<std::uint16_t>(styleFlags);
  // A panel that is not in use becomes -1, which ties the object to the window instead of to a
  // curve.
  o.panel = o.panel2 = PanelInUse(doc, panel) ? panel : -1;
  o.style = StyleForNewObject(type, DefaultPlotObjectStyle(doc));
  o.style.weight = 1;
  o.font = DefaultPlotObjectFont(doc);
  if (type != kPlotObjectPoly) SetObjectCoordinates(doc, o, device, kSetAll, d);
  // The dimension line starts midway between the ends. The halves are whole numbers: top 100 and
  // bottom 105 give 105 - 2 = 103.
  if (type == kPlotObjectMeasureH)
    o.measure = DeviceToObjectValue(doc, o.panel, device.bottom - (device.bottom - device.top) / 2, kAxisY, d);
  if (type == kPlotObjectMeasureV)
    o.measure = DeviceToObjectValue(doc, o.panel, device.right - (device.right - device.left) / 2, kAxisX, d);
  if (PanelInUse(doc, o.panel)) o.alias = o.alias2 = doc.Panel(o.panel).alias;
  // Comes after the aliases are set, because snapping may put either end on another curve and then
  // replaces its alias.
  if (IsMeasureOrTagType(type)) {
    o.styleFlags |= kPlotObjectLocked;
    SnapObjectToCurves(doc, o, device, false, kSetAll, d);
  }
  objects.push_back(std::move(o));
  return objects.back();
}

// With onlyTypeless set just the objects of type 0 go; otherwise the list is emptied. The result
// tells whether anything was removed.
bool DeleteObjects(CG2DDoc& doc, bool onlyTypeless) {
  std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  const std::size_t before = objects.size();
  std::erase_if(objects, [onlyTypeless](const PlotObject& o) { return !onlyTypeless || o.type == 0; });
  return objects.size() != before;
}

int DeleteSelectedObjects(CG2DDoc& doc) {
  std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  const std::size_t before = objects.size();
  std::erase_if(objects, [](const PlotObject& o) { return (o.style.flags & (kPlotObjectSelected | kPlotObjectHidden)) == kPlotObjectSelected; });
  return static_cast<int>(before - objects.size());
}

// Converts each position to device units, shifts it there and converts it back, so objects on
// panels with different scales move by the same distance on the screen. Hidden objects stay put
// and are not counted.
int MoveSelectedObjects(CG2DDoc& doc, int dx, int dy, const RectValue& d, const PlotTextMeasure& text) {
  int moved = 0;
  for (PlotObject& o : PlotObjectsOf(doc)) {
    if ((o.style.flags & (kPlotObjectSelected | kPlotObjectHidden)) != kPlotObjectSelected) continue;
    if (o.type == kPlotObjectPoly) {
      // The lock is consulted for polygons only; a locked polygon is not counted as moved either.
      if (o.styleFlags & kPlotObjectLocked) continue;
      for (PlotObjectPoint& q : o.points) {
        const PointValue p = PolyPointToDevice(doc, o.panel, q, d);
        // A coordinate with another mode is pinned beyond an edge and has no value to shift.
        if (q.xMode == 0) q.x = DeviceToObjectValue(doc, o.panel, p.x + dx, kAxisX, d);
        if (q.yMode == 0) q.y = DeviceToObjectValue(doc, o.panel, p.y + dy, kAxisY, d);
      }
    } else {
      const RectValue r = ObjectDeviceRect(doc, o, d, text);
      // The rectangle keeps the order of the anchors, so each corner returns to its own. For a
      // text this also ends the automatic placement.
      SetObjectCoordinates(doc, o, RectValue{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, kSetAll, d);
      // The dimension line has a single coordinate, so it follows only the part of the shift that
      // runs along its axis.
      if (o.type == kPlotObjectMeasureH)
        o.measure = DeviceToObjectValue(doc, o.panel, ObjectValueToDevice(doc, o.panel, o.measure, kAxisY, d) + dy, kAxisY, d);
      if (o.type == kPlotObjectMeasureV)
        o.measure = DeviceToObjectValue(doc, o.panel, ObjectValueToDevice(doc, o.panel, o.measure, kAxisX, d) + dx, kAxisX, d);
    }
    ++moved;
  }
  return moved;
}

// Clears the one bit and leaves the others, so hidden objects remain hidden.
void ClearObjectSelection(CG2DDoc& doc) {
  for (PlotObject& o : PlotObjectsOf(doc)) o.style.flags &= static_cast<std::uint8_t>(~kPlotObjectSelected);
}

// Counts hidden objects that are selected too, so the number can be higher than what
// CopySelectedObjects takes.
int SelectedObjectCount(CG2DDoc& doc) {
  int n = 0;
  for (const PlotObject& o : PlotObjectsOf(doc)) n += (o.style.flags & kPlotObjectSelected) ? 1 : 0;
  return n;
}

// A text changes only its font colour. Objects whose panel number is past the last panel are
// skipped and not counted.
int ChangeSelectedObjectsColour(CG2DDoc& doc, int colour) {
  int changed = 0;
  for (PlotObject& o : PlotObjectsOf(doc)) {
    if (!(o.style.flags & kPlotObjectSelected) || o.panel >= doc.PanelCount()) continue;
    const auto c = static_cast<std::uint8_t>(colour);
    o.font.colour = c;
    if (o.type != kPlotObjectText) {
      o.style.colour = c;
      // An unfilled object stays unfilled; only an existing fill takes the new colour.
      if (o.style.fillColour != kPlotNoColour) o.style.fillColour = c;
    }
    ++changed;
  }
  return changed;
}

}  // namespace qv
