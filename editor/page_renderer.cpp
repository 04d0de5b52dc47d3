/*
 * Draws one schematic page, or a single element of it, on a canvas. DrawCircuitPage sets the page
 * colours and then calls the drawing steps in an order that puts later ones on top. Wires, parts,
 * graphic objects and grid texts are filtered by page, visible area and the selection mask that
 * SetDrawMode sets. The helpers read g_colors, which BeginPageDrawing fills, and EndPageDrawing
 * restores the raster mode, so the two must enclose the drawing. With block selection a highlight
 * pass lays coloured areas first, and a second pass draws the objects over them.
 */
#include "editor/page_renderer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "circuit/attribute_ops.h"
#include "circuit/pin_geometry.h"
#include "core/analysis_kind.h"
#include "editor/editor_settings.h"
#include "editor/shape_drawing.h"
#include "editor/text_layout.h"
#include "editor/view_coordinates.h"

namespace qv {
namespace {

constexpr int kTypeAnimatedMeter = 142;

// The colours of one page drawing (colour-table indices).
struct PageColors {
  int background = 15;
  int selection = 12;
  int selectBox = 4;
};

PageColors g_colors;  // valid while one page is drawn (one user-interface thread)

// Mask 1 with value 1 passes flags with bit 0 set, value 0 those with it clear, and mask 0 with
// value 0 passes all. With ignoreSelection the flags count as 0, so a value of 1 then passes
// nothing.
bool Passes(const PageRenderContext& c, int flags) {
  const int f = c.ignoreSelection ? 0 : flags;
  return (f & c.selectionMask) == c.selectionValue;
}

int Override(const PageRenderContext& c, int color) { return c.overrideColor >= 0 ? c.overrideColor : color; }

// An index outside the table gives colour value 0 instead of reading past the rows.
ColorRef RgbOf(int index) {
  return index >= 0 && index < kColorTableRows ? Colors().rows[static_cast<std::size_t>(index)].color : 0;
}

// Compares the colours and not the indices, so two rows holding the same colour count as equal. An
// index outside the table equals nothing.
bool SameColor(int a, int b) {
  return a >= 0 && b >= 0 && a < kColorTableRows && b < kColorTableRows && RgbOf(a) == RgbOf(b);
}

void BeginPageDrawing(PageRenderContext& c) {
  CCirDoc& d = *c.document;
  SchematicStyles& s = d.styles;
  g_colors.selection = s.selectColor;
  AvoidBackgroundColor(s.backgroundColor, s.digitalPathColor);
  if (EditorPrefs().blockSelect) g_colors.selection = s.blockSelectColor;
  // Flips the low four bits, so 12 becomes 3. This changes the copy in g_colors, while
  // AvoidBackgroundColor writes into the document's styles.
  if (SameColor(g_colors.selection, s.backgroundColor)) g_colors.selection ^= 15;
  AvoidBackgroundColor(s.backgroundColor, s.selectBoxColor);
  g_colors.selectBox = s.selectBoxColor;
  if (c.drawMode == kDrawFeedback) {
    // Feedback is drawn by XOR with colour 15, so drawing the same thing again removes it.
    // EndPageDrawing must set the copy raster back.
    g_colors.background = 15;
    c.canvas->SetRaster(kRasterXor);
  } else {
    // Erasing paints in this colour, so it has to match what lies behind the objects; 15 stands in
    // when the background is not drawn.
    g_colors.background = (c.deviceKind == 1 || EditorPrefs().printBackground) ? s.backgroundColor : 15;
  }
}

void EndPageDrawing(PageRenderContext& c) {
  if (c.drawMode == kDrawFeedback) c.canvas->SetRaster(kRasterCopy);
}

// ---- grid ----

void DrawGrid(PageRenderContext& c) {
  // The grid belongs to a normal drawing of the whole range; redrawing the selected objects or a
  // single one leaves it alone.
  if (c.selectionValue != 0 || !c.WholeRange() || c.drawMode != kDrawNormal) return;
  const GridDots dots = ComputeGridDots(*c.document, c.visible, c.canvas->Zoom(), c.deviceKind);
  if (dots.step > 0) c.canvas->Grid(dots);
}

// ---- wires ----

void DrawWires(PageRenderContext& c, bool highlightPass) {
  // Wires that follow each other with the same pen are gathered as pairs of points and sent in one
  // Lines call. The highlight pass draws just the selected or highlighted wires, two units wider,
  // to lie under the second pass.
  if (c.markPaneDraw) return;
  CCirDoc& d = *c.document;
  AvoidBackgroundColor(d.styles.backgroundColor, d.styles.wireColor);
  const bool blockSelect = EditorPrefs().blockSelect;
  std::vector<GridPoint> batch;
  // Matches no real pen, as a wire's width is at least 1, so the first wire always sets its own.
  CanvasPen current{CanvasColor::Index(-1), -1, 0};
  auto flush = [&] {
    if (!batch.empty()) c.canvas->Lines(batch);
    batch.clear();
  };
  auto draw = [&](const CircuitElement& w) {
    if (w.kind != kElementWire || w.origin != 1 || w.page != c.page) return;
    if (!Passes(c, w.style.flags)) return;
    // The margin covers the stroke and its highlight, and gives the flat rectangle of a straight
    // wire some height: a weight of 4 adds 4 on every side.
    const int half = w.style.weight / 2 + 2;
    const GridRect r = InflateRect(NormalizeRect(GetLineRect(w)), half, half);
    if (!RectsMeet(r, c.visible)) return;
    int width = std::max<int>(1, w.style.weight);
    int color = -1;
    if (c.drawMode == kDrawNormal) {
      // During an analysis the selection is shown only while the attribute dialog is open.
      const bool selected = !c.ignoreSelection && w.style.IsSelected() && (!c.analysisActive || c.attributeDialogOpen);
      const bool highlighted = w.style.flags & kNodeHighlighted;
      // The digital path colour goes before selection and node highlight, so these wires have no
      // part in the highlight pass.
      if (w.style.flags & kOnDigitalPath) {
        if (highlightPass) return;
        color = d.styles.digitalPathColor;
      } else if (selected || highlighted) {
        if (highlightPass) {
          color = highlighted ? EditorPrefs().nodeHighlightColor : g_colors.selection;
          width += 2;
        } else if (blockSelect) {
          // The highlight already lies underneath, so the wire keeps its own colour and the wider
          // line shows at its edges.
          color = w.style.colour != kDefaultColour ? w.style.colour : Override(c, d.styles.wireColor);
        } else {
          color = highlighted ? EditorPrefs().nodeHighlightColor : g_colors.selection;
        }
        if (c.overrideColor >= 0) color = c.overrideColor;
      } else {
        if (highlightPass) return;
        color = w.style.colour != kDefaultColour ? w.style.colour : Override(c, d.styles.wireColor);
      }
    } else {
      color = g_colors.background;
      // Erasing takes in the two extra units of the highlight pass as well.
      if (c.drawMode == kDrawErase && blockSelect) width += 2;
    }
    const CanvasPen pen{CanvasColor::Index(color), width, 0};
    if (!(pen == current)) {
      // The gathered lines must go out before the pen changes, or they would be drawn with the
      // next wire's pen.
      flush();
      c.canvas->SetPen(pen);
      current = pen;
    }
    batch.push_back({w.x1 * kFinePerWorld, w.y1 * kFinePerWorld});
    batch.push_back({w.x2 * kFinePerWorld, w.y2 * kFinePerWorld});
    ++c.elementsDrawn;
  };
  if (c.onlyElement) draw(*c.onlyElement);
  else if (!c.drawNothing)
    for (const CircuitElement& w : d.circuit.elements) draw(w);
  // Sends the last batch, which no pen change has pushed out.
  flush();
  // The end handles of selected wires, the points a drag changes the wire at.
  if (highlightPass || c.drawMode != kDrawNormal || c.ignoreSelection || (c.analysisActive && !c.attributeDialogOpen)) return;
  // Handles get a loop of their own after all wires, so that no later wire covers them.
  auto handles = [&](const CircuitElement& w) {
    if (w.kind != kElementWire || w.origin != 1 || w.page != c.page || !w.style.IsSelected()) return;
    const GridRect fine{w.x1 * kFinePerWorld, w.y1 * kFinePerWorld, w.x2 * kFinePerWorld, w.y2 * kFinePerWorld};
    if (!RectsMeet(InflateRect(NormalizeRect(fine), 8, 8), c.visible)) return;
    DrawObjectHandles(*c.canvas, fine, 2, g_colors.selection, kHandlesLineEnds, c.drawMode, g_colors.background);
  };
  if (c.onlyElement) handles(*c.onlyElement);
  else if (!c.drawNothing)
    for (const CircuitElement& w : d.circuit.elements) handles(w);
}

// ---- texts ----

// A text block at its anchor; `known` is its rectangle when the caller has measured it.
void DrawTextBlock(SchematicCanvas& canvas, const FontSpec& font, std::string_view text, GridPoint anchor,
                   CanvasColor color, bool singleLine, const GridRect* known = nullptr) {
  // Draws at the anchor in the text's turn. A single line goes straight to the canvas; a block is
  // split and its lines are placed one by one.
  const int rotation = font.style & (kTextTurnLeft | kTextTurnRight | kTextUpsideDown);
  if (canvas.TextTooSmall(font)) {
    GridRect r;
    if (known) {
      r = *known;
    } else {
      const TextBlockSize size = MeasureTextBlock(
          [&](const FontSpec& f, std::string_view t) { return canvas.MeasureText(f, t); }, font, text, singleLine);
      r = NormalizeRect(RotatedTextRect(anchor, size.width, size.height, rotation));
    }
    // Greeked: a thin bar where the text would be.
    const int mid = (r.top + r.bottom) / 2;
    canvas.FillRect(GridRect{r.left, mid, r.right, mid + std::max(1, static_cast<int>(canvas.Zoom()))}, color);
    return;
  }
  if (singleLine) {
    canvas.Text(font, text, anchor, rotation, color);
    return;
  }
  const std::vector<std::string_view> lines = SplitTextLines(text);
  // The line height is measured only when there is a second line to place.
  const int lineHeight = lines.size() > 1 ? canvas.MeasureText(font, "Xg").height : 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines advance across the reading direction. With a line height of 20 the third line lies 40
    // below the anchor, or 40 above it upside down, 40 to the right turned left and 40 to the left
    // turned right.
    const int step = static_cast<int>(i) * lineHeight;
    GridPoint at = anchor;
    if (rotation & kTextUpsideDown) at.y -= step;
    else if (rotation & kTextTurnLeft) at.x += step;
    else if (rotation & kTextTurnRight) at.x -= step;
    else at.y += step;
    canvas.Text(font, lines[i], at, rotation, color);
  }
}

// The anchor of a block whose rectangle is r (the inverse of RotatedTextRect).
GridPoint AnchorOf(const GridRect& r, int rotation) {
  // The rectangle 10, 20, 50, 30 (left, top, right, bottom) gives 10, 30 for a text turned left
  // and 50, 30 upside down.
  if (rotation & kTextUpsideDown) return {r.right, r.bottom};
  if (rotation & kTextTurnLeft) return {r.left, r.bottom};
  if (rotation & kTextTurnRight) return {r.right, r.top};
  return {r.left, r.top};
}

void DrawTextFrame(SchematicCanvas& canvas, GridRect r, int border, int fill, int width) {
  // kDefaultColour stands for no border or no fill; with neither there is nothing to draw. With
  // one of them, the other gets a default pen or brush.
  if (border == kDefaultColour && fill == kDefaultColour) return;
  canvas.SetBrush(fill == kDefaultColour ? CanvasBrush{} : CanvasBrush{CanvasColor::Index(fill), kFillSolid});
  canvas.SetPen(border == kDefaultColour ? CanvasPen{} : CanvasPen{CanvasColor::Index(border), std::max(1, width), 0});
  r = NormalizeRect(r);
  canvas.Rectangle(GridRect{r.left - 1, r.top, r.right + 1, r.bottom});
}

struct TextColors {
  int text, border, fill;
};

// The first case that applies wins: override colour, node highlight, not selected, block
// selection, selection colour. A missing border stays missing in all of them, so selecting a text
// does not give it a frame.
TextColors ChooseTextColors(const PageRenderContext& c, int flags, int text, int border, int fill, bool valueBox) {
  const CCirDoc& d = *c.document;
  const int acFill = d.styles.dynamicAcVoltageColor;
  const bool selected = (flags & kStyleSelected) && (!c.analysisActive || c.attributeDialogOpen);
  if (c.overrideColor >= 0) {
    // An override replaces text and border but turns an existing fill into 15, so that the text
    // does not vanish into a fill of its own colour.
    return TextColors{c.overrideColor, border == kDefaultColour ? kDefaultColour : c.overrideColor,
                      valueBox && c.dynamicAc ? acFill : (fill == kDefaultColour ? kDefaultColour : 15)};
  }
  if (flags & kNodeHighlighted) return TextColors{text, border, EditorPrefs().nodeHighlightColor};
  if (!selected) return TextColors{text, border, valueBox && c.dynamicAc ? acFill : fill};
  if (EditorPrefs().blockSelect) return TextColors{text, border, d.styles.blockSelectColor};
  return TextColors{g_colors.selection, border == kDefaultColour ? kDefaultColour : g_colors.selection,
                    valueBox && c.dynamicAc && fill == kDefaultColour ? acFill : fill};
}

void DrawGridText(PageRenderContext& c, const GridTextRecord& t, int flags) {
  if (t.text.empty()) return;
  // Cleared in the local flags, so the record keeps its selection.
  if (c.ignoreSelection) flags &= ~kStyleSelected;
  CCirDoc& d = *c.document;
  int textColor = t.font.colour;
  AvoidBackgroundColor(d.styles.backgroundColor, textColor);
  const TextColors colors = ChooseTextColors(c, flags, textColor, t.style.colour, t.style.fillColour, false);
  const std::string shown = GridTextDisplayText(t);
  const TextBlockSize size = MeasureTextBlock([&](const FontSpec& f, std::string_view s) { return c.canvas->MeasureText(f, s); },
                                              t.font, shown);
  const int rotation = t.font.style & (kTextTurnLeft | kTextTurnRight | kTextUpsideDown);
  // The turned rectangle is normalized first, because the visibility test, frame, erasing and
  // anchor all use it.
  const GridRect r = NormalizeRect(RotatedTextRect({t.x * kFinePerWorld, t.y * kFinePerWorld}, size.width, size.height, rotation));
  if (!RectsMeet(InflateRect(r, 8, 8), c.visible)) return;
  // The frame comes before the text, as its fill would cover it.
  if (c.drawMode == kDrawNormal) DrawTextFrame(*c.canvas, (t.flags & kGridTextFlag) ? GridRect{r.left - 6, r.top - 6, r.right + 7, r.bottom + 7} : r,
                                               colors.border, colors.fill, t.style.weight);
  const int color = c.drawMode == kDrawNormal ? colors.text : g_colors.background;
  // Erasing fills the whole area and does not redraw the letters. The margin grows with the border
  // weight to take in the frame.
  if (c.drawMode == kDrawErase) {
    c.canvas->FillRect(InflateRect(r, t.style.weight + 3, t.style.weight + 3), CanvasColor::Index(g_colors.background));
  } else {
    DrawTextBlock(*c.canvas, t.font, shown, AnchorOf(r, rotation), CanvasColor::Index(color), false, &r);
  }
  // The selection outline is also drawn when erasing, in the background colour: its sides lie 4
  // units out, beyond the 3 cleared for a border of weight 0.
  if ((flags & kStyleSelected) && (!c.analysisActive || c.attributeDialogOpen)) {
    const int frameColor = c.drawMode == kDrawErase ? g_colors.background
                           : colors.border == kDefaultColour ? colors.text : colors.border;
    c.canvas->SetPen(CanvasPen{CanvasColor::Index(frameColor), 1, 2});
    c.canvas->SetBrush(CanvasBrush{});
    c.canvas->Rectangle(GridRect{r.left - 4, r.top - 3, r.right + 4, r.bottom + 3});
  }
  ++c.elementsDrawn;
}

void DrawGridTexts(PageRenderContext& c) {
  if (!(c.document->circuit.viewFlags & kShowGridText)) return;
  auto draw = [&](const GridTextRecord& t) {
    if (t.page != c.page || t.created != 1 || !Passes(c, t.style.flags)) return;
    DrawGridText(c, t, t.style.flags);
  };
  if (c.onlyGridText) draw(*c.onlyGridText);
  else if (c.WholeRange())
    for (const GridTextRecord& t : c.document->circuit.gridTexts) draw(t);
}

// ---- parts ----

void DrawSelectionBlock(PageRenderContext& c, const GridRect& r, int flags) {
  // A filled block behind a selected part or attribute text. An erase fills it with the background
  // whether or not the selected flag is set.
  if (!EditorPrefs().blockSelect || c.drawMode == kDrawFeedback) return;
  if (!(flags & kStyleSelected) && c.drawMode != kDrawErase) return;
  const int color = c.drawMode == kDrawErase ? g_colors.background : g_colors.selection;
  c.canvas->SetPen(CanvasPen{CanvasColor::Index(color), 1, 0});
  c.canvas->SetBrush(CanvasBrush{CanvasColor::Index(color), kFillSolid});
  c.canvas->Rectangle(GridRect{r.left - 1, r.top - 1, r.right + 2, r.bottom + 2});
}

// The colour of an unselected part without its own colour.
int ClassPartColor(const PageRenderContext& c, const CircuitElement& part) {
  if (part.style.flags & kOnDigitalPath) return c.document->styles.digitalPathColor;
  return Override(c, c.document->styles.componentColor);
}

// The selection goes before the digital path colour here, unlike for wires. With highlight false
// the part gets its unselected colour, which block selection needs as the block already marks the
// part.
int PartColor(const PageRenderContext& c, const CircuitElement& part, int flags, bool highlight) {
  const CCirDoc& d = *c.document;
  if (highlight && (flags & kStyleSelected)) return Override(c, g_colors.selection);
  if (part.style.flags & kOnDigitalPath) return d.styles.digitalPathColor;
  return Override(c, part.style.colour != kDefaultColour ? part.style.colour : d.styles.componentColor);
}

void DrawAttributeTexts(PageRenderContext& c, CircuitElement& part, int partFlags, bool highlightPass) {
  CCirDoc& d = *c.document;
  // The text boxes come from the cache; without one no attribute texts are drawn.
  if (!c.textCache) return;
  const auto measure = [&](const FontSpec& f, std::string_view s) { return c.canvas->MeasureText(f, s); };
  const std::vector<AttributeTextBox>& texts = c.textCache->Texts(part, measure);
  for (const AttributeTextBox& box : texts) {
    // Starts from the part's flags, but the one attribute selected by itself counts as selected
    // even when its part is not.
    int flags = partFlags;
    if (d.circuit.selectedAttribute == box.attribute && d.circuit.selectedAttributePart == &part)
      flags = kStyleSelected;
    if ((c.analysisActive && !c.attributeDialogOpen) || c.ignoreSelection) flags &= ~kStyleSelected;
    if (!Passes(c, flags) || !RectsMeet(box.rect, c.visible)) continue;
    // This pass lays just the blocks; the texts follow in the second pass, on top.
    if (highlightPass) {
      DrawSelectionBlock(c, box.rect, flags);
      continue;
    }
    int color = box.attribute->font.colour;
    AvoidBackgroundColor(d.styles.backgroundColor, color);
    if ((flags & kStyleSelected) && !c.analysisActive && !EditorPrefs().blockSelect) color = g_colors.selection;
    if (c.drawMode == kDrawErase) {
      c.canvas->FillRect(box.rect, CanvasColor::Index(g_colors.background));
      continue;
    }
    // Under the XOR raster 15 is the feedback colour, whatever the attribute's font says.
    if (c.drawMode == kDrawFeedback) color = 15;
    const int rotation = box.attribute->font.style & (kTextTurnLeft | kTextTurnRight | kTextUpsideDown);
    DrawTextBlock(*c.canvas, box.attribute->font, box.text, AnchorOf(box.rect, rotation),
                  CanvasColor::Index(Override(c, color)), false, &box.rect);
  }
}

// The mark is 5 units wide, centred on the pin. Erasing uses the square, which covers the circle.
void DrawPinMark(PageRenderContext& c, GridPoint p, bool square) {
  const GridRect r{p.x - 2, p.y - 2, p.x + 3, p.y + 3};
  if (!RectsMeet(r, c.visible)) return;
  if (square) c.canvas->Rectangle(r);
  else c.canvas->Ellipse(r);
}

void DrawPartPins(PageRenderContext& c, const CircuitElement& part, int flags) {
  const bool pinText = part.styleFlags & kPartShowPinText;
  if (!pinText && !part.showPinMarkers) return;
  CCirDoc& d = *c.document;
  FontSpec font = d.styles.pinConnectionFont;
  const int o = part.rotation & 7;
  // Keeps the low four style bits and sets the turn anew from the part's orientation: 1 and 7 turn
  // right, 3 and 5 turn left, the others add no turn.
  font.style &= 0x0F;
  if (o == 1 || o == 7) font.style |= kTextTurnRight;
  if (o == 3 || o == 5) font.style |= kTextTurnLeft;
  int textColor = font.colour;
  if (c.overrideColor >= 0) textColor = c.overrideColor;
  else if ((flags & kStyleSelected) && !EditorPrefs().blockSelect) textColor = g_colors.selection;
  if (c.drawMode != kDrawErase) {
    c.canvas->SetPen(CanvasPen{CanvasColor::Index(Override(c, font.colour)), 1, 0});
    c.canvas->SetBrush(CanvasBrush{CanvasColor::Index(Override(c, font.colour)), kFillSolid});
  }
  const auto pins = GetPartPins(part);
  for (int i = 0; i < static_cast<int>(pins.size()); ++i) {
    // A pin with attached text gets neither a name nor a mark here.
    if (pins[static_cast<std::size_t>(i)].hasAttachedText) continue;
    const GridPoint at = GetPinPosition(&part, i);
    const GridPoint fine{at.x * kFinePerWorld, at.y * kFinePerWorld};
    if (pinText && part.definition) {
      const std::string name = GetPinName(*part.definition, i);
      const TextExtent e = c.canvas->MeasureText(font, name);
      const ComponentPin& pin = pins[static_cast<std::size_t>(i)];
      // Two opposite corners of the upright label are turned with the part. Turning can swap them,
      // so the rectangle is built from the smaller and larger coordinates.
      const GridPoint a = OrientPinOffset(o, pin.x2, pin.y2 - e.height);
      const GridPoint b = OrientPinOffset(o, pin.x2 + e.width + 3, pin.y2);
      GridRect r{fine.x + std::min(a.x, b.x), fine.y + std::min(a.y, b.y), fine.x + std::max(a.x, b.x),
                 fine.y + std::max(a.y, b.y)};
      if (RectsMeet(r, c.visible))
        DrawTextBlock(*c.canvas, font, name, AnchorOf(r, font.style), CanvasColor::Index(textColor), true);
    }
    if (part.showPinMarkers) DrawPinMark(c, fine, c.drawMode == kDrawErase);
  }
}

void DrawMissingShape(PageRenderContext& c, const CircuitElement& part, int flags) {
  CCirDoc& d = *c.document;
  char text[80];
  // The shape name is cut to 50 characters, which makes at most 68 with the words around it and
  // fits the buffer.
  std::snprintf(text, sizeof text, "Shape '%.50s' not Found", part.definition ? part.definition->shapeName.c_str() : "");
  // A temporary text that goes through DrawGridText like any other; it is never added to the
  // circuit.
  GridTextRecord note;
  note.text = text;
  note.x = part.x1;
  note.y = part.y1;
  note.page = part.page;
  note.font = d.circuit.attributeFont;
  note.font.colour = d.styles.componentColor;
  note.style = ObjectStyle{1, 0, d.styles.componentColor, kDefaultColour, kFillPatternNone, 0};
  DrawGridText(c, note, flags);
}

void DrawParts(PageRenderContext& c, bool highlightPass) {
  CCirDoc& d = *c.document;
  AvoidBackgroundColor(d.styles.backgroundColor, d.styles.pinConnectionFont.colour);
  AvoidBackgroundColor(d.styles.backgroundColor, d.styles.componentColor);
  const bool blockSelect = EditorPrefs().blockSelect;
  const bool attributeTexts = d.circuit.viewFlags & kShowAttributeText;
  // One painter serves all parts, so the fields that differ between parts must be set again before
  // each shape is drawn.
  ShapePainter painter;
  InitShapePainter(painter, *c.canvas, c.drawMode == kDrawNormal ? kShapeFullColor : kShapeNoFill);
  auto draw = [&](CircuitElement& part) {
    if (part.kind != kElementPart || part.origin != 1 || part.page != c.page) return;
    int flags = c.ignoreSelection ? 0 : part.style.flags;
    if (c.analysisActive && !c.attributeDialogOpen) flags &= ~kStyleSelected;
    if (Passes(c, flags)) {
      const GridRect& bounds = GetElementBounds(part);
      if (RectsMeet(bounds, c.visible)) {
        // The background colour stays in place for erasing; the other two modes replace it.
        int color = g_colors.background;
        if (c.drawMode == kDrawNormal) color = PartColor(c, part, flags, true);
        else if (c.drawMode == kDrawFeedback) color = 15;
        if (part.definition) {
          if (highlightPass) {
            if (part.definition->shape) DrawSelectionBlock(c, bounds, flags);
          } else if (!c.markPaneDraw) {
            // Over a selection block the part keeps its own colour, since the selection colour
            // would not show on it.
            if (blockSelect && c.drawMode == kDrawNormal && (flags & kStyleSelected)) color = PartColor(c, part, flags, false);
            painter.penColor = color;
            // A fill of -1 means that the part has no fill colour of its own for this drawing.
            painter.fillColor = c.drawMode == kDrawNormal && part.style.fillColour != kDefaultColour ? part.style.fillColour : -1;
            if (part.ElectricalType() == kTypeAnimatedMeter && part.style.colour != kDefaultColour &&
                c.drawMode == kDrawNormal) {
              // A meter's own colour is its housing's; its lines keep the class colour.
              if (!(flags & kStyleSelected) || blockSelect) color = ClassPartColor(c, part);
              painter.penColor = color;
              painter.fillColor = part.style.colour;
            }
            painter.selectionColor = g_colors.selection;
            painter.blockSelect = blockSelect;
            painter.highlighted = flags & kStyleSelected;
            painter.depth = 0;
            if (!DrawComponentShape(painter, part)) DrawMissingShape(c, part, flags);
            // A selected AutoMacro part shows the handles that resize its pin box, and one
            // at each pin, which moves that pin.
            if (IsAutoMacroPart(part) && (flags & kStyleSelected)) {
              DrawObjectHandles(*c.canvas, AutoMacroBoxRect(part), 2, g_colors.selection, kHandlesAll, c.drawMode,
                                g_colors.background);
              for (int pin = 0; pin < static_cast<int>(GetPartPins(part).size()); ++pin) {
                const GridPoint at = GetPinPosition(&part, pin);
                // A rectangle of no size puts the single handle right on the pin.
                const GridRect handle{at.x * kFinePerWorld, at.y * kFinePerWorld, at.x * kFinePerWorld, at.y * kFinePerWorld};
                DrawObjectHandles(*c.canvas, handle, 2, g_colors.selection, 0x01, c.drawMode, g_colors.background);
              }
            }
          }
        } else if (!highlightPass && !c.markPaneDraw) {
          DrawMissingShape(c, part, flags);
        }
        ++c.elementsDrawn;
      }
      // Outside the bounds test, because pin names can reach beyond the part; DrawPartPins tests
      // each name and mark itself.
      if (!c.markPaneDraw && !highlightPass) DrawPartPins(c, part, flags);
    }
    // Outside the selection test as well, since an attribute can be selected without its part.
    // DrawAttributeTexts applies the mask to each text.
    if (attributeTexts && part.definition && !c.xorOnly) DrawAttributeTexts(c, part, flags, highlightPass);
  };
  if (c.onlyElement) draw(const_cast<CircuitElement&>(*c.onlyElement));
  else if (!c.drawNothing)
    for (CircuitElement& part : d.circuit.elements) draw(part);
}

// ---- graphic objects ----

void DrawGraphicObjects(PageRenderContext& c) {
  CCirDoc& d = *c.document;
  // Unselected objects are drawn in the first pass and selected ones in the second, so the
  // selected lie on top.
  for (int pass = 0; pass < 2; ++pass) {
    auto draw = [&](CircuitElement& e) {
      if (e.kind != kElementGraphic || e.origin != 1 || e.page != c.page) return;
      if (e.style.IsSelected() != (pass == 1) || !Passes(c, e.style.flags)) return;
      if (!RectsMeet(GetElementBounds(e), c.visible)) return;
      GraphicObjectPainter p;
      p.style = e.style;
      // The painter holds a copy of the style, so the changes here and below do not reach the
      // element.
      if (c.ignoreSelection) p.style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
      p.drawMode = c.drawMode;
      p.rect = GetLineRect(e);
      p.arrowFlags = static_cast<std::uint16_t>(e.styleFlags);
      p.type = e.objectType;
      p.backgroundColor = g_colors.background;
      p.handleColor = g_colors.selection;
      // A line without a colour is drawn in colour 0. Other objects keep kDefaultColour, which the
      // selection and override colours below leave alone.
      if (p.style.colour == kDefaultColour && p.type == kObjectLine) p.style.colour = 0;
      if (c.drawMode == kDrawNormal && p.style.IsSelected() && p.style.colour != kDefaultColour)
        p.style.colour = static_cast<std::uint8_t>(Override(c, g_colors.selection));
      if (c.overrideColor >= 0 && p.style.colour != kDefaultColour) p.style.colour = static_cast<std::uint8_t>(c.overrideColor);
      if (p.type == kObjectPicture) p.pictureFile = GetAttributeValue(&e, 4);
      DrawGraphicObject(p, *c.canvas);
      ++c.elementsDrawn;
      if ((d.circuit.viewFlags & kShowAttributeText) && e.definition) DrawAttributeTexts(c, e, e.style.flags, false);
    };
    if (c.onlyElement) draw(const_cast<CircuitElement&>(*c.onlyElement));
    else if (!c.drawNothing)
      for (CircuitElement& e : d.circuit.elements) draw(e);
  }
}

void DrawBoxRegion(PageRenderContext& c) {
  const DocumentBox& b = c.document->box;
  // A box without width and height, or with a negative left edge, is not drawn.
  if (b.left == b.right && b.top == b.bottom) return;
  if (b.left < 0) return;
  const GridRect r{b.left * kFinePerWorld, b.top * kFinePerWorld, b.right * kFinePerWorld, b.bottom * kFinePerWorld};
  DrawObjectHandles(*c.canvas, r, 3, Override(c, g_colors.selectBox), kHandlesNormalized, c.drawMode, g_colors.background);
}

}  // namespace

// Goes through the int version; flipping the low four bits keeps the result within a byte.
bool AvoidBackgroundColor(int background, std::uint8_t& color) {
  int c = color;
  const bool changed = AvoidBackgroundColor(background, c);
  color = static_cast<std::uint8_t>(c);
  return changed;
}

bool AvoidBackgroundColor(int background, int& color) {
  if (!SameColor(background, color)) return false;
  // 7 becomes 8 and 15 becomes 0. The caller's variable is changed, which for a style field means
  // the document's own setting.
  color ^= 15;
  return true;
}

GridDots ComputeGridDots(const CCirDoc& d, const GridRect& visible, double zoom, int deviceKind) {
  GridDots dots;
  dots.step = 0;
  // A step of 0 tells DrawGrid to draw nothing.
  if (d.gridKind == kGridStyleNone || zoom > 2.0) return dots;
  const ColorRef bg = RgbOf(d.styles.backgroundColor);
  // Each channel goes to the far end from the background: 200, 100, 0 gives 0, 255, 255.
  dots.color = CanvasColor::FromRgb(Rgb(ColorRed(bg) < 128 ? 255 : 0, ColorGreen(bg) < 128 ? 255 : 0,
                                        ColorBlue(bg) < 128 ? 255 : 0));
  dots.step = kFinePerWorld;
  dots.boldEvery = d.gridKind == kGridStyleBold5 ? 5 : d.gridKind == kGridStyleBold6 ? 6
                   : d.gridKind == kGridStyleBoldUser ? std::max(0, d.gridUser) : 0;
  dots.boldSize = zoom == 0.25 ? 3 : 2;
  // For this device kind the size follows the zoom: 0.5 gives 3 and 1.0 gives 1.
  if (deviceKind == 2) dots.boldSize = static_cast<int>(1.5 / zoom);
  const int firstColumn = RoundHalfAway(visible.left / static_cast<double>(kFinePerWorld));
  const int firstRow = RoundHalfAway((visible.top - 8 * zoom) / kFinePerWorld);
  dots.first = {firstColumn * kFinePerWorld, firstRow * kFinePerWorld};
  // Rounded to whole grid steps with five to spare: a right edge at 10.4 steps ends the dots at
  // step 15.
  dots.last = {(visible.right / kFinePerWorld + 5) * kFinePerWorld, (visible.bottom / kFinePerWorld + 5) * kFinePerWorld};
  return dots;
}

void SetDrawMode(PageRenderContext& c, int flags) {
  // 128 on its own switches xorOnly over and leaves the other settings untouched, so a second call
  // switches it back.
  if (flags == 128) {
    c.xorOnly = !c.xorOnly;
    return;
  }
  c.ignoreSelection = flags & 4;
  c.drawBox = !(flags & 16);
  // The low two bits choose 1 for selected objects, 2 for unselected and 3 for both. With neither
  // set, the mask becomes 1 and the value stays as it was.
  switch (flags & 3) {
    case 3: c.selectionMask = 0; c.selectionValue = 0; break;
    case 1: c.selectionMask = 1; c.selectionValue = 1; break;
    case 2: c.selectionMask = 1; c.selectionValue = 0; break;
    default: c.selectionMask = 1; break;
  }
}

void DrawCircuitPage(PageRenderContext& c) {
  if (!c.document || !c.canvas) return;
  // An empty area returns before BeginPageDrawing, so no raster mode is left to restore.
  if (c.visible.right <= c.visible.left || c.visible.bottom <= c.visible.top) return;
  BeginPageDrawing(c);
  CCirDoc& d = *c.document;
  // Draws the parts without their attribute texts and nothing else.
  if (c.xorOnly) {
    DrawParts(c, false);
  } else if (!d.protectedCircuit) {
    DrawGrid(c);
    // Feedback does not use the selection blocks and takes the plain order below.
    const bool blockSelect = EditorPrefs().blockSelect && (c.drawMode == kDrawNormal || c.drawMode == kDrawErase);
    if (!c.drawNothing) {
      if (blockSelect) {
        DrawWires(c, true);
        DrawParts(c, true);
        DrawGraphicObjects(c);
        // When erasing, the highlight pass alone covers the blocks and widened wires with the
        // background, so nothing is drawn over them again.
        if (c.drawMode == kDrawNormal) {
          DrawWires(c, false);
          DrawParts(c, false);
        }
      } else {
        DrawGraphicObjects(c);
        DrawWires(c, false);
        DrawParts(c, false);
      }
    }
    DrawGridTexts(c);
    // The comparison holds when selected objects or all objects are drawn and fails for unselected
    // ones alone, so the box goes with the selection.
    if ((!c.analysisActive || c.attributeDialogOpen) && !c.ignoreSelection && c.drawBox &&
        c.selectionValue == (c.selectionMask & 1))
      DrawBoxRegion(c);
    // In a redraw for a drag the node decorations are drawn with the erasing step, otherwise with
    // the normal one.
    if (c.redrawForDrag ? c.drawMode == kDrawErase : c.drawMode == kDrawNormal) DrawNodeDecorations(c);
    DrawPageBorders(c);
  }
  EndPageDrawing(c);
}

}  // namespace qv
