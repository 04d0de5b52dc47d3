/*
 * Answers node, flag and formula questions about a circuit by scanning its element, label and grid
 * text lists. A node appears in three places: wires carrying its number, the nodeLabels entry at
 * that index, and grid texts flagged as node names, so selection and highlight visit all three.
 * The Wire dialog works in two steps: MakeWireDialogModel fills a model with pointers into the
 * circuit, and ApplyWireDialog writes the edited model back, so those records must still be in
 * place by then. Highlighting and applying the dialog request a redraw themselves; selecting and
 * evaluating formulas do not.
 */
#include "editor/schematic_services.h"

#include <algorithm>
#include <cstdio>

#include "circuit/selection_ops.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/text_utils.h"
#include "editor/editor_settings.h"
#include "editor/element_geometry.h"
#include "editor/schematic_view_link.h"
#include "editor/wire_index.h"

namespace qv {

std::vector<GridTextRecord*> FlagTexts(CCirDoc& d) {
  std::vector<GridTextRecord*> flags;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if ((t.flags & kGridTextFlag) && !t.text.empty()) flags.push_back(&t);
  return flags;
}

// Entries are flag indexes counted from 0: 45 flags give columns 0-19, 20-39 and 40-44, and a
// count of zero gives no column.
std::vector<std::vector<int>> FlagMenuColumns(int flags) {
  std::vector<std::vector<int>> columns;
  for (int i = 0; i < std::min(flags, kFlagMenuLimit); ++i) {
    if (i % kFlagMenuColumn == 0) columns.emplace_back();
    columns.back().push_back(i);
  }
  return columns;
}

std::string NodeDisplayName(const CCirDoc& d, int node) {
  for (const GridTextRecord& t : d.circuit.gridTexts)
    if ((t.flags & kGridTextNodeName) && t.nodeNumber == node) return t.text;
  return std::to_string(node);
}

// Only adds to the selection; whatever was selected before stays selected.
void SelectNodeElements(CCirDoc& d, int node) {
  for (CircuitElement& e : d.circuit.elements)
    if (e.kind == kElementWire && e.wireNode == node) e.style.flags |= kStyleSelected;
  // The node number is used as an index here, so it is range-checked first; the other two lists
  // are matched by value.
  if (node >= 0 && node < static_cast<int>(d.circuit.nodeLabels.size())) d.circuit.nodeLabels[node].selected |= 1;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if ((t.flags & kGridTextNodeName) && t.nodeNumber == node) t.style.flags |= kStyleSelected;
}

bool EvaluateGridTextFormulas(CCirDoc& d) {
  bool changed = false;
  for (GridTextRecord& t : d.circuit.gridTexts) {
    // Stays empty for a plain text and for a formula that fails to evaluate, which clears a result
    // left from earlier.
    std::string result;
    if (!t.text.empty() && t.text[0] == '=') {
      std::string expression = t.text.substr(1), expanded;
      MessageId error = kMsgOk;
      // When the expansion fails, the expression is evaluated as typed; error is reset afterwards
      // so that this failure does not count against the evaluation.
      if (ExpandCircuitText(expression.c_str(), &expanded, &error) && error == kMsgOk) expression = expanded;
      error = kMsgOk;
      const double value = EvaluateNumberText(expression.c_str(), &error);
      if (error == kMsgOk) {
        // Engineering notation without trailing zeros: 2*3 reads 6.
        char text[512];
        const NumberFormat& format = EditorPrefs().formulaFormat;
        FormatNumber(text, sizeof text, value, format.digits, format.kind, 0);
        result = text;
        while (!result.empty() && result.back() == ' ') result.pop_back();
        while (!result.empty() && result.front() == ' ') result.erase(result.begin());
        if (result.size() > 500) result.resize(500);
      }
    }
    if (result != t.resultText) {
      t.resultText = result;
      changed = true;
    }
  }
  return changed;
}

bool HighlightNode(CCirDoc& d, int node, const CircuitElement* element) {
  // The mark shares its byte with other bits, selection among them, so it is set and cleared
  // without touching the rest.
  constexpr std::uint8_t kMark = 0x80;
  std::vector<int> set;
  if (element) {
    for (const GridPoint p : GetGridPoints(*element)) {
      for (const CircuitElement& w : d.circuit.elements) {
        if (&w == element || w.kind != kElementWire || w.page != element->page) continue;
        const bool vertical = w.x1 == w.x2, horizontal = w.y1 == w.y2;
        if (!vertical && !horizontal) continue;
        // Wire ends count as touching: a wire from (10,5) to (10,20) is hit by the points (10,5)
        // and (10,12), but not by (11,12).
        const bool on = vertical ? p.x == w.x1 && p.y >= std::min(w.y1, w.y2) && p.y <= std::max(w.y1, w.y2)
                                 : p.y == w.y1 && p.x >= std::min(w.x1, w.x2) && p.x <= std::max(w.x1, w.x2);
        if (on && std::find(set.begin(), set.end(), w.wireNode) == set.end() && set.size() < 128) set.push_back(w.wireNode);
      }
    }
    if (set.empty()) set.push_back(-1);
  } else {
    set.push_back(node);
  }
  auto inSet = [&](int n) { return std::find(set.begin(), set.end(), n) != set.end(); };
  // Stores the argument as passed, also when an element decided which nodes are marked.
  d.highlightedNode = node;
  bool changed = false;
  for (CircuitElement& w : d.circuit.elements) {
    if (w.kind != kElementWire || &w == element) continue;
    // The set may hold -1, which would match wires without a node; the second test keeps those
    // unmarked.
    const bool want = inSet(w.wireNode) && w.wireNode >= 0;
    if (want != static_cast<bool>(w.style.flags & kMark)) {
      w.style.flags = static_cast<std::uint8_t>(want ? (w.style.flags | kMark) : (w.style.flags & ~kMark));
      changed = true;
    }
  }
  for (int n = 0; n < static_cast<int>(d.circuit.nodeLabels.size()); ++n) {
    NodeLabelEntry& label = d.circuit.nodeLabels[static_cast<std::size_t>(n)];
    const bool want = inSet(n) && n >= 0;
    if (want != static_cast<bool>(label.selected & kMark)) {
      label.selected = static_cast<std::uint8_t>(want ? (label.selected | kMark) : (label.selected & ~kMark));
      changed = true;
    }
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (!(t.flags & kGridTextNodeName) || t.nodeNumber < 0) continue;
    const bool want = inSet(t.nodeNumber);
    if (want != static_cast<bool>(t.style.flags & kMark)) {
      t.style.flags = static_cast<std::uint8_t>(want ? (t.style.flags | kMark) : (t.style.flags & ~kMark));
      changed = true;
    }
  }
  if (changed) UpdateSchematicView(d, kViewUpdateFull);
  return changed;
}

WireDialogModel MakeWireDialogModel(CCirDoc& d, CircuitElement& wire, GridPoint clicked) {
  WireDialogModel m;
  m.wire = &wire;
  m.clicked = clicked;
  // A stored width of 0 is shown as 1; ApplyWireDialog compares by the same rule, so opening and
  // confirming such a wire is no width change.
  m.weight = std::max<int>(1, wire.style.weight);
  m.color = wire.style.colour;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if ((t.flags & kGridTextNodeName) && t.nodeNumber == wire.wireNode && wire.wireNode >= 0)
      m.items.push_back(WireDialogItem{t.text, &t, 1});
  if (wire.wireNode >= 0) m.items.push_back(WireDialogItem{std::to_string(wire.wireNode), nullptr, 0});
  m.items.push_back(WireDialogItem{" <add new>", nullptr, -1});
  return m;
}

bool ApplyWireDialog(CCirDoc& d, const WireDialogModel& m) {
  bool namesChanged = false;
  // Finds out beforehand whether a name is new or altered, so that an unchanged dialog leaves no
  // undo step.
  for (const WireDialogItem& item : m.items) {
    if (item.kind == 0 || item.text.empty() || item.text == " <add new>") continue;
    if (item.kind == -1 || (item.gridText && item.gridText->text != item.text)) namesChanged = true;
  }
  const bool styleChanged = m.weight != std::max<int>(1, m.wire->style.weight) || m.color != m.wire->style.colour;
  if (!namesChanged && !m.changeEntireNode && !styleChanged) return false;
  // Must come before the first edit below, so that the step holds the old state.
  d.SaveUndo("Define Wire");
  if (!m.changeEntireNode) {
    m.wire->style.weight = static_cast<std::uint8_t>(m.weight);
    m.wire->style.colour = static_cast<std::uint8_t>(m.color);
    MarkElementStale(*m.wire);
  } else {
    const int node = m.wire->wireNode;
    for (CircuitElement& w : d.circuit.elements) {
      // Without a node number only the edited wire qualifies; otherwise unrelated unnumbered wires
      // would be restyled together.
      if (w.kind != kElementWire || (&w != m.wire && (node < 0 || w.wireNode != node))) continue;
      // Width and colour spread separately, so wires of the node keep their own value of whichever
      // was not altered.
      if (m.widthChanged) {
        w.style.weight = static_cast<std::uint8_t>(m.weight);
        MarkElementStale(w);
      }
      if (m.colorChanged) w.style.colour = static_cast<std::uint8_t>(m.color);
    }
  }
  if (namesChanged) {
    for (const WireDialogItem& item : m.items) {
      if (item.kind == -1 && !item.text.empty() && item.text != " <add new>") {
        GridTextRecord* text = d.circuit.NewGridText();
        if (!text) continue;
        text->text = item.text;
        // A new name is placed where the wire was clicked, on the wire's page.
        text->x = m.clicked.x;
        text->y = m.clicked.y;
        text->page = m.wire->page;
        UpdateGridTextNodeFlag(*text);
        // Raises the request to at least 1 and keeps a higher one already pending.
        d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
      } else if (item.kind == 1 && item.gridText && !item.text.empty()) {
        item.gridText->text = item.text;
      }
    }
  }
  d.OnDocumentChanged();
  UpdateSchematicView(d, 0x10408);
  return true;
}

}  // namespace qv
