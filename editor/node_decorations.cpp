// The marks drawn over a page's circuit: connection dots, node labels and the value
// boxes of node-name texts.
#include <algorithm>
#include <string>

#include "circuit/node_label_text.h"
#include "editor/editor_settings.h"
#include "editor/grid_text_value_boxes.h"
#include "editor/node_label_boxes.h"
#include "editor/page_renderer.h"
#include "editor/text_layout.h"
#include "editor/text_placement.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

// The bit of a label's selected field that gives its box the highlight colour.
constexpr std::uint8_t kLabelHighlight = 0x80;

// A negative override colour means that none is set.
int Override(const PageRenderContext& c, int color) { return c.overrideColor >= 0 ? c.overrideColor : color; }

NodeValueSource ValueSource(const PageRenderContext& c) {
  NodeValueSource source;
  source.analysisActive = c.analysisActive;
  source.dynamicAC = c.dynamicAc;
  return source;
}

void DrawConnectionDots(PageRenderContext& c) {
  if (c.drawMode == kDrawFeedback) return;
  CCirDoc& d = *c.document;
  for (const NodeJunctionEntry& dot : d.circuit.junctions) {
    if (!IsConnectionDotShown(d, dot, c.page, d.highlightedNode)) continue;
    const int x = dot.x * kFinePerWorld, y = dot.y * kFinePerWorld;
    const GridRect r{x - 2, y - 2, x + 3, y + 3};
    if (!RectsMeet(r, c.visible)) continue;
    if (c.drawMode == kDrawErase) c.canvas->Rectangle(r);
    else c.canvas->Ellipse(r);
  }
}

// Lets PlaceNodeLabels choose texts and boxes, then draws each frame and its text. The boxes are
// sized with the canvas's own measure, so that the text drawn here fits its frame.
void DrawNodeLabels(PageRenderContext& c) {
  CCirDoc& d = *c.document;
  const unsigned view = d.circuit.viewFlags;
  if (!(view & (kShowNodeNumbers | kShowNodeVoltages))) return;
  SchematicStyles& s = d.styles;
  AvoidBackgroundColor(s.backgroundColor, s.nodeNumberFont.colour);
  AvoidBackgroundColor(s.backgroundColor, s.nodeVoltageColor);
  const FontSpec font = s.nodeNumberFont;
  const int frame = Override(c, font.colour);
  const int lineHeight = c.canvas->MeasureText(font, "0").height;
  c.textLineHeight = lineHeight;
  const int background = c.dynamicAc ? s.dynamicAcVoltageColor : s.backgroundColor;
  const NodeValueSource source = ValueSource(c);
  const TextMeasure measure = [&](const FontSpec& f, std::string_view t) { return c.canvas->MeasureText(f, t); };
  for (const NodeLabelBox& placed : PlaceNodeLabels(d, c.page, measure, source, lineHeight)) {
    const NodeLabelEntry& e = d.circuit.nodeLabels[static_cast<std::size_t>(placed.node)];
    const GridRect& box = placed.box;
    if (!RectsMeet(box, c.visible)) continue;
    const std::string& text = placed.text;
    const unsigned flags = placed.shows;
    if (c.drawMode != kDrawErase) {
      // The highlight shows in normal drawing only; other modes use the plain background.
      const int fill = (c.drawMode == kDrawNormal && (e.selected & kLabelHighlight)) ? EditorPrefs().nodeHighlightColor : background;
      c.canvas->SetPen(CanvasPen{CanvasColor::Index(frame), 1, 0});
      c.canvas->SetBrush(CanvasBrush{CanvasColor::Index(fill), kFillSolid});
    }
    // Square corners mark digital nodes and nodes with an interface; the others get rounded ones.
    if (e.kind == kNodeLabelDigital || e.interface != kInterfaceNone) c.canvas->Rectangle(GridRect{box.left - 1, box.top, box.right, box.bottom - 1});
    else c.canvas->RoundRectangle(GridRect{box.left, box.top, box.right, box.bottom - 1}, 8, 8);
    // A label that shows voltages alone takes the voltage colour for its number part, which is the
    // whole text when there is no colon.
    const int numberColor = Override(c, flags == kShowNodeVoltages ? s.nodeVoltageColor : font.colour);
    // The colon parts number from value: "5:3.2" is drawn as "5" in the number colour and ":3.2"
    // in the voltage colour.
    const std::size_t colon = text.find(':');
    const std::string number = text.substr(0, colon);
    const TextExtent size = c.canvas->MeasureText(font, text);
    // The whole text is centred, not its parts: a box from 100 to 141 and a text 36 wide start it
    // at 120 - 18 = 102.
    const GridPoint at{(box.left + box.right) / 2 - size.width / 2, box.top};
    c.canvas->Text(font, number, at, 0, CanvasColor::Index(numberColor));
    if (colon != std::string::npos) {
      const int numberWidth = c.canvas->MeasureText(font, number).width;
      c.canvas->Text(font, text.substr(colon), {at.x + numberWidth, box.top}, 0,
                     CanvasColor::Index(Override(c, s.nodeVoltageColor)));
    }
  }
}

void DrawGridTextNodeValues(PageRenderContext& c) {
  CCirDoc& d = *c.document;
  if (c.drawMode == kDrawFeedback) return;
  const unsigned view = d.circuit.viewFlags;
  // Grid text and voltages must both be in view, as the box sits beside a text and shows its
  // node's value.
  if (!(view & kShowGridText) || !(view & kShowNodeVoltages)) return;
  SchematicStyles& s = d.styles;
  AvoidBackgroundColor(s.backgroundColor, s.nodeNumberFont.colour);
  const TextMeasure measure = [&](const FontSpec& f, std::string_view t) { return c.canvas->MeasureText(f, t); };
  for (const GridTextValueBox& placed : PlaceGridTextValueBoxes(d, c.page, measure, ValueSource(c))) {
    const GridRect& box = placed.box;
    if (!RectsMeet(box, c.visible)) continue;
    if (c.drawMode != kDrawErase) {
      c.canvas->SetPen(CanvasPen{CanvasColor::Index(Override(c, s.nodeNumberFont.colour)), 1, 0});
      c.canvas->SetBrush(CanvasBrush{CanvasColor::Index(c.dynamicAc ? s.dynamicAcVoltageColor : s.backgroundColor), kFillSolid});
    }
    c.canvas->RoundRectangle(box, 8, 8);
    if (c.drawMode != kDrawErase)
      c.canvas->Text(s.nodeNumberFont, placed.value, {box.left + 2, box.top}, 0,
                     CanvasColor::Index(Override(c, s.nodeVoltageColor)));
  }
}

}  // namespace

// Goes through the page's node-name texts in order and gives each a box beside it. Boxes already
// placed count as taken, so earlier texts get the first choice. Each result points into the
// document's gridTexts and holds only while that list is unchanged.
std::vector<GridTextValueBox> PlaceGridTextValueBoxes(CCirDoc& d, int page, const TextMeasure& measure,
                                                      const NodeValueSource& source) {
  std::vector<GridTextValueBox> boxes;
  std::vector<GridRect> taken, wires;
  bool collected = false;
  for (const GridTextRecord& t : d.circuit.gridTexts) {
    if (t.page != page || t.created != 1 || !(t.flags & kGridTextNodeName) || t.nodeNumber <= 0) continue;
    // A number beyond the label list has no entry to read a value from.
    if (t.nodeNumber >= static_cast<int>(d.circuit.nodeLabels.size())) continue;
    const std::string value = FormatNodeLabel(d.circuit.nodeLabels[static_cast<std::size_t>(t.nodeNumber)],
                                              kLabelShowValue, source).substr(0, 50);
    const GridRect textRect = GridTextRect(t, measure);
    const TextExtent size = measure(d.styles.nodeNumberFont, value);
    // Makes the width odd: a text 40 or 41 wide gives 45.
    const int width = size.width + (size.width % 2 ? 4 : 5), height = size.height + 1;
    // The obstacles are gathered once, and only when a text needs a box.
    if (!collected) {
      PageObstacles o = CollectPageObstacles(d.circuit, page, measure);
      taken = std::move(o.bodies);
      taken.insert(taken.end(), o.texts.begin(), o.texts.end());
      // Wires stay in a list of their own because the second pass below ignores them.
      wires = std::move(o.wires);
      collected = true;
    }
    // In order of preference: below the text, above, right, left.
    const GridRect places[] = {
        {textRect.left - 2, textRect.bottom, textRect.left - 2 + width, textRect.bottom + height},
        {textRect.left - 2, textRect.top - height, textRect.left - 2 + width, textRect.top},
        {textRect.right + 2, textRect.top, textRect.right + 2 + width, textRect.top + height},
        {textRect.left - 4 - width, textRect.top, textRect.left - 4, textRect.top + height}};
    const GridRect* chosen = nullptr;
    // The first pass wants a place clear of wires too; the second accepts crossing wires but still
    // no body, text or earlier box.
    for (const bool withWires : {true, false})
      for (const GridRect& place : places)
        if (!chosen && !OverlapsAny(place, taken) && (!withWires || !OverlapsAny(place, wires))) chosen = &place;
    // With no place free the box goes below the text and overlaps.
    const GridRect box = chosen ? *chosen : places[0];
    taken.push_back(box);
    boxes.push_back(GridTextValueBox{&t, value, box});
  }
  return boxes;
}

// The mark and the view flags decide first; the later tests can only hide the dot: one with
// labelFlag set while node labels are in view, or one of the highlighted node. A negative
// highlightedNode hides none.
bool IsConnectionDotShown(const CCirDoc& d, const NodeJunctionEntry& dot, int page, int highlightedNode) {
  if (dot.page != page) return false;
  const unsigned view = d.circuit.viewFlags;
  bool shown = dot.mark == kJunctionDot || (dot.mark == kJunctionNodeName && (view & kShowGridText)) ||
               (dot.mark == kJunctionPlain && (view & kShowPinConnections));
  if ((view & (kShowNodeNumbers | kShowNodeVoltages)) && dot.labelFlag) shown = false;
  if (highlightedNode >= 0 && dot.node == highlightedNode) shown = false;
  return shown;
}

// Draws dots, labels and value boxes in that order, so that later ones lie on top. The dots must
// directly follow the pen and brush set here, because the labels put their own on the canvas.
void DrawNodeDecorations(PageRenderContext& c) {
  if (c.drawMode == kDrawErase || !c.document) return;
  SchematicStyles& s = c.document->styles;
  // In other modes the dots use the pen and brush the canvas already has.
  if (c.drawMode == kDrawNormal) {
    AvoidBackgroundColor(s.backgroundColor, s.pinConnectionFont.colour);
    const int color = Override(c, s.pinConnectionFont.colour);
    c.canvas->SetPen(CanvasPen{CanvasColor::Index(color), 1, 0});
    c.canvas->SetBrush(CanvasBrush{CanvasColor::Index(color), kFillSolid});
  }
  DrawConnectionDots(c);
  DrawNodeLabels(c);
  DrawGridTextNodeValues(c);
}

}  // namespace qv
