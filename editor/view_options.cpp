/*
 * Changes a drawing's display settings and applies the small edits to its selected objects,
 * without touching a view. Display options are flag bits, document fields or a grid style, and
 * switching and querying them use the same tests. The selection edits first check that there is
 * something to do, then save an undo step, change the circuit and announce the change, and their
 * result tells the caller whether to repaint. Clear Cut Wire joins two stages: wires are cut at
 * the selection box, then whatever is still selected is removed.
 */
#include "editor/view_options.h"

#include <algorithm>
#include <cmath>

#include "circuit/part_naming.h"
#include "circuit/selection_ops.h"
#include "editor/box_operations.h"
#include "editor/edit_commands.h"
#include "editor/element_transfer.h"
#include "editor/page_renderer.h"
#include "core/text_buffer.h"
#include "editor/wire_index.h"

namespace qv {
namespace {

// The display flag bit of a switch, 0 for the others.
unsigned DisplayBitOf(int command) {
  // Border, title box and grid styles are kept outside the view flags; their 0 sends callers on to
  // the separate tests.
  switch (command) {
    case viewcmd::kAttributeText: return kShowAttributeText;
    case viewcmd::kGridText: return kShowGridText;
    case viewcmd::kNodeNumbers: return kShowNodeNumbers;
    case viewcmd::kPinConnections: return kShowPinConnections;
    case viewcmd::kCrossCursor: return kShowCrosshair;
    default: return 0;
  }
}

bool IsGridStyle(int command) { return command >= viewcmd::kGridNone && command <= viewcmd::kGridBoldUser; }

// The part of a wire inside a closed box as parameters t0 <= t1 along it (0 at its first
// end, 1 at its second); false when the wire misses the box.
bool ClipWireToBox(const CircuitElement& w, const GridRect& box, double& t0, double& t1) {
  const double dx = w.x2 - w.x1, dy = w.y2 - w.y1;
  t0 = 0;
  t1 = 1;
  // Each pair is one box side: p is the wire's direction against it and q the distance to it, so q
  // / p is where the wire crosses. A wire from (0,5) to (100,5) and a box from x 40 to 60 around y
  // 5 give t0 = 0.4 and t1 = 0.6.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(w.x1 - box.left), static_cast<double>(box.right - w.x1),
                       static_cast<double>(w.y1 - box.top), static_cast<double>(box.bottom - w.y1)};
  for (int i = 0; i < 4; ++i) {
    // The wire runs parallel to this side, so it either misses the box altogether or this side
    // sets no limit; dividing would fail.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the wire is entering across this side, which raises the start; a positive
    // one means it is leaving, which lowers the end.
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

GridPoint PointAlong(const CircuitElement& w, double t) {
  // Wire ends are whole world units, so a cut on a slanted wire is rounded and may lie slightly
  // off the original line.
  return {static_cast<int>(std::lround(w.x1 + t * (w.x2 - w.x1))), static_cast<int>(std::lround(w.y1 + t * (w.y2 - w.y1)))};
}

}  // namespace

bool IsDisplayOption(int command) {
  return (command >= viewcmd::kAttributeText && command <= viewcmd::kCrossCursor && command != 17404) ||
         IsGridStyle(command);
}

bool ApplyDisplayOption(CCirDoc& d, int command) {
  if (!IsDisplayOption(command)) return false;
  if (const unsigned bit = DisplayBitOf(command)) d.circuit.viewFlags ^= bit;
  else if (command == viewcmd::kBorder) d.borderOption = !d.borderOption;
  else if (command == viewcmd::kTitleBox) d.titleOption = !d.titleOption;
  // Choosing the style already set switches the grid off.
  else if (IsGridStyle(command)) d.gridKind = d.gridKind == command ? viewcmd::kGridNone : command;
  return true;
}

int DisplayOptionChecked(const CCirDoc& d, int command) {
  // The button has no style of its own; it shows as checked while a style other than No Grids is
  // set.
  if (command == viewcmd::kGridButton) return d.gridKind != viewcmd::kGridNone ? 1 : 0;
  if (!IsDisplayOption(command)) return -1;
  if (const unsigned bit = DisplayBitOf(command)) return (d.circuit.viewFlags & bit) ? 1 : 0;
  if (command == viewcmd::kBorder) return d.borderOption ? 1 : 0;
  if (command == viewcmd::kTitleBox) return d.titleOption ? 1 : 0;
  if (IsGridStyle(command)) return d.gridKind == command ? 1 : 0;
  return 0;
}

std::string GridStyleText(int command, int userInterval) {
  switch (command) {
    case viewcmd::kGridNone: return "No Grids";
    case viewcmd::kGridDots: return "Grids";
    case viewcmd::kGridBold5: return "Bold Grids 5";
    case viewcmd::kGridBold6: return "Bold Grids 6";
    case viewcmd::kGridBoldUser: return "Bold Grids User (" + std::to_string(userInterval) + ")";
    default: return {};
  }
}

// Returns true only if something was really moved or hidden, so a second reset in a row gives
// false. The part label list may be null.
bool ResetNodePositions(CircuitModel& circuit, std::vector<PartValueLabel>* partLabels) {
  bool changed = false;
  for (NodeLabelEntry& label : circuit.nodeLabels)
    if (label.offsetX || label.offsetY) label.offsetX = label.offsetY = 0, changed = true;
  if (partLabels)
    for (PartValueLabel& label : *partLabels) {
      constexpr int kHidden = kLabelPowerHidden | kLabelCurrentHidden | kLabelConditionHidden;
      if (label.offset.x || label.offset.y || (label.flags & kHidden)) changed = true;
      label.offset = {0, 0};
      label.flags &= ~kHidden;
    }
  for (CircuitElement& e : circuit.elements) {
    if (e.kind != kElementPart) continue;
    if (!e.showCurrent || !e.showPower || !e.showCondition) changed = true;
    e.showCurrent = e.showPower = e.showCondition = 1;
  }
  return changed;
}

int CutSelectedWiresAtBox(CircuitModel& circuit, int page, const GridRect& box) {
  struct Piece {
    GridPoint a, b;
  };
  // New pieces wait here until the loop is over, so that wires are not created in the list while
  // it is being walked.
  std::vector<Piece> added;
  int cut = 0;
  for (CircuitElement& w : circuit.elements) {
    if (w.kind != kElementWire || w.page != page || !w.style.IsSelected()) continue;
    double t0 = 0, t1 = 0;
    if (!ClipWireToBox(w, box, t0, t1)) continue;  // outside the box: it goes with the selection
    if (t0 <= 0 && t1 >= 1) continue;              // inside: deleted
    const GridPoint second{w.x2, w.y2};
    const GridPoint in = PointAlong(w, t0), out = PointAlong(w, t1);
    ++cut;
    // Deselecting is what saves the remaining piece: ClearCutWire afterwards removes the objects
    // that are still selected. Wires skipped above stay selected and go.
    w.style.flags &= ~kStyleSelected;
    w.boundsStale = 1;
    if (t0 > 0 && t1 < 1) {
      // Through the box: the first end keeps its piece, the second gets a new wire.
      w.x2 = in.x, w.y2 = in.y;
      // A wire from x 0 to 100 through a box from 40 to 60 keeps 0 to 40 and gains a new wire from
      // 60 to 100. No piece is added when rounding puts the exit on the second end, as it would
      // have no length.
      if (!(out == second)) added.push_back({out, second});
    } else if (t0 > 0) {
      w.x2 = in.x, w.y2 = in.y;
    } else {
      w.x1 = out.x, w.y1 = out.y;
    }
  }
  const int current = circuit.currentPage;
  // NewWire takes no page argument, so the page is made current for the calls and the previous one
  // is put back afterwards.
  circuit.currentPage = page;
  for (const Piece& p : added)
    if (CircuitElement* wire = NewWire(circuit, p.a.x, p.a.y, p.b.x, p.b.y)) wire->page = page;
  circuit.currentPage = current;
  return cut;
}

bool ClearCutWire(CCirDoc& d, int page) {
  int selected = 0;
  // Counted first so that an empty selection on this page returns before an undo step is saved.
  for (const CircuitElement& e : d.circuit.elements) selected += e.origin == 1 && e.page == page && e.style.IsSelected();
  for (const GridTextRecord& t : d.circuit.gridTexts) selected += t.created == 1 && t.page == page && t.style.IsSelected();
  if (!selected) return false;
  d.SaveUndo("Clear");
  // The cut has to come before the removal, which would otherwise take the whole of each selected
  // wire. Without a box nothing is cut and the selection is simply removed.
  if (HasBox(d)) CutSelectedWiresAtBox(d.circuit, page, BoxRect(d));
  const int current = d.circuit.currentPage;
  d.circuit.currentPage = page;
  TransferElements(d, 0, 0, 0, kTransferFromDocument | kTransferToDocument | kTransferRemove, kStyleSelected);
  d.circuit.currentPage = current;
  // The max keeps a higher request that is already pending.
  d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  d.OnDocumentChanged();
  RecountPartNames(d.circuit);
  return true;
}

// Any selected element counts, on any page, even a wire without text, because the Color command
// recolours elements too.
bool HasTextToRestyle(const CCirDoc& d) {
  for (const CircuitElement& e : d.circuit.elements)
    if (e.style.IsSelected()) return true;
  for (const GridTextRecord& t : d.circuit.gridTexts)
    if (t.style.IsSelected()) return true;
  return false;
}

// The first match wins: a selected grid text, then a selected part's first attribute, then a
// selected element's own colour. kDefaultColour is replaced by the matching document style, so the
// dialog starts from an actual colour.
int RestyleStartColor(const CCirDoc& d) {
  for (const GridTextRecord& t : d.circuit.gridTexts)
    if (t.style.IsSelected()) return t.font.colour == kDefaultColour ? d.styles.gridTextFont.colour : t.font.colour;
  for (const CircuitElement& e : d.circuit.elements)
    if (e.style.IsSelected() && e.kind == kElementPart && !e.attributes.empty()) {
      const int c = e.attributes.front().font.colour;
      return c == kDefaultColour ? d.styles.attributeFont.colour : c;
    }
  for (const CircuitElement& e : d.circuit.elements)
    if (e.style.IsSelected()) return e.style.colour == kDefaultColour ? d.styles.componentColor : e.style.colour;
  return d.styles.attributeFont.colour;
}

FontSpec RestyleStartFont(const CCirDoc& d) {
  FontSpec font = d.styles.attributeFont;
  bool found = false;
  for (const GridTextRecord& t : d.circuit.gridTexts)
    if (!found && t.style.IsSelected()) font = t.font, found = true;
  for (const CircuitElement& e : d.circuit.elements)
    if (!found && e.style.IsSelected() && !e.attributes.empty()) font = e.attributes.front().font, found = true;
  // Clears bits 0x70, the ones ChangeSelectedTextFont keeps separately for each grid text, so one
  // text's bits do not spread to the others.
  font.style &= 0x8F;
  return font;
}

bool ChangeSelectedTextColor(CCirDoc& d, int color) {
  // The background colour is refused, since text drawn in it could not be seen.
  if (!HasTextToRestyle(d) || color < 0 || color == d.styles.backgroundColor) return false;
  d.SaveUndo("Color Change");
  const auto c = static_cast<std::uint8_t>(color);
  for (CircuitElement& e : d.circuit.elements) {
    if (!e.style.IsSelected()) continue;
    for (AttributeRecord& a : e.attributes) a.font.colour = c;
    e.style.colour = c;
    // Only an element with a fill colour of its own gets the new one; a default fill stays
    // default.
    if (e.style.fillColour != kDefaultColour) e.style.fillColour = c;
  }
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (t.style.IsSelected()) t.font.colour = c;
  d.OnDocumentChanged();
  return true;
}

bool ChangeSelectedTextFont(CCirDoc& d, FontSpec font) {
  if (!HasTextToRestyle(d)) return false;
  d.SaveUndo("Font Change");
  for (CircuitElement& e : d.circuit.elements) {
    if (!e.style.IsSelected()) continue;
    for (AttributeRecord& a : e.attributes) {
      // The colour is part of the font record, so it is saved and put back around the copy; only
      // Color changes it.
      const std::uint8_t colour = a.font.colour;
      a.font = font;
      a.font.colour = colour;
    }
    // A new font changes the size of the text, so the element's stored bounds no longer hold.
    e.boundsStale = 1;
    e.attributesChanged = 1;
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (!t.style.IsSelected()) continue;
    const std::uint8_t own = t.font.style & 0x70, colour = t.font.colour;
    t.font = font;
    // Bits 0x70 come from the text itself and the rest from the new font: own bits 0x30 with a new
    // style of 0x01 give 0x31.
    t.font.style = static_cast<std::uint8_t>((font.style & ~0x70) | own);
    t.font.colour = colour;
  }
  d.OnDocumentChanged();
  return true;
}

int TextPageForMovedText(const CCirDoc& d) {
  const auto& pages = d.circuit.pages;
  const int current = d.currentTextPage;
  // The current text page is preferred, but its index is checked first because it may be out of
  // range or point to a page of another type.
  if (current >= 0 && current < static_cast<int>(pages.size()) && pages[static_cast<std::size_t>(current)].type == kPageText)
    return current;
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].type == kPageText) return static_cast<int>(i);
  return -1;
}

int MoveGridTextsToTextPage(CCirDoc& d, int page, TextBuffer& text, std::size_t& movedFrom) {
  std::string moved;
  int count = 0;
  for (const GridTextRecord& t : d.circuit.gridTexts)
    if (t.created == 1 && t.page == page && t.style.IsSelected() && !t.text.empty()) {
      moved += t.text;
      moved += "\r\n";
      ++count;
    }
  // With nothing to copy the function leaves before the undo step and the removal. Once one text
  // is copied, selected empty texts on the page are removed as well, though they add no line.
  if (!count) return 0;
  d.SaveUndo("Move Text");
  d.circuit.gridTexts.remove_if([page](const GridTextRecord& t) { return t.created == 1 && t.page == page && t.style.IsSelected(); });
  // The texts go on lines of their own after the page's text.
  if (!text.Text().empty() && text.Text().back() != '\n') moved.insert(0, "\r\n");
  // Taken before the append, so it includes any line break put in front: "abc" plus a text "x"
  // gives offset 3 in "abc", CR LF, "x", CR LF.
  movedFrom = text.Text().size();
  text.Append(moved);
  d.OnDocumentChanged();
  return count;
}

}  // namespace qv
