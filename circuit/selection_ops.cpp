/*
 * Counts, changes and locates the selection of a circuit, and decides which grid texts name a
 * node. Elements and grid texts carry their selection in a style flag, while the selected
 * attribute is a pair of pointers in the model, so it is handled apart from them. The node-name
 * test is a replaceable function that UpdateGridTextNodeFlag consults.
 */
#include "circuit/selection_ops.h"

#include <algorithm>

#include "circuit/attribute_names.h"

namespace qv {

// last ends up as the final hit in the order elements, grid texts, attribute: two selected
// elements and one selected text, with both kinds asked for, give 3 and the text. Without a hit it
// is left untouched.
int CountSelected(CircuitModel& document, unsigned kindsMask, SelectedItem* last) {
  int count = 0;
  if (kindsMask & kSelectElements) {
    for (CircuitElement& element : document.elements) {
      if (!element.style.IsSelected()) continue;
      ++count;
      if (last) *last = SelectedItem{&element, nullptr, nullptr};
    }
  }
  if (kindsMask & kSelectGridTexts) {
    for (GridTextRecord& text : document.gridTexts) {
      if (!text.style.IsSelected()) continue;
      ++count;
      if (last) *last = SelectedItem{nullptr, &text, nullptr};
    }
  }
  if ((kindsMask & kSelectAttributeText) && document.selectedAttribute) {
    ++count;
    if (last)
      *last = SelectedItem{document.selectedAttributePart, nullptr, document.selectedAttribute};
  }
  return count;
}

namespace {

bool SetFlag(ObjectStyle& style, bool select) {
  const std::uint8_t before = style.flags;
  if (select)
    style.flags |= kStyleSelected;
  else
    style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
  return before != style.flags;
}

}  // namespace

bool SetSelection(CircuitModel& document, unsigned kindsMask, bool select) {
  // The attribute selection is dropped whatever the mask and direction, and the return value does
  // not report it.
  document.selectedAttribute = nullptr;
  document.selectedAttributePart = nullptr;
  bool changed = false;
  if (!select) {
    for (NodeLabelEntry& label : document.nodeLabels) label.selected &= ~1u;
  }
  const int page = document.GetCurrentSchematicPage();
  if (kindsMask & kSelectElements) {
    for (CircuitElement& element : document.elements) {
      // Selecting stays on the current page, but deselecting reaches other pages too, so none of
      // the chosen kind stays selected out of sight.
      if (select && element.page != page) continue;
      changed |= SetFlag(element.style, select);
    }
  }
  if (kindsMask & kSelectGridTexts) {
    for (GridTextRecord& text : document.gridTexts) {
      if (select && text.page != page) continue;
      changed |= SetFlag(text.style, select);
    }
  }
  return changed;
}

GridPoint GetSelectionTopLeft(const CircuitModel& document) {
  // Starts the minimum, and comes back unchanged when nothing on the current page is selected.
  GridPoint corner{30000, 30000};
  const int page = document.GetCurrentSchematicPage();
  for (const CircuitElement& element : document.elements) {
    if (!element.style.IsSelected() || element.page != page) continue;
    corner.x = std::min(corner.x, element.x1);
    corner.y = std::min(corner.y, element.y1);
  }
  for (const GridTextRecord& text : document.gridTexts) {
    if (!text.style.IsSelected() || text.page != page) continue;
    corner.x = std::min(corner.x, text.x);
    corner.y = std::min(corner.y, text.y);
  }
  return corner;
}

namespace {

bool DefaultNodeNameTest(std::string_view text) {
  static constexpr std::string_view kNotInNames = " \t\r\n,;=()[]<>{}^~*/+'!|&\"";
  if (text.empty() || text.front() == '=') return false;
  return text.find_first_of(kNotInNames) == std::string_view::npos;
}

NodeNameTest g_nodeNameTest = DefaultNodeNameTest;

}  // namespace

void SetNodeNameTest(NodeNameTest test) { g_nodeNameTest = test ? test : DefaultNodeNameTest; }
// Null stands for the default test, so the result can be handed back to SetNodeNameTest to restore
// the same state.
NodeNameTest GetNodeNameTest() { return g_nodeNameTest == DefaultNodeNameTest ? nullptr : g_nodeNameTest; }

void UpdateGridTextNodeFlag(GridTextRecord& text) {
  // The empty check comes first, so the test is not called with empty text. The stored flag goes
  // stale when the text, its flags or the test change, until this runs again.
  const bool isName =
      !text.text.empty() && (text.flags & kGridTextFlag) == 0 && g_nodeNameTest(text.text);
  if (isName)
    text.flags |= kGridTextNodeName;
  else
    text.flags &= static_cast<std::uint8_t>(~kGridTextNodeName);
}

}  // namespace qv
